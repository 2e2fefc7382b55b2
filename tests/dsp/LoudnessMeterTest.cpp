// The output loudness meter: the broadcast test signals against their published
// figures and against ffmpeg's ebur128 filter, a rendered vocal against ffmpeg, and
// the meter's own contract (chunking, channels, rates, reset, gating).

#include "dsp/LoudnessMeter.h"
#include "dsp/LoudnessReference.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/ScratchFolder.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace lirra
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279;
constexpr double fs = 48000.0;

struct Segment
{
    double dbfs, seconds, hz, phase;
};

struct Stereo
{
    std::vector<float> left, right;
};

// Sine segments, both channels the same, each continuing the phase of the last.
// fadeMs > 0 raises the first segment from silence: the true-peak cases start
// mid-cycle, and interpolators ring differently on that step, which is not what
// those cases measure.
Stereo tones (const std::vector<Segment>& segments, double fadeMs = 0.0)
{
    Stereo s;
    double t = 0.0;
    const double fade = fadeMs * 0.001 * fs;
    for (const auto& seg : segments)
    {
        const double a = std::pow (10.0, seg.dbfs / 20.0);
        const auto n = static_cast<long> (std::lround (seg.seconds * fs));
        for (long i = 0; i < n; ++i, t += 1.0)
        {
            const double g = t < fade ? 0.5 - 0.5 * std::cos (pi * t / fade) : 1.0;
            const auto v = static_cast<float> (g * a * std::sin (2.0 * pi * seg.hz * t / fs + seg.phase));
            s.left.push_back (v);
            s.right.push_back (v);
        }
    }
    return s;
}

struct Measured
{
    LoudnessMeter::Readings final;
    std::vector<double> momentary, shortTerm; // after each 100 ms step
};

Measured measure (const std::vector<float>& left, const std::vector<float>* right, double rate = fs, int chunk = 512)
{
    LoudnessMeter meter;
    meter.prepare (rate);
    Measured m;
    for (size_t i = 0; i < left.size(); i += static_cast<size_t> (chunk))
    {
        const int n = static_cast<int> (std::min (left.size() - i, static_cast<size_t> (chunk)));
        if (meter.process (left.data() + i, right != nullptr ? right->data() + i : nullptr, n))
        {
            m.momentary.push_back (meter.readings().momentary);
            m.shortTerm.push_back (meter.readings().shortTerm);
        }
    }
    m.final = meter.readings();
    return m;
}

double db (float linear) { return 20.0 * std::log10 (linear); }

// A sung passage through the strip at its typical vocal setting.
Stereo renderedVocal()
{
    test::VoicePlan plan;
    plan.seconds = 12.0;
    plan.sibilantEvery = 1.7;
    plan.secondHalfDb = -6.0f;
    const auto voice = test::vocalPassage (plan);

    LirraProcessor p;
    p.prepareToPlay (fs, 512);
    const auto set = [&] (const char* id, float v)
    {
        auto* param = p.parameterState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (v));
    };
    for (const char* id : { "inHpfOn", "eqOn", "dsOn", "cpOn" })
        set (id, 1.0f);
    set ("b1Gain", -2.0f);
    set ("eqHighGain", 3.0f);
    set ("cpThresh", -30.0f);
    set ("cpRatio", 3.0f);
    set ("output", 4.0f);

    Stereo out;
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (size_t i = 0; i < voice.size(); i += 512)
    {
        const int n = static_cast<int> (std::min<size_t> (512, voice.size() - i));
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, voice.data() + i, n);
        p.processBlock (buffer, midi);
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
    }
    return out;
}

struct ReferenceCase
{
    std::string name;
    Stereo signal;
    // Published figures; nullopt where the case defines none for that figure.
    std::optional<double> integrated, range, truePeakDb;
};

