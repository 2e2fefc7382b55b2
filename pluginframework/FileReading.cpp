/*
 * Reads files whole into memory under a size limit and refuses what is not a regular file.
 * readRegularFile checks the path, opens it, and judges the size by the bytes that arrive. Windows
 * uses JUCE streams; elsewhere the opened descriptor is checked again and read in chunks.
 */
#include "pluginframework/FileReading.h"

#if ! JUCE_WINDOWS
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tvn
{
bool isRegularFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
   #if JUCE_WINDOWS
    return file.existsAsFile();
   #else
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
   #endif
}

FileRead readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes)
{
    // Cleared before the checks, so a missing or non-regular path leaves no earlier contents
    // behind.
    bytes.reset();
    if (file.getFullPathName().isEmpty() || ! file.exists())
        return FileRead::missing;
    if (! isRegularFile (file))
        return FileRead::notRegular;

   #if JUCE_WINDOWS
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return FileRead::unreadable;
    juce::MemoryOutputStream out (bytes, false);
    // Asks for one byte past the limit to tell full from too large: with a limit of 100, a
    // 100-byte file copies 100 and passes, a longer one copies 101.
    const auto copied = out.writeFromInputStream (in, limit + 1);
    out.flush();
    if (copied > limit)
    {
        bytes.reset();
        return FileRead::tooLarge;
    }
    return FileRead::ok;
   #else
    // Non-blocking, so a pipe swapped in after the check cannot hold the open.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? FileRead::missing : FileRead::unreadable;

    // Once the open has succeeded, every return must go through this lambda, or the descriptor
    // stays open.
    const auto finish = [fd, &bytes] (FileRead result)
    {
        ::close (fd);
        if (result != FileRead::ok)
            bytes.reset();
        return result;
    };

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        return finish (FileRead::unreadable);
    if (! S_ISREG (info.st_mode))
        return finish (FileRead::notRegular);

    // The reported size is only a first guess for the buffer; the reads decide.
    const auto guess = juce::jlimit<juce::int64> (0, limit, static_cast<juce::int64> (info.st_size));
    juce::MemoryOutputStream out (bytes, false);
    out.preallocate (static_cast<size_t> (guess) + 1);
    char chunk[65536];
    juce::int64 total = 0;
    for (;;)
    {
        // With a limit of 100000, the first read asks for 65536 bytes and, if that is filled, the
        // next for 34465. For a limit of zero or more the request is at least 1, so a read of 0
        // means the end of the file.
        const auto wanted = static_cast<size_t> (std::min (static_cast<juce::int64> (sizeof (chunk)), limit + 1 - total));
        const auto got = ::read (fd, chunk, wanted);
        if (got < 0)
        {
            // A signal interrupted the read before any byte arrived, so it is simply repeated.
            if (errno == EINTR)
                continue;
            return finish (FileRead::unreadable);
        }
        if (got == 0)
            break;
        total += got;
        if (total > limit)
            return finish (FileRead::tooLarge);
        out.write (chunk, static_cast<size_t> (got));
    }
    // Preallocating enlarged the block itself; flushing cuts it back to the bytes written.
    out.flush();
    return finish (FileRead::ok);
   #endif
}
} // namespace tvn
