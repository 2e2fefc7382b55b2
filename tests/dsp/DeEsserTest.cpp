#include "dsp/DeEsser.h"
#include "dsp/DeEsserModel.h"
#include "dsp/DeEsserSignals.h"
#include "support/AnalysisSignals.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lirra
{
namespace
{
using namespace test::deess;

constexpr int warmUp = 6 * 48000;     // the baseline starts from the first sample's level and settles over seconds
constexpr int burstLength = 14400;    // 300 ms of sibilance
constexpr int burstStart = warmUp;
constexpr int burstEnd = warmUp + burstLength;
constexpr int total = burstEnd + 24000;
constexpr float heldCut = 2.0f;       // a range every mode's cut reaches and holds through the burst

struct Run
{
    std::vector<float> left, right, bandLeft, bandRight;
    std::vector<float> chunkReduction, chunkLevel, chunkThreshold; // meters after each chunk
    int chunk = 0;

    float maxReduction (int from, int to) const
    {
        float r = 0.0f;
        for (int c = from / chunk; c < std::min (to / chunk, static_cast<int> (chunkReduction.size())); ++c)
            r = std::max (r, chunkReduction[static_cast<size_t> (c)]);
        return r;
    }

    float minReduction (int from, int to) const
    {
        float r = 1.0e9f;
        for (int c = from / chunk; c < std::min (to / chunk, static_cast<int> (chunkReduction.size())); ++c)
            r = std::min (r, chunkReduction[static_cast<size_t> (c)]);
        return r;
    }
};

// Runs a prepared de-esser over a whole signal in chunks, publishing after every chunk.
Run runThrough (DeEsser& ds, const std::vector<float>& inL, const std::vector<float>& inR, int chunk = 256,
                const std::function<void (int, DeEsser&)>& beforeChunk = {})
{
    Run out;
    out.chunk = chunk;
    out.left = inL;
    out.right = inR;
    out.bandLeft.assign (inL.size(), 0.0f);
    out.bandRight.assign (inL.size(), 0.0f);
    MeterBlock meters;

    for (int i = 0; i < static_cast<int> (inL.size()); i += chunk)
    {
        const int n = std::min (chunk, static_cast<int> (inL.size()) - i);
        if (beforeChunk)
            beforeChunk (i, ds);
        ds.process (out.left.data() + i, out.right.data() + i, n, &meters,
                    out.bandLeft.data() + i, out.bandRight.data() + i);
        out.chunkReduction.push_back (MeterBlock::take (meters.deEssReduction));
        out.chunkLevel.push_back (meters.deEssLevel.load());
        out.chunkThreshold.push_back (meters.deEssThreshold.load());
    }
    return out;
}

Run runThrough (const DeEsserSettings& s, const std::vector<float>& in, int chunk = 256)
{
    DeEsser ds;
    ds.prepare (fs);
    ds.setSettings (s);
    return runThrough (ds, in, in, chunk);
}

DeEsserSettings settingsFor (int mode, float sens, float range, float mix = 1.0f)
{
    DeEsserSettings s;
    s.dsMode = mode;
    s.dsFreq = 7000.0f;
    s.dsSens = sens;
    s.dsRange = range;
    s.dsMix = mix;
    return s;
}

// A sustained vowel (RMS about -11.6 dB) with a loud sibilant burst in it.
std::vector<float> sungSibilant (float sibilanceRms = 0.5f)
{
    return withBurst (vowel (total, 0.3f), sibilance (total, sibilanceRms), burstStart, burstEnd);
}

// Output over input of one component, in dB, over [from, to).
double gainAt (const std::vector<float>& out, const std::vector<float>& in, double hz, int from, int to)
{
    return test::toDb (test::amplitudeAt (out, hz, fs, from, to) / test::amplitudeAt (in, hz, fs, from, to));
}
} // namespace

// The baseline starts at the detector's level and follows it, so a signal whose
// spectrum does not change is never taken for sibilance, at any sensitivity.
TEST (DeEsser, SteadySignalsAreNotCut)
{
    const int n = 4 * 48000;
    const std::vector<std::vector<float>> signals {
        test::sine (7000.0, fs, n, 0.5f),
        vowel (n, 0.3f),
        test::whiteNoise (n, 0.5f, 3),
        withBurst (vowel (n, 0.3f), sibilance (n, 0.1f), 0, n),
    };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (size_t k = 0; k < signals.size(); ++k)
        {
            const auto run = runThrough (settingsFor (mode, 1.0f, 24.0f), signals[k]);
            EXPECT_LT (run.maxReduction (0, n), 0.01f) << "mode " << mode << " signal " << k;
        }
    }
}