std::vector<ReferenceCase> referenceCases()
{
    return {
        // Loudness: stereo 1 kHz tones at and around the target.
        { "1 kHz at -23 dBFS, 20 s", tones ({ { -23, 20, 1000, 0 } }), -23.0, std::nullopt, std::nullopt },
        { "1 kHz at -33 dBFS, 20 s", tones ({ { -33, 20, 1000, 0 } }), -33.0, std::nullopt, std::nullopt },
        { "-36 / -23 / -36 dBFS for 10 / 60 / 10 s",
          tones ({ { -36, 10, 1000, 0 }, { -23, 60, 1000, 0 }, { -36, 10, 1000, 0 } }), -23.0, std::nullopt, std::nullopt },
        { "-72 / -36 / -23 / -36 / -72 dBFS for 10 / 10 / 60 / 10 / 10 s",
          tones ({ { -72, 10, 1000, 0 }, { -36, 10, 1000, 0 }, { -23, 60, 1000, 0 }, { -36, 10, 1000, 0 }, { -72, 10, 1000, 0 } }),
          -23.0, std::nullopt, std::nullopt },
        { "-26 / -20 / -26 dBFS for 20 / 20.1 / 20 s",
          tones ({ { -26, 20, 1000, 0 }, { -20, 20.1, 1000, 0 }, { -26, 20, 1000, 0 } }), -23.0, std::nullopt, std::nullopt },
        // Loudness range: two and five tone levels.
        { "range: -20 then -30 dBFS, 20 s each", tones ({ { -20, 20, 1000, 0 }, { -30, 20, 1000, 0 } }),
          std::nullopt, 10.0, std::nullopt },
        { "range: -20 then -15 dBFS, 20 s each", tones ({ { -20, 20, 1000, 0 }, { -15, 20, 1000, 0 } }),
          std::nullopt, 5.0, std::nullopt },
        { "range: -40 then -20 dBFS, 20 s each", tones ({ { -40, 20, 1000, 0 }, { -20, 20, 1000, 0 } }),
          std::nullopt, 20.0, std::nullopt },
        { "range: -50 / -35 / -20 / -35 / -50 dBFS, 20 s each",
          tones ({ { -50, 20, 1000, 0 }, { -35, 20, 1000, 0 }, { -20, 20, 1000, 0 }, { -35, 20, 1000, 0 }, { -50, 20, 1000, 0 } }),
          std::nullopt, 15.0, std::nullopt },
        // True peak: tones whose peaks fall between samples, -6 dBTP, sample peaks lower.
        { "true peak: fs/4 at 45 degrees", tones ({ { -6, 5, fs / 4, pi / 4 } }, 10.0), std::nullopt, std::nullopt, -6.0 },
        { "true peak: fs/6 at 60 degrees", tones ({ { -6, 5, fs / 6, pi / 3 } }, 10.0), std::nullopt, std::nullopt, -6.0 },
        { "true peak: fs/8 at 67.5 degrees", tones ({ { -6, 5, fs / 8, 3 * pi / 8 } }, 10.0), std::nullopt, std::nullopt, -6.0 },
        { "true peak: 0 dBTP at fs/4, 45 degrees", tones ({ { 0, 5, fs / 4, pi / 4 } }, 10.0), std::nullopt, std::nullopt, 0.0 },
        { "rendered vocal", renderedVocal(), std::nullopt, std::nullopt, std::nullopt },
    };
}

double largest (const std::vector<double>& v)
{
    double m = -HUGE_VAL;
    for (double x : v)
        m = std::max (m, x);
    return m;
}
} // namespace

