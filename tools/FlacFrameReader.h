#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace lirra::tools
{
// Reads a FLAC file frame by frame with the system's libFLAC, placing each frame at
// the sample number its header gives. The framework's reader places each frame
// right after the one before and ignores the decoder's errors: a frame whose header
// is damaged is dropped by the decoder, so everything after it moved one frame
// earlier and the file seemed to end early. Here samples the file lost that way, and
// frames whose data fails its checksum (which the decoder hands on as silence), read
// as silence where they belong, and are counted as damage. Not on Windows, where
// the framework's own copy of the codec is compiled inside it.
class FlacFrameReader : public juce::AudioFormatReader
{
public:
    // Takes the stream; null when it holds no FLAC stream the decoder accepts.
    static std::unique_ptr<FlacFrameReader> open (juce::InputStream* stream);
    ~FlacFrameReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // Samples read as silence because their frame was damaged or lost, counted once each.
    juce::int64 getDamagedSamples() const noexcept { return damagedSamples; }
    int getDamagedFrames() const noexcept { return damagedFrames; }

    struct Decoder;

private:
    explicit FlacFrameReader (juce::InputStream* stream);
    bool decodeAt (juce::int64 position);

    std::unique_ptr<Decoder> decoder;
    std::vector<std::vector<int>> frame;    // the last decoded frame, one vector per channel
    juce::int64 frameStart = -1;
    int frameLength = 0;
    juce::int64 nextSample = 0;             // where sequential decoding goes on
    juce::int64 countedUpTo = 0;            // damage before this is counted
    juce::int64 damagedSamples = 0;
    int damagedFrames = 0;
    int pendingErrors = 0;                  // decoder errors since the last frame
    bool ended = false;

    friend struct Decoder;
};
} // namespace lirra::tools
