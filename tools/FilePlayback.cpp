/*
 * Checks an input file, sets the processor's bus layout for it and plays it through in blocks.
 * playFile() reads each block, copies it into a stereo buffer that is processed in place, and
 * gives the result to the callback together with the untouched input. The processor must have its
 * layout and be prepared before playback starts.
 */
#include "tools/FilePlayback.h"

#include "plugin/LirraProcessor.h"
#include "tools/InputAudio.h"

#include "pluginframework/FileReading.h"

#include <algorithm>

namespace lirra::tools
{
juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

// The order gives the most telling message: a folder or a missing file is named as such before the
// more general checks.
juce::String checkInputFile (const juce::File& input)
{
    if (! input.exists())
        return "cannot find input file " + quoted (input);
    if (input.isDirectory())
        return "input " + quoted (input) + " is a folder, not an audio file";
    // A pipe or device may never end, or block the open itself.
    if (! tvn::isRegularFile (input))
        return "input " + quoted (input) + " is not a regular file (a pipe or device); give an audio file";
    if (! input.hasReadAccess())
        return "cannot read input file " + quoted (input);
    return {};
}

// Any count but 1 asks for stereo. The result is false when the processor refuses the layout.
bool setHostLayout (LirraProcessor& processor, int inputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return processor.setBusesLayout (layout);
}

juce::String playFile (InputAudio& input, LirraProcessor& processor, int blockSize, const BlockCallback& afterBlock)
{
    const int inputChannels = input.getNumChannels();
    juce::AudioBuffer<float> in (inputChannels, blockSize);
    juce::AudioBuffer<float> io (2, blockSize);
    juce::MidiBuffer midi;

    // The real length may turn out shorter than the header's while playing.
    for (juce::int64 position = 0; position < input.getRealLength(); position += blockSize)
    {
        // The last block is shorter: 1000 samples in blocks of 512 are played as 512 and then 488.
        const int wanted = static_cast<int> (std::min<juce::int64> (blockSize, input.getRealLength() - position));
        const int n = input.read (in, wanted, position);
        if (n < 0)
            return "read error at sample " + juce::String (position);
        if (n == 0)
            break;

        // Refers to the memory of io without copying it, and is n samples long so that the
        // processor sees no samples beyond those read.
        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), 2, n);
        block.copyFrom (0, 0, in, 0, 0, n);
        // Processing in place left the last output in io, so for a mono file channel 1 has to be
        // cleared each time or it would carry old sound.
        if (inputChannels > 1)
            block.copyFrom (1, 0, in, 1, 0, n);
        else
            block.clear (1, 0, n);

        processor.processBlock (block, midi);

        // A stop asked for by the callback also returns the empty string; it is not an error.
        if (! afterBlock (block, in, position))
            break;
    }
    return {};
}
} // namespace lirra::tools
