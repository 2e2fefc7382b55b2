#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace lirra
{
class LirraProcessor;
}

namespace lirra::tools
{
class InputAudio;

// "\"/full/path\"" for messages.
juce::String quoted (const juce::File& file);

// Why an input file cannot be used, or empty.
juce::String checkInputFile (const juce::File& input);

// Gives the processor the input layout a host would for the file: mono or stereo
// in, stereo out.
bool setHostLayout (LirraProcessor& processor, int inputChannels);

// Called after each processed block with the block (2 channels, n samples), the
// input read for it and its start position. Returning false stops the playback.
using BlockCallback = std::function<bool (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input,
                                          juce::int64 position)>;

// Plays the whole file, as far as it really holds samples, through the (prepared)
// processor in host-sized blocks. A mono file reaches channel 0 of a stereo buffer,
// as a host hands it to a mono-input plug-in. Returns a read error, or empty.
juce::String playFile (InputAudio& input, LirraProcessor& processor, int blockSize, const BlockCallback& afterBlock);
} // namespace lirra::tools
