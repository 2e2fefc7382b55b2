/*
 * Gives each tool test a temporary folder of its own and runs commands there within the test
 * process, capturing their output as strings. Tests write input audio, run a command with relative
 * names, then read the result or list the folder. A run changes the working directory of the whole
 * process and puts it back afterwards, so runs must not overlap in threads.
 */
#include "ToolTestSupport.h"

#include "tools/ToolMain.h"

#include <algorithm>

namespace lirra::test
{
void ToolTest::SetUp()
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lirra-tool-test-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
}

void ToolTest::TearDown()
{
    // Lifts read-only flags through the whole tree first, since a test that set them could
    // otherwise block the deletion.
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}

void ToolTest::writeAudio (const juce::File& target, const std::vector<std::vector<float>>& channels,
                           double sampleRate) const
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (target.getFileExtension());
    ASSERT_NE (format, nullptr);

    const int numChannels = static_cast<int> (channels.size());
    // The first channel sets the length for all, so there must be at least one and none may be
    // shorter.
    const int n = static_cast<int> (channels[0].size());
    juce::AudioBuffer<float> buffer (numChannels, n);
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, channels[static_cast<size_t> (ch)].data(), n);

    // The output stream appends to an existing file, so old content has to go first.
    target.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (numChannels), 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer now owns the stream and deletes it; keeping it here too would free it twice. Had
    // no writer been created, the pointer above would still clean up.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, n));
}

ToolTest::Audio ToolTest::readAudio (const juce::File& source)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (source));
    Audio audio;
    // An unreadable or missing file gives an Audio without channels, not a test failure here.
    if (reader == nullptr)
        return audio;

    const int n = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), n);
    reader->read (&buffer, 0, n, 0, true, true);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        audio.channels.emplace_back (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = reader->bitsPerSample;
    audio.floatingPoint = reader->usesFloatingPointData;
    return audio;
}

ToolTest::Run ToolTest::run (const juce::StringArray& args, const volatile std::sig_atomic_t* interrupted) const
{
    const juce::File previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();

    std::ostringstream out, err;
    tools::ToolContext context { out, err, nullptr, interrupted };
    Run r;
    r.exitCode = tools::runTool (args, context);
    r.out = out.str();
    r.err = err.str();

    previous.setAsCurrentWorkingDirectory();
    return r;
}

juce::StringArray ToolTest::folderContents() const
{
    juce::StringArray names;
    // Without ignoreHiddenFiles the search includes hidden names (temporary files).
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    // Sorted with case respected, so expected lists need the same order.
    names.sort (false);
    return names;
}

int ToolTest::lineCount (const std::string& text)
{
    // Counts line ends: "a\nb" gives 1, as an unfinished last line is not counted.
    return static_cast<int> (std::count (text.begin(), text.end(), '\n'));
}
} // namespace lirra::test