// The detector's formulas and the mode table, checked sample by sample against the
// plain model (DeEsserModel.h) on material that takes every weight through its
// range: a loud burst over a vowel, a faint one over a low tone, and a sung passage
// with sibilants between its syllables.
TEST (DeEsser, FollowsTheDetectorFormulasSampleBySample)
{
    test::VoicePlan plan;
    plan.seconds = 6.0;
    plan.sibilantEvery = 0.7;
    plan.sibilantDb = -20.0f;
    const struct
    {
        const char* name;
        std::vector<float> signal;
        float freq;
    } material[] = {
        { "loud burst", sungSibilant (0.5f), 7000.0f },
        // A low hum that the body band half holds, under faint sibilance: both weights
        // sit inside their ramps while it cuts.
        { "faint burst over a low tone", withBurst (test::sine (300.0, fs, total, 0.4f), sibilance (total, 0.02f),
                                                  burstStart, burstEnd), 7000.0f },
        { "sung passage", test::vocalPassage (plan), 6500.0f },
    };
    struct Setting { float sens, range, attack, release, mix; };
    const Setting settings[] = { { 1.0f, 12.0f, 0.5f, 60.0f, 1.0f }, { 0.85f, 4.0f, 2.0f, 150.0f, 0.6f } };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto& m : material)
        {
            for (const auto& set : settings)
            {
                auto s = settingsFor (mode, set.sens, set.range, set.mix);
                s.dsFreq = m.freq;
                s.dsAttack = set.attack;
                s.dsRelease = set.release;
                const auto run = runThrough (s, m.signal);

                test::DeEsserModel model (fs, s);
                auto left = m.signal, right = m.signal;
                float worstMeter = 0.0f, worstSample = 0.0f, largest = 0.0f;
                for (size_t c = 0; c < run.chunkReduction.size(); ++c)
                {
                    const size_t at = c * static_cast<size_t> (run.chunk);
                    const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (run.chunk), left.size() - at));
                    const float meter = model.process (left.data() + at, right.data() + at, n);
                    worstMeter = std::max (worstMeter, std::abs (meter - run.chunkReduction[c]));
                    largest = std::max (largest, meter);
                }
                for (size_t i = 0; i < left.size(); ++i)
                    worstSample = std::max (worstSample, std::abs (left[i] - run.left[i]));

                const auto where = "mode " + std::to_string (mode) + ", " + m.name + ", sensitivity "
                                 + std::to_string (set.sens);
                EXPECT_GT (largest, 0.01f) << where;  // the case really cuts
                EXPECT_LT (worstMeter, 1.0e-3f) << where;
                EXPECT_LT (worstSample, 1.0e-5f) << where;
            }
        }
    }
}

// Once the baseline has settled on a steady signal the adaptive threshold sits
// exactly the sensitivity's offset above the level: 22 dB at 0 %, 6 dB at 100 %.
TEST (DeEsser, ThresholdSitsTheSensitivityOffsetAboveASettledLevel)
{
    const auto in = vowel (10 * 48000, 0.3f);
    for (float sens : { 0.0f, 0.5f, 1.0f })
    {
        const auto run = runThrough (settingsFor (1, sens, 6.0f), in);
        const float offset = run.chunkThreshold.back() - run.chunkLevel.back();
        EXPECT_NEAR (offset, 22.0f - 16.0f * sens, 0.1f) << "sensitivity " << sens;
    }
}

// A sibilant burst over a sustained vowel is cut; more sensitivity cuts more,
// and the range caps the cut.
TEST (DeEsser, BurstCutGrowsWithSensitivityAndIsCappedByRange)
{
    const auto in = sungSibilant();

    for (int mode = 0; mode < 3; ++mode)
    {
        float previous = -1.0f;
        for (float sens : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            const auto run = runThrough (settingsFor (mode, sens, 24.0f), in);
            const float cut = run.maxReduction (burstStart, burstEnd);
            EXPECT_LT (run.maxReduction (0, burstStart), 0.01f);
            EXPECT_GT (cut, previous + 0.2f) << "mode " << mode << " sensitivity " << sens;
            previous = cut;
        }
        EXPECT_GT (previous, 4.5f) << "mode " << mode;

        for (float range : { 1.0f, 2.0f, 4.0f })
        {
            const auto run = runThrough (settingsFor (mode, 1.0f, range), in);
            const float cut = run.maxReduction (burstStart, burstEnd);
            EXPECT_LE (cut, range + 1e-4f) << "mode " << mode << " range " << range;
            EXPECT_GT (cut, range - 0.01f) << "mode " << mode << " range " << range;
        }
    }
}

