/*
 * Gathers small writes in a 64 KiB block and passes them to an unbuffered file stream, raising the
 * owner's flag at each failure. write(), flush() and setPosition() all empty the block through
 * writeBuffered(), which keeps the bytes in order.
 */
#include "tools/CheckedOutputStream.h"

#include <cstring>

namespace lirra::tools
{
// The flag is held by reference, so it must live longer than the stream; the destructor may still
// set it.
CheckedOutputStream::CheckedOutputStream (const juce::File& target, bool& failedFlag)
    : file (std::make_unique<juce::FileOutputStream> (target, 0)), failed (failedFlag), buffer (bufferSize)
{
    if (! file->openedOk())
        failed = true;
}

CheckedOutputStream::~CheckedOutputStream()
{
    flush();
}

bool CheckedOutputStream::writeBuffered()
{
    if (used == 0)
        return true;
    const bool written = file->write (buffer.get(), used);
    // Reset even after a failure: the lost block is dropped, not tried again.
    used = 0;
    if (! written)
        failed = true;
    return written;
}

void CheckedOutputStream::flush()
{
    writeBuffered();
    file->flush();  // syncs to the disk
    if (file->getStatus().failed())
        failed = true;
}

bool CheckedOutputStream::setPosition (juce::int64 position)
{
    // Buffered bytes belong at the old position, so they go out before the seek; if that fails
    // there is no seek.
    const bool moved = writeBuffered() && file->setPosition (position);
    if (! moved)
        failed = true;
    return moved;
}

juce::int64 CheckedOutputStream::getPosition()
{
    // With 65536 bytes in the file and 100 in the buffer the position is 65636.
    return file->getPosition() + static_cast<juce::int64> (used);
}

bool CheckedOutputStream::write (const void* data, size_t numBytes)
{
    if (used + numBytes > bufferSize && ! writeBuffered())
        return false;

    // The buffer is empty here, as a block this large on top of waiting bytes would have forced
    // them out above. Writing it directly therefore keeps the order.
    if (numBytes >= bufferSize)
    {
        const bool written = file->write (data, numBytes);
        if (! written)
            failed = true;
        return written;
    }

    std::memcpy (buffer.get() + used, data, numBytes);
    used += numBytes;
    return true;
}
} // namespace lirra::tools