TEST (LoudnessMeter, MatchesPublishedFiguresAndTheReferenceMeter)
{
    const bool reference = test::referenceMeterAvailable();
    if (! reference)
        std::cout << "[ SKIPPED  ] comparison with ffmpeg's ebur128 filter: ffmpeg is not installed\n";

    test::ScratchFolder folder;
    for (const auto& c : referenceCases())
    {
        SCOPED_TRACE (c.name);
        const auto ours = measure (c.signal.left, &c.signal.right);
        const auto& v = ours.final;

        if (c.integrated)
        {
            EXPECT_NEAR (v.integrated, *c.integrated, 0.1);
            EXPECT_NEAR (v.maxShortTerm, largest (ours.shortTerm), 1e-9);
        }
        if (c.range)
            EXPECT_NEAR (v.range, *c.range, 1.0);
        if (c.truePeakDb)
        {
            EXPECT_LE (db (v.truePeak), *c.truePeakDb + 0.2);
            EXPECT_GE (db (v.truePeak), *c.truePeakDb - 0.4);
        }

        if (! reference)
            continue;

        const auto file = folder.child ("case.wav");
        test::writeFloatWav (file, c.signal.left, c.signal.right, fs);
        const auto ref = test::referenceLoudness (file);
        ASSERT_TRUE (ref.has_value()) << "ffmpeg did not measure the file";

        EXPECT_NEAR (v.integrated, ref->integrated, 0.1);
        EXPECT_NEAR (v.range, ref->range, 0.1);
        EXPECT_NEAR (db (v.truePeak), ref->truePeakDb, 0.3);

        // Every 100 ms step: the same windows become full at the same steps, and the
        // readings agree from then on.
        ASSERT_EQ (ours.shortTerm.size(), ref->shortTerm.size());
        int compared = 0;
        for (size_t i = 0; i < ours.shortTerm.size(); ++i)
        {
            ASSERT_EQ (std::isinf (ours.shortTerm[i]), std::isinf (ref->shortTerm[i])) << "step " << i;
            ASSERT_EQ (std::isinf (ours.momentary[i]), std::isinf (ref->momentary[i])) << "step " << i;
            if (! std::isinf (ref->shortTerm[i]) && ref->shortTerm[i] > -70.0)
            {
                ASSERT_NEAR (ours.shortTerm[i], ref->shortTerm[i], 0.1) << "step " << i;
                ++compared;
            }
        }
        EXPECT_GT (compared, 10);
        std::printf ("  %-62s I %7.2f / %7.2f  LRA %5.2f / %5.2f  TP %6.2f / %6.2f  maxS %7.2f / %7.2f\n",
                     c.name.c_str(), v.integrated, ref->integrated, v.range, ref->range, db (v.truePeak),
                     ref->truePeakDb, v.maxShortTerm, largest (ref->shortTerm));
        EXPECT_NEAR (v.maxShortTerm, largest (ref->shortTerm), 0.1);
        EXPECT_NEAR (v.maxMomentary, largest (ref->momentary), 0.1);
    }
}

TEST (LoudnessMeter, ChunkSizeDoesNotChangeTheFigures)
{
    const auto s = tones ({ { -30, 4, 440, 0 }, { -18, 5, 3000, 0 }, { -40, 2, 90, 0 } }, 5.0);
    const auto whole = measure (s.left, &s.right, fs, 512).final;
    for (int chunk : { 1, 37, 4800, 10000 })
    {
        SCOPED_TRACE (chunk);
        const auto v = measure (s.left, &s.right, fs, chunk).final;
        EXPECT_NEAR (v.integrated, whole.integrated, 1e-9);
        EXPECT_NEAR (v.range, whole.range, 1e-9);
        EXPECT_NEAR (v.maxMomentary, whole.maxMomentary, 1e-9);
        EXPECT_NEAR (v.maxShortTerm, whole.maxShortTerm, 1e-9);
        EXPECT_EQ (v.truePeak, whole.truePeak);
    }
}

TEST (LoudnessMeter, SampleRatesAndChannels)
{
    // The weighting is designed per rate: a 1 kHz tone reads the same at every rate,
    // and one channel reads 3 dB below the same signal on two.
    struct Case { double rate; bool stereo; double expected; };
    for (const auto& c : { Case { 44100.0, true, -20.0 }, Case { 48000.0, true, -20.0 }, Case { 96000.0, true, -20.0 },
                           Case { 48000.0, false, -23.01 } })
    {
        SCOPED_TRACE (std::to_string (c.rate) + (c.stereo ? " stereo" : " mono"));
        std::vector<float> x (static_cast<size_t> (c.rate * 6.0));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float> (0.1 * std::sin (2.0 * pi * 997.0 * static_cast<double> (i) / c.rate));
        const auto v = measure (x, c.stereo ? &x : nullptr, c.rate).final;
        EXPECT_NEAR (v.integrated, c.expected, 0.05);
        EXPECT_NEAR (v.shortTerm, c.expected, 0.05);
        EXPECT_NEAR (v.momentary, c.expected, 0.05);
        EXPECT_NEAR (db (v.truePeak), -20.0, 0.05);
    }
}

