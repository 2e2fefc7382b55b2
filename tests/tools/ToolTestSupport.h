#pragma once

#include "tools/ToolContext.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace lirra::test
{
// A fresh folder per test, removed afterwards.
class ToolTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    // Writes the channels as an audio file; the format follows the extension
    // (.wav, .aif, .flac). 24-bit.
    void writeAudio (const juce::File& target, const std::vector<std::vector<float>>& channels,
                     double sampleRate) const;

    struct Audio
    {
        std::vector<std::vector<float>> channels;
        double sampleRate = 0.0;
        unsigned bitsPerSample = 0;
        bool floatingPoint = false;
        juce::int64 length() const { return channels.empty() ? 0 : static_cast<juce::int64> (channels[0].size()); }
    };
    static Audio readAudio (const juce::File& source);

    struct Run
    {
        int exitCode = 0;
        std::string out, err;
    };
    // Runs `lirra ARGS` in process, with paths relative to the test folder.
    Run run (const juce::StringArray& args, const volatile std::sig_atomic_t* interrupted = nullptr) const;

    // Names in the folder, hidden ones included.
    juce::StringArray folderContents() const;

    static int lineCount (const std::string& text);

    juce::File folder;
};
} // namespace lirra::test
