/*
 * Opens a WAV, AIFF or FLAC file, refuses what cannot be played, and finds out while reading how
 * many samples are really there. open() puts a watching stream under the format reader; read()
 * compares that stream's counters before and after each block to notice data the header promised
 * but the file lacks. The first shortfall fixes realLength. The describe methods turn what was
 * found into messages for the user.
 */
#include "tools/InputAudio.h"

#include "tools/FilePlayback.h"
#include "tools/FlacFrameReader.h"
#include "tools/WatchedInputStream.h"

#include "pluginframework/FileReading.h"

#include <algorithm>
#include <cstring>

namespace lirra::tools
{
namespace
{
// In these formats each sample takes a fixed number of bytes, which lets read() turn missing bytes
// into missing samples.
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    return reader.getFormatName() == juce::WavAudioFormat().getFormatName()
        || reader.getFormatName() == juce::AiffAudioFormat().getFormatName();
}

// The sample formats the WAV and AIFF readers decode; any other comes out as silence.
bool isDecodable (const juce::AudioFormatReader& reader)
{
    // Floating point is taken at 32 bits and no other width; 64-bit float is refused.
    if (reader.usesFloatingPointData)
        return reader.bitsPerSample == 32;
    return reader.bitsPerSample == 8 || reader.bitsPerSample == 16 || reader.bitsPerSample == 24
        || reader.bitsPerSample == 32;
}

juce::String secondsText (juce::int64 samples, double rate)
{
    // 72000 samples at 48000 Hz give "1.50 s".
    return juce::String (static_cast<double> (samples) / rate, 2) + " s";
}
} // namespace

// Returns null with the reason in error at the first check that fails; error is left alone on
// success.
std::unique_ptr<InputAudio> InputAudio::open (const juce::File& file, juce::String& error)
{
    // Checked again here: opening a pipe would wait for a writer.
    if (! tvn::isRegularFile (file))
    {
        error = "input " + quoted (file) + " is not a regular file (a pipe or device); give an audio file";
        return nullptr;
    }
    auto source = file.createInputStream();
    if (source == nullptr)
    {
        error = "cannot read input file " + quoted (file);
        return nullptr;
    }
    auto watched = std::make_unique<WatchedInputStream> (std::move (source));
    // Ownership goes to the reader further down while read() still needs the counters, so a
    // reference is kept. It holds as long as the reader lives.
    auto& stream = *watched;

    std::unique_ptr<juce::AudioFormatReader> reader;
   #if ! JUCE_WINDOWS
    // FLAC by its own reader, which keeps every frame in its place (see FlacFrameReader).
    char magic[4] {};
    // The file's first four bytes decide, not its name.
    const bool flac = stream.read (magic, 4) == 4 && std::memcmp (magic, "fLaC", 4) == 0;
    // The test has used up four bytes; either reader has to start at the beginning.
    stream.setPosition (0);
    // The FLAC reader takes the raw pointer and frees the stream itself, also when opening fails.
    if (flac)
        reader = FlacFrameReader::open (watched.release());
    else
   #endif
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        reader.reset (formats.createReaderFor (std::move (watched)));
    }
    if (reader == nullptr)
    {
        error = "cannot read " + quoted (file) + " as audio (WAV, AIFF or FLAC expected)";
        return nullptr;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        // A damaged header can claim -1 channels, which the reader keeps as 4294967295.
        const auto count = reader->numChannels >= 1 && reader->numChannels <= 65535
                               ? juce::String (reader->numChannels) + " channels"
                               : juce::String ("an impossible channel count");
        error = quoted (file) + " has " + count + "; mono or stereo files only";
        return nullptr;
    }
    // Written as a negated range so that a rate that is not a number is refused too: every
    // comparison with NaN is false.
    if (! (reader->sampleRate >= 8000.0 && reader->sampleRate <= 384000.0))
    {
        error = quoted (file) + " has a sample rate of " + juce::String (reader->sampleRate)
              + " Hz; 8000 to 384000 Hz are taken";
        return nullptr;
    }
    const bool pcm = isUncompressed (*reader);
    if (pcm && ! isDecodable (*reader))
    {
        error = "cannot read " + quoted (file) + ": its " + juce::String (reader->bitsPerSample) + "-bit "
              + (reader->usesFloatingPointData ? "float" : "PCM")
              + " samples cannot be decoded (8, 16, 24 or 32-bit PCM and 32-bit float are)";
        return nullptr;
    }

    std::unique_ptr<InputAudio> input (new InputAudio (file, std::move (reader), stream, pcm));
    juce::AudioBuffer<float> first (input->getNumChannels(), 1);
    // A header may claim samples that are not there, so one sample is really read before the file
    // is accepted.
    if (input->getClaimedLength() <= 0 || input->read (first, 1, 0) != 1)
    {
        error = "cannot read " + quoted (file) + " as audio: it holds no samples";
        return nullptr;
    }
    return input;
}

