#include "ToolTestSupport.h"

#include "plugin/LirraProcessor.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/SyntheticVoice.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

namespace lirra::test
{
namespace
{
using learn::ProposalKind;
using learn::Recommendation;
using learn::VocalMeasurements;

constexpr double fs = 48000.0;
constexpr double seconds = 12.0;

// The six ranges Learn measures against its reference balance.
constexpr int numRanges = 6;
constexpr const char* rangeNames[numRanges] { "40-90", "90-200", "200-500", "1.2-2.5k", "2.5-5k", "5-10k" };

std::array<float, numRanges> balanceOf (const VocalMeasurements& m)
{
    return { m.balanceSub, m.balanceLow, m.balanceLowMid, m.balancePresence, m.balanceUpperMid, m.balanceHigh };
}

float deviationSum (const VocalMeasurements& m)
{
    float sum = 0.0f;
    for (float v : balanceOf (m))
        sum += std::abs (v);
    return sum;
}


tools::VoiceStyle style (bool sung, bool fricatives, double bandLimitHz = 0.0)
{
    tools::VoiceStyle s;
    s.sung = sung;
    s.fricatives = fricatives;
    s.bandLimitHz = bandLimitHz;
    return s;
}

// A shelving tilt laid over a fixture: what a dark or bright microphone, or a
// singer close to the capsule, does to the voice.
void tilt (juce::AudioBuffer<float>& audio, bool high, double hz, float gainDb)
{
    juce::IIRFilter filter;
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    filter.setCoefficients (high ? juce::IIRCoefficients::makeHighShelf (fs, hz, 0.7071, gain)
                                 : juce::IIRCoefficients::makeLowShelf (fs, hz, 0.7071, gain));
    filter.processSamples (audio.getWritePointer (0), audio.getNumSamples());
}

struct Fixture
{
    const char* name;
    tools::VoiceStyle style;
    std::function<void (juce::AudioBuffer<float>&)> shape;
};

const Fixture fixtures[] {
    { "speech", style (false, false), {} },
    { "speech with fricatives", style (false, true), {} },
    { "sung", style (true, true), {} },
    { "dull", style (false, true), [] (auto& a) { tilt (a, true, 2500.0, -9.0f); } },
    { "bright", style (false, true), [] (auto& a) { tilt (a, true, 4000.0, 8.0f); } },
    { "boomy", style (false, true), [] (auto& a) { tilt (a, false, 220.0, 9.0f); } },
    { "sibilant", style (false, true), [] (auto& a) { tilt (a, true, 5500.0, 6.0f); } },
    { "nothing above 8 kHz", style (false, true, 8000.0), {} },
    { "nothing above 10 kHz", style (false, true, 10000.0), {} },
    { "nothing above 12 kHz", style (false, true, 12000.0), {} },
    { "no sibilance", style (true, false), {} },  // under the default de-esser: relaxed
};

// Recordings from Debian packages (pocketsphinx-testdata, puredata-doc,
// sonic-pi-samples), joined or repeated into one passage of several seconds.
struct Recording
{
    const char* name;
    std::vector<std::string> files;  // played one after the other
    int repeats = 1;
    double playRate = 0.0;           // resampled to this rate; 0: the files' own
    double bandLimitHz = 0.0;        // low-passed: nothing above it
};

const std::string librivox = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-";
const std::string cards = "/usr/share/pocketsphinx/test/data/cards/";
const std::string pdVoice = "/usr/share/puredata/doc/sound/voice.wav";
const std::string pdVoice2 = "/usr/share/puredata/doc/sound/voice2.wav";
const std::string choir = "/usr/share/sonic-pi/samples/ambi_choir.flac";

std::vector<std::string> readingFiles()
{
    std::vector<std::string> files;
    for (const char* part : { "0870", "0880", "0890", "0920", "0930" })
        files.push_back (librivox + part + ".wav");
    return files;
}

std::vector<std::string> cardFiles()
{
    std::vector<std::string> files;
    for (const char* part : { "001", "002", "003", "004", "005" })
        files.push_back (cards + part + ".wav");
    return files;
}

const Recording recordings[] {
    { "reading, 16 kHz file at 48 kHz", readingFiles(), 1, 48000.0 },
    { "reading 0870 alone, at 48 kHz", { librivox + "0870.wav" }, 1, 48000.0 },
    { "spoken cards, 16 kHz file at 48 kHz", cardFiles(), 1, 48000.0 },
    { "spoken voice, 44.1 kHz", { pdVoice, pdVoice2 }, 3 },
    { "spoken voice, nothing above 8 kHz", { pdVoice, pdVoice2 }, 3, 0.0, 8000.0 },
    { "spoken voice, nothing above 9 kHz", { pdVoice, pdVoice2 }, 3, 0.0, 9000.0 },
    { "spoken voice, nothing above 10 kHz", { pdVoice, pdVoice2 }, 3, 0.0, 10000.0 },
    { "spoken voice, nothing above 12 kHz", { pdVoice, pdVoice2 }, 3, 0.0, 12000.0 },
    { "sung choir, 44.1 kHz", { choir }, 6 },
};

// The files mixed to mono and joined, resampled and low-passed as the recording
// asks; an empty buffer when a file is missing.
juce::AudioBuffer<float> loadRecording (const Recording& r, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::vector<float> joined;
    rate = 0.0;
    for (int repeat = 0; repeat < r.repeats; ++repeat)
    {
        for (const auto& path : r.files)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
            if (reader == nullptr)
                return {};
            rate = reader->sampleRate;
            const int n = static_cast<int> (reader->lengthInSamples);
            juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), n);
            reader->read (&buffer, 0, n, 0, true, true);
            for (int i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    sum += buffer.getSample (ch, i);
                joined.push_back (sum / static_cast<float> (buffer.getNumChannels()));
            }
        }
    }

    // Played at a higher rate, as a 16 kHz file in a 48 kHz session: the
    // interpolator's images above the file's own band are taken out again.
    double edgeHz = r.bandLimitHz;
    if (r.playRate > 0.0 && r.playRate != rate)
    {
        edgeHz = edgeHz > 0.0 ? std::min (edgeHz, 0.5 * rate) : 0.5 * rate;
        const double ratio = rate / r.playRate;
        const auto outLength = static_cast<int> (static_cast<double> (joined.size()) / ratio);
        std::vector<float> resampled (static_cast<size_t> (outLength));
        joined.resize (joined.size() + 256, 0.0f);
        juce::WindowedSincInterpolator interpolator;
        interpolator.process (ratio, joined.data(), resampled.data(), outLength);
        joined = std::move (resampled);
        rate = r.playRate;
    }

    juce::AudioBuffer<float> audio (1, static_cast<int> (joined.size()));
    audio.copyFrom (0, 0, joined.data(), static_cast<int> (joined.size()));
    if (edgeHz > 0.0)
        tools::bandLimit (audio, rate, edgeHz);
    return audio;
}

