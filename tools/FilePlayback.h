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
// "\"/full/path\"" for messages.
juce::String quoted (const juce::File& file);

// Why an input file cannot be used, or empty.
juce::String checkInputFile (const juce::File& input);

// A reader for a mono or stereo WAV, AIFF or FLAC file at 8 to 384 kHz; null with
// `error` set otherwise.
std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error);

// Gives the processor the input layout a host would for the file: mono or stereo
// in, stereo out.
bool setHostLayout (LirraProcessor& processor, int inputChannels);

// Called after each processed block with the block (2 channels, n samples), the
// input read for it and its start position. Returning false stops the playback.
using BlockCallback = std::function<bool (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& input,
                                          juce::int64 position)>;

// Plays the whole file through the (prepared) processor in host-sized blocks. A
// mono file reaches channel 0 of a stereo buffer, as a host hands it to a
// mono-input plug-in. Returns a read error, or empty.
juce::String playFile (juce::AudioFormatReader& reader, LirraProcessor& processor, int blockSize,
                       const BlockCallback& afterBlock);
} // namespace lirra::tools
