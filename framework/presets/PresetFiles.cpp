#include "framework/presets/PresetFiles.h"

#if JUCE_WINDOWS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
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

    {
        juce::FileOutputStream out (temporary.getFile(), 16384);
        if (! out.openedOk())
            return WriteOutcome::cannotWrite;

        if (size > 0 && ! out.write (data, size))
            return WriteOutcome::cannotWrite;

        // Flushing syncs the data to the disk before the rename makes it visible.
        out.flush();
        if (out.getStatus().failed())
            return WriteOutcome::cannotWrite;
    }

    // The new target must not inherit the hidden attribute through the rename.
    if (! setHiddenAttribute (temporary.getFile(), false))
        return WriteOutcome::cannotWrite;

    // A rename within one folder: the target switches from the old to the new content at once.
    if (! temporary.overwriteTargetFileWithTemporary())
        return WriteOutcome::cannotReplace;

    return WriteOutcome::written;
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