// While the cut is held at the range, the section is a fixed filter: every
// component of the vowel and of the sibilance passes as the editor's response
// predicts, and the vowel's lower harmonics are untouched.
TEST (DeEsser, SplitBandMatchesTheResponseAndSparesTheLowBand)
{
    const auto in = sungSibilant();
    const int from = burstStart + 4800, to = from + 4 * orthogonalWindow; // cut held at the range

    for (int mode = 0; mode < 3; ++mode)
    {
        const auto s = settingsFor (mode, 1.0f, heldCut);
        const auto run = runThrough (s, in);
        ASSERT_NEAR (run.maxReduction (from, to), heldCut, 1e-3f);
        ASSERT_NEAR (run.minReduction (from, to), heldCut, 1e-3f);

        for (int k = 1; k <= vowelHarmonics; ++k)
        {
            const double measured = gainAt (run.left, in, vowelHz (k), from, to);
            EXPECT_NEAR (measured, deEssResponse (heldCut, vowelHz (k), fs, s), 0.02) << "mode " << mode << " harmonic " << k;
            if (vowelHz (k) <= 1000.0)
            {
                EXPECT_NEAR (measured, 0.0, 0.1) << "mode " << mode << " harmonic " << k;
            }
        }

        for (int j = 0; j < sibilanceTones; j += 8)
        {
            const double measured = gainAt (run.left, in, sibilanceHz (j), from, to);
            EXPECT_NEAR (measured, deEssResponse (heldCut, sibilanceHz (j), fs, s), 0.05) << "mode " << mode << " tone " << j;
        }
    }
}

TEST (DeEsser, MixOrRangeZeroPassesTheInputUnchanged)
{
    const auto in = sungSibilant (0.2f);
    struct Case { float range, mix; };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto c : { Case { 0.0f, 1.0f }, Case { 12.0f, 0.0f } })
        {
            const auto run = runThrough (settingsFor (mode, 1.0f, c.range, c.mix), in);
            EXPECT_EQ (run.left, in) << "mode " << mode << " range " << c.range << " mix " << c.mix;
            EXPECT_EQ (run.right, in);
            EXPECT_EQ (run.maxReduction (0, total), 0.0f);
        }
    }
}

// Below -55 dB broadband nothing is cut and the baseline does not learn.
TEST (DeEsser, QuietInputIsNotCutAndFreezesTheBaseline)
{
    const auto quiet = scaled (sungSibilant (0.3f), 0.0005f); // vowel about -66 dB
    for (int mode = 0; mode < 3; ++mode)
    {
        const auto run = runThrough (settingsFor (mode, 1.0f, 24.0f), quiet);
        EXPECT_EQ (run.left, quiet) << "mode " << mode;
        EXPECT_EQ (run.maxReduction (0, total), 0.0f);
    }

    // A loud steady passage teaches the baseline; a quiet burst after it leaves it where it was.
    const int loud = 4 * 48000;
    auto in = vowel (loud + total, 0.3f);
    const auto burst = scaled (sungSibilant (0.3f), 0.0005f);
    std::copy (burst.begin(), burst.end(), in.begin() + loud);
    const auto run = runThrough (settingsFor (1, 1.0f, 24.0f), in);
    // The broadband follower falls 300 ms per 4.3 dB, so it takes about 3 s to pass -55 dB.
    const size_t frozen = (loud + 4 * 48000) / run.chunk;
    for (size_t c = frozen + 1; c < run.chunkThreshold.size(); ++c)
        ASSERT_EQ (run.chunkThreshold[c], run.chunkThreshold[frozen]) << "chunk " << c;
    EXPECT_EQ (run.maxReduction (loud, loud + total), 0.0f);
}

