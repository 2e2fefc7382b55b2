#include "pluginframework/presets/LibraryLock.h"

#include <chrono>
#include <thread>

#if JUCE_WINDOWS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tvn::presets
{
LibraryLock::LibraryLock (const juce::File& folder, int patienceMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (patienceMs);
   #if JUCE_WINDOWS
    // A named mutex per folder; one whose holder died is handed on as abandoned.
    const auto name = "Local\\QuillmereLibrary-"
                    + juce::String::toHexString (folder.getFullPathName().toLowerCase().hashCode64());
    mutex = CreateMutexW (nullptr, FALSE, name.toWideCharPointer());
    if (mutex == nullptr)
        return;
    const auto wait = WaitForSingleObject (static_cast<HANDLE> (mutex), static_cast<DWORD> (juce::jmax (0, patienceMs)));
    held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    juce::ignoreUnused (deadline);
   #else
    // flock on a descriptor of its own: two instances in one process exclude each other too.
    fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        {
            held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
   #endif
}

LibraryLock::~LibraryLock()
{
   #if JUCE_WINDOWS
    if (mutex != nullptr)
    {
        if (held)
            ReleaseMutex (static_cast<HANDLE> (mutex));
        CloseHandle (static_cast<HANDLE> (mutex));
    }
   #else
    if (fd >= 0)
        ::close (fd);  // releases the lock
   #endif
}
} // namespace tvn::presets
