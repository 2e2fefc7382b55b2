#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace lirra::tools
{
// Passes reads through to a source stream and counts what the source could not
// deliver: an audio reader that trusts its header asks for bytes past the end of a
// file that was cut short, and gets zeros for them without a word.
class WatchedInputStream : public juce::InputStream
{
public:
    explicit WatchedInputStream (std::unique_ptr<juce::InputStream> source);

    // Bytes asked for that the source did not have.
    juce::int64 getBytesMissing() const noexcept { return bytesMissing; }
    // Times the reader wanted more at the end of the file: reads that got nothing,
    // and questions whether the stream is exhausted answered yes (a decoder asks
    // before it reads).
    int getTimesAtEnd() const noexcept { return timesAtEnd; }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 bytesMissing = 0;
    int timesAtEnd = 0;
};
} // namespace lirra::tools
