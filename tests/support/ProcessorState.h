#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saving and restoring a processor's state block as a host does. No test framework
// here, so the fuzz targets can use it too.
namespace lirra::test
{
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace lirra::test