juce::String proposalTitles (const Recommendation& r)
{
    juce::StringArray titles;
    for (const auto& p : r.proposals)
        titles.add (p.title);
    return titles.joinIntoString ("; ");
}
} // namespace

// Learn, Apply at 100 %, render, then Learn again on the rendered file: what the
// user gets from `lirra render --learn`, measured by the product's own analysis.
class LearnAppliedTest : public ToolTest
{
protected:
    std::shared_ptr<const Recommendation> learnFrom (const juce::File& path)
    {
        juce::String error;
        auto input = tools::InputAudio::open (path, error);
        if (input == nullptr)
            return nullptr;
        LirraProcessor processor;
        tools::setHostLayout (processor, input->getNumChannels());
        processor.setRateAndBufferSizeDetails (input->getSampleRate(), 512);
        processor.prepareToPlay (input->getSampleRate(), 512);
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        return tools::learnFromFile (processor, *input, 0.0, context).recommendation;
    }

    struct Outcome
    {
        std::shared_ptr<const Recommendation> before, after;
        std::shared_ptr<const Recommendation> plain;  // rendered with the default settings, without Learn
        std::string applied;
    };

    Outcome learnApplyAndMeasure (const juce::String& name, bool withPlain = false)
    {
        Outcome o;
        o.before = learnFrom (file (name));
        const auto r = run ({ "render", name, "applied.wav", "--learn", "--float" });
        EXPECT_EQ (r.exitCode, 0) << r.err;
        o.applied = r.out;
        o.after = learnFrom (file ("applied.wav"));
        if (withPlain)
        {
            EXPECT_EQ (run ({ "render", name, "plain.wav", "--float" }).exitCode, 0);
            o.plain = learnFrom (file ("plain.wav"));
        }
        return o;
    }

