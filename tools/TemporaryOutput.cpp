/*
 * Picks an unused random name beside the target, and on destruction deletes the file unless it was
 * moved into place.
 */
#include "tools/TemporaryOutput.h"

#include "tools/StopSignals.h"

namespace lirra::tools
{
TemporaryOutput::TemporaryOutput (const juce::File& targetFile)
    : target (targetFile)
{
    const auto folder = target.getParentDirectory();
    juce::Random random;
    do
        temporary = folder.getChildFile (".lirra-" + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8) + ".tmp");
    while (temporary.exists());
    // Registered before the at-once mode ends, so a forced stop from then on knows which file to
    // remove.
    setPendingTemporary (temporary);
    setStopEndsAtOnce (false);
}

TemporaryOutput::~TemporaryOutput()
{
    if (! replaced)
        temporary.deleteFile();
    clearPendingTemporary();
}

bool TemporaryOutput::replaceTarget()
{
    replaced = temporary.replaceFileIn (target);
    if (replaced)
        clearPendingTemporary();
    return replaced;
}
} // namespace lirra::tools
