#include "framework/presets/PresetFiles.h"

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

// Hidden and ending in ".tmp", so a file left behind by a crash is never listed as a preset.
juce::File temporaryFileFor (const juce::File& target)
{
    const auto tag = juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getParentDirectory()
        .getNonexistentChildFile ("." + target.getFileName() + "." + tag, ".tmp", false);
}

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
    // The temporary file is deleted by its owner whenever it was not moved over the target.
    juce::TemporaryFile temporary (target, temporaryFileFor (target));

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
