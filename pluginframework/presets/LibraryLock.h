#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
// Holds a library folder for one read-change-write of a shared file (the favourites)
// against every other writer: other processes and other instances in this one. The
// lock is on the folder itself, so no lock file is made, and the system releases it
// when its holder ends, crashed or not. A lock still held by another writer after
// `patienceMs` is not waited for further: the change then goes ahead unlocked rather
// than hang the caller.
class LibraryLock
{
public:
    explicit LibraryLock (const juce::File& folder, int patienceMs = 2000);
    ~LibraryLock();

    bool isHeld() const noexcept { return held; }

    LibraryLock (const LibraryLock&) = delete;
    LibraryLock& operator= (const LibraryLock&) = delete;

private:
   #if JUCE_WINDOWS
    void* mutex = nullptr;
   #else
    int fd = -1;
   #endif
    bool held = false;
};
} // namespace tvn::presets
