#pragma once

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// A hidden file with a short name (".lirra-0123abcd.tmp") in the folder of the file
// it will replace, so the final rename stays on one file system and works for any
// legal target name. Removed when destroyed unless it replaced the target; known
// to the stop handlers meanwhile.
class TemporaryOutput
{
public:
    explicit TemporaryOutput (const juce::File& target);
    ~TemporaryOutput();

    TemporaryOutput (const TemporaryOutput&) = delete;
    TemporaryOutput& operator= (const TemporaryOutput&) = delete;

    const juce::File& getFile() const noexcept { return temporary; }

    // Moves the written file over the target in one rename; close it first.
    bool replaceTarget();

private:
    juce::File target, temporary;
    bool replaced = false;
};
} // namespace lirra::tools
