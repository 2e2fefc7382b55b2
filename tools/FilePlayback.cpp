#include "tools/FilePlayback.h"

#include "plugin/LirraProcessor.h"

#include <algorithm>

namespace lirra::tools
{
juce::String quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::String checkInputFile (const juce::File& input)
{
    if (! input.exists())
        return "cannot find input file " + quoted (input);
    if (input.isDirectory())
        return "input " + quoted (input) + " is a folder, not an audio file";
    if (! input.hasReadAccess())
        return "cannot read input file " + quoted (input);
    return {};
}

std::unique_ptr<juce::AudioFormatReader> openAudioFile (const juce::File& file, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + quoted (file) + " as audio (WAV, AIFF or FLAC expected)";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = quoted (file) + " has " + juce::String (reader->numChannels)
              + " channels; mono or stereo files only";
        return nullptr;
    }
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
    {
        error = quoted (file) + " has a sample rate of " + juce::String (reader->sampleRate)
              + " Hz; 8000 to 384000 Hz are taken";
        return nullptr;
    }
    return reader;
}

bool setHostLayout (LirraProcessor& processor, int inputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return processor.setBusesLayout (layout);
}

juce::String playFile (juce::AudioFormatReader& reader, LirraProcessor& processor, int blockSize,
                       const BlockCallback& afterBlock)
{
    const int inputChannels = static_cast<int> (reader.numChannels);
    const juce::int64 length = reader.lengthInSamples;

    juce::AudioBuffer<float> input (inputChannels, blockSize);
    juce::AudioBuffer<float> io (2, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, length - position));
        if (! reader.read (&input, 0, n, position, true, inputChannels > 1))
            return "read error at sample " + juce::String (position);

        juce::AudioBuffer<float> block (io.getArrayOfWritePointers(), 2, n);
        block.copyFrom (0, 0, input, 0, 0, n);
        if (inputChannels > 1)
            block.copyFrom (1, 0, input, 1, 0, n);
        else
            block.clear (1, 0, n);

        processor.processBlock (block, midi);

        if (! afterBlock (block, input, position))
            break;
    }
    return {};
}
} // namespace lirra::tools