TEST (LoudnessMeter, GatingResetAndEmptyReadings)
{
    LoudnessMeter meter;
    meter.prepare (fs);

    // Nothing measured, or silence only: no loudness, no range.
    EXPECT_TRUE (std::isinf (meter.readings().integrated));
    std::vector<float> silence (48000 * 5, 0.0f);
    meter.process (silence.data(), silence.data(), static_cast<int> (silence.size()));
    EXPECT_TRUE (std::isinf (meter.readings().integrated));
    EXPECT_TRUE (std::isinf (meter.readings().shortTerm));
    EXPECT_EQ (meter.readings().range, 0.0);

    // Silence around a tone is gated out: the integrated figure is the tone's, less
    // a little for the blocks that straddle its end (ungated it would be -24.3).
    const auto tone = tones ({ { -20, 6, 997, 0 } });
    meter.process (tone.left.data(), tone.right.data(), static_cast<int> (tone.left.size()));
    meter.process (silence.data(), silence.data(), static_cast<int> (silence.size()));
    EXPECT_NEAR (meter.readings().integrated, -20.0, 0.3);
    EXPECT_LT (meter.readings().momentary, -70.0); // the window is silent again
    EXPECT_NEAR (meter.readings().maxMomentary, -20.0, 0.05);

    // Reset forgets everything, including the window's history.
    meter.reset();
    const auto quiet = tones ({ { -40, 1, 997, 0 } });
    meter.process (quiet.left.data(), quiet.right.data(), static_cast<int> (quiet.left.size()));
    EXPECT_NEAR (meter.readings().integrated, -40.0, 0.05);
    EXPECT_NEAR (meter.readings().maxMomentary, -40.0, 0.05);
    EXPECT_TRUE (std::isinf (meter.readings().shortTerm));
    EXPECT_NEAR (db (meter.readings().truePeak), -40.0, 0.05);
}
} // namespace lirra

namespace lirra
{
namespace
{
bool measuredFor (LoudnessReadings& r, double seconds)
{
    return test::waitFor ([&] { return r.measuredSeconds.load() >= seconds - 1e-6 && ! r.resetRequested.load(); }, 10000);
}

// Plays a stereo tone through a processor at its default setting in host blocks, a
// second at a time, each time waiting until the meter's worker has taken it: played
// faster than a starved worker drains, the queue would drop frames (as it should).
bool playTone (LirraProcessor& p, LoudnessReadings& r, double rate, double seconds, float amplitude)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto total = static_cast<int> (seconds * rate);
    const auto second = static_cast<int> (rate) / 512 * 512;
    for (int done = 0; done < total;)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto v = amplitude * static_cast<float> (std::sin (2.0 * pi * 997.0 * (done + i) / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        p.processBlock (buffer, midi);
        done += 512;
        if (done % second == 0 && ! measuredFor (r, done / rate))
            return false;
    }
    return true;
}
} // namespace

TEST (LoudnessWorker, PublishesTheOutputsFiguresRestartsOnRequestAndOnPrepare)
{
    LirraProcessor p;
    auto& r = p.engine().loudness();
    for (const double rate : { 48000.0, 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        p.prepareToPlay (rate, 512);
        const double seconds = std::ceil (4.0 * rate / 512.0) * 512.0 / rate; // whole blocks, about 4 s
        ASSERT_TRUE (playTone (p, r, rate, 4.0, 0.1f)) << "the meter's worker fell behind for 10 s";
        ASSERT_TRUE (measuredFor (r, seconds)) << "measured " << r.measuredSeconds.load() << " s";
        EXPECT_NEAR (r.integrated.load(), -20.0f, 0.05f);
        EXPECT_NEAR (r.shortTerm.load(), -20.0f, 0.05f);
        EXPECT_NEAR (r.maxMomentary.load(), -20.0f, 0.05f);
        EXPECT_NEAR (20.0f * std::log10 (r.truePeak.load()), -20.0f, 0.05f);
        EXPECT_NEAR (20.0f * std::log10 (MeterBlock::take (r.recentTruePeak)), -20.0f, 0.05f);
    }

    // A reset forgets the louder past: 1 s of a quieter tone is all that counts.
    r.resetRequested = true;
    ASSERT_TRUE (test::waitFor ([&] { return ! r.resetRequested.load(); }, 10000));
    ASSERT_TRUE (playTone (p, r, 96000.0, 1.0, 0.01f));
    ASSERT_TRUE (measuredFor (r, 1.0));
    EXPECT_NEAR (r.integrated.load(), -40.0f, 0.05f);
    EXPECT_NEAR (20.0f * std::log10 (r.truePeak.load()), -40.0f, 0.05f);
    EXPECT_TRUE (std::isinf (r.shortTerm.load()));
}
} // namespace lirra