// The band buffers carry the split filter's output before any cut, whatever the cut is.
TEST (DeEsser, BandSignalIsTheUnreducedBand)
{
    const auto inL = sungSibilant();
    const auto inR = withBurst (vowel (total, 0.2f), sibilance (total, 0.4f, 7), burstStart, burstEnd);

    for (int mode = 0; mode < 3; ++mode)
    {
        Biquad reference;
        reference.setCoefficients (deEssBandFilter (mode, fs, 7000.0));

        DeEsser ds;
        ds.prepare (fs);
        ds.setSettings (settingsFor (mode, 1.0f, 24.0f));
        const auto run = runThrough (ds, inL, inR);
        ASSERT_GT (run.maxReduction (burstStart, burstEnd), 3.0f);

        float worst = 0.0f;
        for (size_t i = 0; i < inL.size(); ++i)
        {
            worst = std::max (worst, std::abs (run.bandLeft[i] - reference.process (0, inL[i])));
            worst = std::max (worst, std::abs (run.bandRight[i] - reference.process (1, inR[i])));
        }
        EXPECT_LT (worst, 1e-6f) << "mode " << mode;
    }
}

// A mode change in the middle of a loud sibilant passage fades the cut out over
// 5 ms, swaps the filter, and fades the cut back in over 5 ms. A click would put
// energy far above the 6..8 kHz sibilance; the test measures that energy against
// an abrupt removal of the same cut, which is what an unfaded switch sounds like.
TEST (DeEsser, ModeSwitchDuringSibilanceDoesNotClick)
{
    const auto in = sungSibilant();
    const int switchAt = burstStart + 4800; // cut held at the range
    const int chunk = 16;
    const int fadeSamples = LinearRamp::lengthFor (fs, 5.0);

    // Energy above 16 kHz (16th-order high-pass, the 8 kHz edge of the band
    // leaks about -96 dB), as a peak over a window.
    const auto clickLevel = [] (const std::vector<float>& x, int from, int to)
    {
        Biquad hp[8];
        for (auto& h : hp)
            h.setCoefficients (design::highPass (fs, 16000.0, design::butterworthQ));
        float level = 0.0f;
        for (int i = from - 2400; i < to; ++i)
        {
            float y = x[static_cast<size_t> (i)];
            for (auto& h : hp)
                y = h.process (0, y);
            if (i >= from)
                level = std::max (level, std::abs (y));
        }
        return level;
    };

    struct Switch { int from, to; };
    for (const auto sw : { Switch { 1, 2 }, Switch { 1, 0 }, Switch { 0, 2 }, Switch { 2, 1 } })
    {
        const auto steady = runThrough (settingsFor (sw.from, 1.0f, heldCut), in, chunk);

        DeEsser ds;
        ds.prepare (fs);
        ds.setSettings (settingsFor (sw.from, 1.0f, heldCut));
        const auto switched = runThrough (ds, in, in, chunk, [&] (int i, DeEsser& d)
        {
            if (i == switchAt)
                d.setSettings (settingsFor (sw.to, 1.0f, heldCut));
        });

        // The cut falls linearly to 0 within the fade and comes back.
        const size_t c0 = switchAt / chunk;
        const size_t fadeChunks = static_cast<size_t> (fadeSamples / chunk);
        const float before = switched.chunkReduction[c0 - 1];
        EXPECT_NEAR (before, heldCut, 1e-3f);
        for (size_t c = c0; c < c0 + fadeChunks; ++c)
        {
            const float expected = before * (1.0f - static_cast<float> ((c - c0 + 1) * chunk - chunk) / fadeSamples);
            EXPECT_NEAR (switched.chunkReduction[c], expected, 0.05f) << "chunk " << c - c0;
        }
        // Back in over the next 5 ms, from the cut it had, now releasing.
        for (size_t c = 0; c < fadeChunks; ++c)
        {
            const float ramp = static_cast<float> ((c + 1) * chunk) / fadeSamples;
            const float value = switched.chunkReduction[c0 + fadeChunks + c];
            EXPECT_LE (value, before * ramp + 0.05f) << "chunk " << c;
            EXPECT_GE (value, 0.8f * before * ramp - 0.05f) << "chunk " << c;
        }
        EXPECT_GT (switched.maxReduction (switchAt + fadeSamples + 2 * chunk, switchAt + 3 * fadeSamples), 0.5f * before);

        // No more energy above the band than without a switch; an abrupt switch has far more.
        auto abrupt = steady.left;
        std::copy (in.begin() + switchAt, in.end(), abrupt.begin() + switchAt);
        const int from = switchAt - 480, to = switchAt + 3 * fadeSamples;
        const float quiet = clickLevel (steady.left, from, to);
        const float measured = clickLevel (switched.left, from, to);
        const float click = clickLevel (abrupt, from, to);
        EXPECT_LT (measured, quiet * 1.5f + 1e-4f) << sw.from << " -> " << sw.to;
        EXPECT_GT (click, measured * 5.0f) << sw.from << " -> " << sw.to;
    }
}

