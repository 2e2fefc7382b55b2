#pragma once

#include <juce_core/juce_core.h>

namespace lirra::test
{
// A fresh folder under the system's temporary folder, deleted with the object. The
// name is unique across processes, since CTest and the fuzzers run in parallel. No
// test framework here, so the fuzz targets can use it too.
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& prefix = "lirra-presets-test-")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File child (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
} // namespace lirra::test
