#include "pluginframework/presets/PresetFiles.h"

#if JUCE_WINDOWS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tvn::presets
{
namespace
{
enum class WriteOutcome
{
    written,
    cannotWrite,
    cannotReplace
};

// Windows hides a file by its attribute, and a renamed file keeps its attributes.
bool setHiddenAttribute (const juce::File& file, bool hidden)
{
   #if JUCE_WINDOWS
    const auto path = file.getFullPathName();
    const auto attributes = GetFileAttributesW (path.toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD wanted = hidden ? (attributes | FILE_ATTRIBUTE_HIDDEN) : (attributes & ~DWORD (FILE_ATTRIBUTE_HIDDEN));
    return wanted == attributes || SetFileAttributesW (path.toWideCharPointer(), wanted) != 0;
   #else
    juce::ignoreUnused (file, hidden);
    return true;
   #endif
}
} // namespace

bool isReservedDeviceName (const juce::String& stem)
{
    static const juce::StringArray plain { "CON", "PRN", "AUX", "NUL" };
    if (plain.contains (stem, true))
        return true;
    if (stem.length() != 4 || ! (stem.startsWithIgnoreCase ("COM") || stem.startsWithIgnoreCase ("LPT")))
        return false;
    const auto last = stem[3];
    return (last >= '0' && last <= '9') || last == 0xb9 || last == 0xb2 || last == 0xb3;
}

// Ending in ".tmp", so a file left behind by a crash is never listed as a preset; hidden
// by its attribute on Windows and by a leading full stop elsewhere.
juce::File createHiddenTemporaryFor (const juce::File& target)
{
   #if JUCE_WINDOWS
    const juce::String prefix;
   #else
    const juce::String prefix (".");
   #endif
    const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    const auto file = target.getParentDirectory()
                          .getNonexistentChildFile (prefix + target.getFileName() + "." + tag, ".tmp", false);
    if (! file.create().wasOk())
        return {};
    if (! setHiddenAttribute (file, true))
    {
        file.deleteFile();
        return {};
    }
    return file;
}

namespace
{

bool createFolderFor (const juce::File& target, juce::String& message)
{
    const auto folder = target.getParentDirectory();
    if (folder.isDirectory())
        return true;

    if (folder.createDirectory().wasOk() && folder.isDirectory())
        return true;

    message = "Cannot create the folder " + folder.getFullPathName();
    return false;
}

// Fills the temporary file and makes it ready to take the target's place: synced to
// the disk and no longer hidden.
bool fillTemporary (juce::TemporaryFile& temporary, const void* data, size_t size)
{
    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        // Flushing syncs the data to the disk before the rename makes it visible.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // The framework's stream drops a short write inside its flush (a disk with room
    // for only part of the text), so the size on disk decides.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (size))
        return false;

    // The new target must not inherit the hidden attribute through the rename.
    return setHiddenAttribute (temporary.getFile(), false);
}

WriteOutcome writeThroughTemporary (const juce::File& target, const void* data, size_t size)
{
    // No file replaces a folder (some file systems would let the rename remove it).
    if (target.isDirectory())
        return WriteOutcome::cannotReplace;

    const auto file = createHiddenTemporaryFor (target);
    if (file == juce::File())
        return WriteOutcome::cannotWrite;

    // The temporary file is deleted by its owner whenever it was not moved over the target.
    juce::TemporaryFile temporary (target, file);
    if (! fillTemporary (temporary, data, size))
        return WriteOutcome::cannotWrite;

    // A rename within one folder: the target switches from the old to the new content at once.
    if (! temporary.overwriteTargetFileWithTemporary())
        return WriteOutcome::cannotReplace;

    return WriteOutcome::written;
}

enum class Placement
{
    placed,
    taken,
    failed
};

// Gives the file the name only if no file has it: the check and the rename are one
// step, so a name another process took a moment ago is never replaced.
Placement placeWithoutReplacing (const juce::File& from, const juce::File& to)
{
   #if JUCE_WINDOWS
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                     MOVEFILE_WRITE_THROUGH) != 0)
        return Placement::placed;
    const auto error = GetLastError();
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placement::taken : Placement::failed;
   #else
    const auto source = from.getFullPathName().toStdString();
    const auto target = to.getFullPathName().toStdString();
    if (::renameat2 (AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return Placement::placed;
    if (errno == EEXIST)
        return Placement::taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return Placement::failed;

    // A file system without that rename: a hard link fails as well when the name is taken.
    if (::link (source.c_str(), target.c_str()) == 0)
    {
        ::unlink (source.c_str());
        return Placement::placed;
    }
    if (errno == EEXIST)
        return Placement::taken;
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK)
        return Placement::failed;

    // Nor links: the name is reserved by creating it exclusively, then replaced by the
    // content. Only this writer replaces its own reservation.
    const int fd = ::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? Placement::taken : Placement::failed;
    ::close (fd);
    if (::rename (source.c_str(), target.c_str()) == 0)
        return Placement::placed;
    ::unlink (target.c_str());
    return Placement::failed;
   #endif
}
} // namespace

bool writeTextFile (const juce::File& file, const juce::String& text, juce::String& message)
{
    if (! createFolderFor (file, message))
        return false;

    const auto lf = text.removeCharacters ("\r");
    switch (writeThroughTemporary (file, lf.toRawUTF8(), lf.getNumBytesAsUTF8()))
    {
        case WriteOutcome::written:
            return true;
        case WriteOutcome::cannotWrite:
            message = "Cannot write " + file.getFullPathName();
            return false;
        case WriteOutcome::cannotReplace:
            message = "Cannot replace " + file.getFullPathName();
            return false;
    }
    return false;
}

bool writeNewTextFile (const std::function<juce::File (int)>& candidate, const juce::String& text,
                       juce::File& written, juce::String& message)
{
    const auto first = candidate (1);
    if (! createFolderFor (first, message))
        return false;

    const auto file = createHiddenTemporaryFor (first);
    if (file == juce::File())
    {
        message = "Cannot write " + first.getFullPathName();
        return false;
    }
    juce::TemporaryFile temporary (first, file);
    const auto lf = text.removeCharacters ("\r");
    if (! fillTemporary (temporary, lf.toRawUTF8(), lf.getNumBytesAsUTF8()))
    {
        message = "Cannot write " + first.getFullPathName();
        return false;
    }

    for (int k = 1; k <= maxNameAttempts; ++k)
    {
        // No check first: the move itself refuses a taken name, whenever it was taken.
        const auto target = candidate (k);
        switch (placeWithoutReplacing (temporary.getFile(), target))
        {
            case Placement::placed:
                written = target;
                return true;
            case Placement::taken:
                continue;
            case Placement::failed:
                message = "Cannot write " + target.getFullPathName();
                return false;
        }
    }
    message = "Cannot write " + first.getFullPathName() + " (every numbered name is taken)";
    return false;
}

bool writeDataFile (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& message)
{
    if (! createFolderFor (file, message))
        return false;

    if (writeThroughTemporary (file, bytes.getData(), bytes.getSize()) != WriteOutcome::written)
    {
        message = "Cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}
} // namespace tvn::presets
