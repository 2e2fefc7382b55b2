#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace lirra::tools
{
class WatchedInputStream;

// An audio file opened for playing, read only as far as it really holds samples.
// The framework's readers take the length from the header and return silence past
// the end of the data; here the first pass through the file finds where the data
// ends (exactly for WAV and AIFF, to the last sample that is not zero for FLAC).
class InputAudio
{
public:
    // A mono or stereo WAV, AIFF or FLAC file at 8 to 384 kHz, in a sample format
    // the reader decodes (8, 16, 24 or 32-bit PCM or 32-bit float; FLAC of any
    // depth), holding at least one sample; null with a one-line `error` otherwise.
    static std::unique_ptr<InputAudio> open (const juce::File& file, juce::String& error);

    ~InputAudio();

    const juce::File& getFile() const noexcept { return file; }
    double getSampleRate() const noexcept { return reader->sampleRate; }
    int getNumChannels() const noexcept { return static_cast<int> (reader->numChannels); }
    // What the header claims; the file may hold less.
    juce::int64 getClaimedLength() const noexcept { return reader->lengthInSamples; }

    // Reads n samples from `position` into the start of the buffer (mono into its
    // first channel, stereo into two). Returns how many of them the file holds
    // there, 0 ... n, with the rest of the n cleared; -1 on a read error.
    int read (juce::AudioBuffer<float>& buffer, int n, juce::int64 position);

    // Once a read has come up short: the samples the file really holds.
    bool endedEarly() const noexcept { return realLength >= 0; }
    juce::int64 getRealLength() const noexcept { return endedEarly() ? realLength : getClaimedLength(); }

    // Samples read as silence in their place because the file's frames there were
    // damaged (FLAC); such a file is not short.
    juce::int64 getDamagedSamples() const noexcept;
    // One line, e.g. "\"/in.flac\" has 1 damaged frame: 0.09 s (4096 samples) were
    // read as silence where they belong".
    juce::String describeDamage() const;

    // One line on what the file lacks, e.g. "\"/in.wav\" ends early: it holds 1.02 s
    // (48960 samples) of the 5.00 s (240000) its header claims; only those were read".
    juce::String describeShortfall() const;

private:
    InputAudio (const juce::File&, std::unique_ptr<juce::AudioFormatReader>, WatchedInputStream&, bool pcm);

    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedInputStream& stream;   // owned by the reader
    bool pcm = true;              // uncompressed: the bytes map straight to samples
    juce::int64 realLength = -1;  // found when a read came up short
    bool checked = false;         // read through to the claimed end without a shortfall
    juce::int64 nextPosition = 0; // where a read in sequence starts
};
} // namespace lirra::tools
