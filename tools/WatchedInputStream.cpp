/*
 * Forwards reads and end-of-stream questions to the source, and counts shortfalls without changing
 * the results.
 */
#include "tools/WatchedInputStream.h"

#include <algorithm>

namespace lirra::tools
{
WatchedInputStream::WatchedInputStream (std::unique_ptr<juce::InputStream> sourceStream)
    : source (std::move (sourceStream))
{
}

int WatchedInputStream::read (void* destBuffer, int maxBytesToRead)
{
    const int got = source->read (destBuffer, maxBytesToRead);
    if (maxBytesToRead > 0 && got < maxBytesToRead)
    {
        // Asked for 100 bytes, a read of 60 adds 40; a negative result counts as 0 and adds 100.
        bytesMissing += maxBytesToRead - std::max (got, 0);
        if (got <= 0)
            ++timesAtEnd;
    }
    return got;
}

bool WatchedInputStream::isExhausted()
{
    const bool exhausted = source->isExhausted();
    if (exhausted)
        ++timesAtEnd;
    return exhausted;
}
} // namespace lirra::tools
