#pragma once

#include <juce_core/juce_core.h>

namespace tvn
{
// How an attempt to read a whole file ended.
enum class FileRead
{
    ok,
    missing,
    notRegular,  // a folder, pipe, device or socket: never read, since it may never end or block
    tooLarge,    // holds more than the limit
    unreadable
};

// Whether the path (after links) names a regular file; decided without opening it.
bool isRegularFile (const juce::File& file);

// Reads a regular file whole, at most `limit` bytes: a file holding more is refused
// after limit + 1 bytes, whatever size it reports. Pipes and devices are refused
// before they are opened, and the opened file is checked again, so one swapped in
// meanwhile is not read either. `bytes` is empty unless the result is ok.
FileRead readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes);
} // namespace tvn