TEST (DeEsser, ReductionMeterIsMixWeighted)
{
    const auto in = sungSibilant();
    for (float mix : { 0.25f, 0.5f, 1.0f })
    {
        const auto run = runThrough (settingsFor (1, 1.0f, heldCut, mix), in);
        EXPECT_NEAR (run.maxReduction (burstStart, burstEnd), heldCut * mix, 1e-3f) << "mix " << mix;
    }
}

// The editor's curve: no cut is 0 dB everywhere, a full-mix cut reaches the
// reduction where the band filter passes fully, and mix scales the depth.
TEST (DeEsser, ResponseFollowsTheBandFilter)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        auto s = settingsFor (mode, 0.5f, 6.0f);
        EXPECT_NEAR (deEssResponse (0.0, 7000.0, fs, s), 0.0, 1e-9);
        EXPECT_NEAR (deEssResponse (6.0, 100.0, fs, s), 0.0, 0.01);
        // The high-pass passes fully at Nyquist, the band-passes at their centre.
        EXPECT_NEAR (deEssResponse (6.0, mode == 0 ? 0.5 * fs : 7000.0, fs, s), -6.0, 0.01);

        // Even the deepest cut leaves the body of the voice (up to 1 kHz) within 0.1 dB.
        for (double hz = 100.0; hz <= 1000.0; hz += 100.0)
            EXPECT_GT (deEssResponse (24.0, hz, fs, s), -0.1) << "mode " << mode << " at " << hz << " Hz";

        s.dsMix = 0.0f;
        EXPECT_NEAR (deEssResponse (6.0, 7000.0, fs, s), 0.0, 1e-9);
    }
}

// Each mode's band filter is its analogue prototype through the bilinear transform,
// prewarped at the band frequency: "Soft" a first-order high-pass (3 dB down at the
// corner, 6 dB per octave below), "Natural" and "Focused" band-passes of Q 1.0 and 1.4.
TEST (DeEsser, EachModeHasItsBandFilter)
{
    const double centre = 7000.0;
    const auto warped = [] (double hz) { return std::tan (twoPi * 0.5 * hz / fs); };
    const auto prototypeDb = [&] (int mode, double hz)
    {
        const double w = warped (hz) / warped (centre);
        if (mode == 0)
            return 20.0 * std::log10 (w / std::sqrt (1.0 + w * w));
        const double q = mode == 2 ? 1.4 : 1.0;
        return 20.0 * std::log10 ((w / q) / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + (w / q) * (w / q)));
    };

    for (int mode = 0; mode < 3; ++mode)
        for (const double hz : { 1000.0, 3500.0, 5000.0, 7000.0, 10000.0, 16000.0 })
            EXPECT_NEAR (magnitudeDb (deEssBandFilter (mode, fs, centre), hz, fs), prototypeDb (mode, hz), 1.0e-6)
                << "mode " << mode << " at " << hz << " Hz";
}

// The band frequency is kept at 100 Hz or more, and designs stop at 0.49 fs.
TEST (DeEsser, BandFrequencyIsLimited)
{
    const auto in = withBurst (vowel (9600, 0.3f), sibilance (9600, 0.3f), 0, 9600);
    struct Case { float setHz; double usedHz; };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto c : { Case { 50.0f, 100.0 }, Case { 30000.0f, 0.49 * fs } })
        {
            DeEsserSettings s;
            s.dsMode = mode;
            s.dsFreq = c.setHz;
            DeEsser ds;
            ds.prepare (fs);
            ds.setSettings (s);
            std::vector<float> left (in), right (in), bandL (in.size()), bandR (in.size());
            MeterBlock meters;
            for (size_t i = 0; i < in.size(); i += 480)
                ds.process (left.data() + i, right.data() + i, 480, &meters, bandL.data() + i, bandR.data() + i);

            Biquad reference;
            reference.setCoefficients (deEssBandFilter (mode, fs, c.usedHz));
            std::vector<float> expected (in.size());
            for (size_t i = 0; i < in.size(); ++i)
                expected[i] = reference.process (0, in[i]);
            EXPECT_EQ (bandL, expected) << "mode " << mode << " at " << c.setHz << " Hz";
        }
    }
}
} // namespace lirra