InputAudio::InputAudio (const juce::File& f, std::unique_ptr<juce::AudioFormatReader> r, WatchedInputStream& s, bool isPcm)
    : file (f), reader (std::move (r)), stream (s), pcm (isPcm)
{
}

InputAudio::~InputAudio() = default;

// Returns how many samples the file really held for this block, 0 past the end, or -1 on a read
// error. The part of the n samples that was not filled is silence.
int InputAudio::read (juce::AudioBuffer<float>& buffer, int n, juce::int64 position)
{
    const int channels = getNumChannels();
    const juce::int64 end = getRealLength();
    // With 1000 samples in the file, a block of 512 at 900 wants 100; a position past the end
    // wants 0.
    const int wanted = static_cast<int> (std::clamp<juce::int64> (end - position, 0, n));
    buffer.clear (0, n);
    if (wanted == 0)
        return 0;

    // The counters keep running over the whole file, so their values before the read are needed to
    // see what this block added.
    const auto missingBefore = stream.getBytesMissing();
    const auto endBefore = stream.getTimesAtEnd();
    const bool sequential = position == nextPosition;
    nextPosition = position + wanted;
    // The last two arguments choose the left and right channels; the right one is filled for
    // stereo files alone.
    if (! reader->read (&buffer, 0, wanted, position, true, channels > 1))
        return -1;
    // Once the claimed end has been reached in full, or a shortfall is known, the length is
    // settled and needs no more checks.
    if (checked || endedEarly())
        return wanted;

    int held = wanted;
    if (pcm)
    {
        // The bytes the file lacked are the last of those asked for.
        const auto bytesPerFrame = static_cast<juce::int64> (channels) * reader->bitsPerSample / 8;
        const auto missing = stream.getBytesMissing() - missingBefore;
        // Rounded up, since a sample missing one byte is missing altogether. Stereo at 24 bits has
        // 6 bytes per frame, so 13 missing bytes take away 3 samples.
        held -= static_cast<int> ((missing + bytesPerFrame - 1) / bytesPerFrame);
    }
    else if (sequential && stream.getTimesAtEnd() > endBefore)
    {
        // The decoder ran out of data within this block (a seek may read to the end
        // of the file on its own); what it could not decode is silence.
        while (held > 0)
        {
            // Steps back from the end of the block until some channel holds a value other than
            // zero; what lies behind that point was not decoded.
            bool silent = true;
            for (int ch = 0; ch < channels && silent; ++ch)
                silent = buffer.getSample (ch, held - 1) == 0.0f;
            if (! silent)
                break;
            --held;
        }
    }

    // Rounding or a reader that asks for more bytes than the block needs could take the count
    // below zero.
    held = std::max (held, 0);
    if (held < wanted)
    {
        // A block at 1024 that held 300 samples puts the real end at 1324.
        realLength = position + held;
        buffer.clear (held, wanted - held);
    }
    else if (position + wanted >= getClaimedLength())
        checked = true;
    return held;
}

juce::int64 InputAudio::getDamagedSamples() const noexcept
{
   #if ! JUCE_WINDOWS
    // The FLAC reader is the one that counts damage; for WAV and AIFF the result is 0.
    if (const auto* flac = dynamic_cast<const FlacFrameReader*> (reader.get()))
        return flac->getDamagedSamples();
   #endif
    return 0;
}

// Worth showing when getDamagedSamples() is above 0; for other readers the text would speak of 0
// damaged frames.
juce::String InputAudio::describeDamage() const
{
    const auto samples = getDamagedSamples();
    int frames = 0;
   #if ! JUCE_WINDOWS
    if (const auto* flac = dynamic_cast<const FlacFrameReader*> (reader.get()))
        frames = flac->getDamagedFrames();
   #endif
    return quoted (file) + " has " + juce::String (frames) + (frames == 1 ? " damaged frame" : " damaged frames") + ": "
         + secondsText (samples, getSampleRate()) + " (" + juce::String (samples)
         + " samples) were read as silence where they belong";
}

// Relies on the realLength that read() sets at a shortfall, so it has a meaning after the file was
// found to end early. A file at 48 kHz may hold "1.00 s (48000 samples)" of the "2.00 s (96000)"
// claimed.
juce::String InputAudio::describeShortfall() const
{
    const double rate = getSampleRate();
    return quoted (file) + " ends early: it holds " + secondsText (realLength, rate) + " (" + juce::String (realLength)
         + " samples) of the " + secondsText (getClaimedLength(), rate) + " (" + juce::String (getClaimedLength())
         + ") its header claims; only those were read";
}
} // namespace lirra::tools