    void writeMono (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate)
    {
        writeAudio (file (name), { std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples()) },
                    rate);
    }

    // The sum of the deviations never grows (sumSlackDb: 0.2 dB is what the six
    // ranges read differently when the same voice is measured through the chain
    // again), and no range moves away from the reference by more than
    // rangeSlackDb. A real recording is held to the worse of the recording as it
    // came in and the default settings without Learn: the compressor that runs in
    // both re-weights the frames of a real voice (quiet ones come up), which
    // alone moves its ranges by up to about 1 dB and the sum by up to 0.5 dB.
    static void expectNoWorse (const Outcome& o, float sumSlackDb = 0.2f, float rangeSlackDb = 0.5f)
    {
        ASSERT_TRUE (o.before != nullptr && o.before->ok);
        ASSERT_TRUE (o.after != nullptr && o.after->ok) << o.after->note;
        const bool plain = o.plain != nullptr && o.plain->ok;
        const auto &b = o.before->measurements, &a = o.after->measurements;
        const float sumLimit = std::max (deviationSum (b), plain ? deviationSum (o.plain->measurements) : 0.0f);
        EXPECT_LE (deviationSum (a), sumLimit + sumSlackDb) << o.applied;
        const auto before = balanceOf (b), after = balanceOf (a);
        const auto without = plain ? balanceOf (o.plain->measurements) : before;
        for (size_t i = 0; i < static_cast<size_t> (numRanges); ++i)
            EXPECT_LE (std::abs (after[i]), std::max (std::abs (before[i]), std::abs (without[i])) + rangeSlackDb)
                << rangeNames[i] << " from " << before[i] << " (" << without[i] << " without Learn) to " << after[i]
                << "\n" << o.applied;
    }

    static std::string tableRow (const char* name, const Outcome& o)
    {
        std::string row = std::string ("| ") + name;
        char cell[64];
        std::vector<const Recommendation*> columns { o.before.get(), o.after.get() };
        if (o.plain != nullptr)
            columns.push_back (o.plain.get());
        for (const auto* r : columns)
        {
            if (r == nullptr || ! r->ok)
            {
                row += " | failed";
                continue;
            }
            row += " |";
            for (float v : balanceOf (r->measurements))
            {
                std::snprintf (cell, sizeof (cell), " %+.1f", static_cast<double> (v));
                row += cell;
            }
            std::snprintf (cell, sizeof (cell), " | %.1f | %d", static_cast<double> (deviationSum (r->measurements)),
                           static_cast<int> (r->measurements.sibilantEvents));
            row += cell;
        }
        return row + " | " + (o.before != nullptr ? proposalTitles (*o.before).toStdString() : std::string()) + " |";
    }
};

TEST_F (LearnAppliedTest, ApplyNeverMovesAFixtureAwayFromTheReference)
{
    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.name);
        auto voice = tools::syntheticVoice (fs, seconds, f.style);
        if (f.shape)
            f.shape (voice);
        writeMono ("fixture.wav", voice, fs);
        const auto o = learnApplyAndMeasure ("fixture.wav");
        std::cout << tableRow (f.name, o) << "\n";
        expectNoWorse (o);
        // The default de-esser runs: without sibilants to cut it is proposed relaxed.
        ASSERT_TRUE (o.before != nullptr);
        EXPECT_EQ (o.before->dsRelaxes, o.before->measurements.sibilantEvents <= 3);
    }
}

TEST_F (LearnAppliedTest, ApplyNeverMovesARecordingAwayFromTheReference)
{
    int found = 0;
    std::cout << "| recording | before: 40-90 90-200 200-500 1.2-2.5k 2.5-5k 5-10k | sum | sibilant events"
                 " | after Learn | sum | events | defaults without Learn | sum | events | proposals |\n";
    for (const auto& r : recordings)
    {
        SCOPED_TRACE (r.name);
        double rate = 0.0;
        const auto audio = loadRecording (r, rate);
        if (audio.getNumSamples() == 0)
            continue;
        ++found;
        writeMono ("recording.wav", audio, rate);
        const auto o = learnApplyAndMeasure ("recording.wav", true);
        std::cout << tableRow (r.name, o) << "\n";
        expectNoWorse (o, 0.5f, 1.0f);
    }
    if (found == 0)
        GTEST_SKIP() << "none of the recordings is installed (pocketsphinx-testdata, puredata-doc, sonic-pi-samples)";
}
} // namespace lirra::test
