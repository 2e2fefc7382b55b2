#include "dsp/EqResponse.h"
#include "dsp/EqSection.h"
#include "dsp/FilterDesign.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirra
{
namespace
{
using namespace lirra::test;

constexpr double fs = 48000.0;
constexpr int chunk = 48; // 1 ms, so the reduction can be followed millisecond by millisecond

// The band under test: 2 kHz, Q 2. Off its centre the detector sees a tone
// attenuated by the band-pass while the body reference sees it (nearly) whole,
// so moving a steady tone between two frequencies changes the band's level
// relative to the body by an exact amount.
constexpr double bandHz = 2000.0;
constexpr double bandQ = 2.0;
constexpr double nearHz = 2419.0; // about -2 dB in the band
constexpr double farHz = 4704.0;  // about -12 dB in the band
constexpr double veryFarHz = 311.0; // about -22 dB in the band

double bandDb (double hz)
{
    return magnitudeDb (design::bandPass (fs, bandHz, bandQ), hz, fs)
         - magnitudeDb (design::highPass (fs, 150.0, 0.7071), hz, fs);
}

EqSettings bandSettings (float sens, float range, float attack = 0.0f, float release = 0.0f)
{
    EqSettings s;
    s.d1On = true;
    s.d1Freq = static_cast<float> (bandHz);
    s.d1Q = static_cast<float> (bandQ);
    s.d1Sens = sens;
    s.d1Range = range;
    s.d1Attack = attack;   // 0: the reduction follows its target at once
    s.d1Release = release;
    return s;
}

// A phase-continuous tone whose frequency can change between calls.
struct Tone
{
    double phase = 0.0;
    std::vector<float> next (double hz, int n, float amplitude)
    {
        std::vector<float> out (static_cast<size_t> (n));
        for (auto& v : out)
        {
            v = amplitude * static_cast<float> (std::sin (phase));
            phase = std::fmod (phase + 6.283185307179586 * hz / fs, 6.283185307179586);
        }
        return out;
    }
};

struct Run
{
    std::vector<float> reduction; // the band's reduction at the end of each chunk
    std::vector<float> published; // dynGr1 published for each chunk
    std::vector<float> output;
};

Run process (EqSection& eq, const std::vector<float>& input)
{
    Run result;
    result.output = input;
    std::vector<float> right = input;
    MeterBlock meters;

    for (size_t pos = 0; pos + chunk <= input.size(); pos += chunk)
    {
        eq.process (result.output.data() + pos, right.data() + pos, chunk, &meters);
        result.reduction.push_back (eq.dynamicReduction (0));
        result.published.push_back (MeterBlock::take (meters.dynGr1));
    }
    return result;
}

float maxOf (const std::vector<float>& v, size_t from = 0, size_t to = ~size_t {})
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        m = std::max (m, v[i]);
    return m;
}

// 0.8 x the 4 dB soft knee of the excess over the threshold.
double expectedCut (double excessDb, double range)
{
    const double kneed = excessDb <= -2.0 ? 0.0 : excessDb < 2.0 ? (excessDb + 2.0) * (excessDb + 2.0) / 8.0 : excessDb;
    return std::min (0.8 * kneed, range);
}

TEST (DynamicBand, SteadyToneIsNeverCut)
{
    for (float sens : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (sens);
        EqSection eq;
        eq.prepare (fs);
        eq.setSettings (bandSettings (sens, 12.0f, 5.0f, 120.0f));
        Tone tone;
        const auto run = process (eq, tone.next (nearHz, static_cast<int> (fs * 3.0), 0.3f));

        // Not even at the onset, while the powers are still settling.
        EXPECT_LT (maxOf (run.reduction), 0.01f);
        EXPECT_TRUE (eq.dynamicBand (0).hasUsualLevel());
    }
}

TEST (DynamicBand, SuddenRiseCutsThenUsualLevelCatchesUp)
{
    const double rise = bandDb (nearHz) - bandDb (farHz);
    ASSERT_NEAR (rise, 10.0, 0.3);

    EqSection eq;
    eq.prepare (fs);
    eq.setSettings (bandSettings (0.5f, 6.0f)); // threshold 9 dB
    Tone tone;
    process (eq, tone.next (farHz, static_cast<int> (fs * 4.0), 0.3f)); // learns the usual level

    const auto run = process (eq, tone.next (nearHz, static_cast<int> (fs * 1.5), 0.3f));

    // x starts at rise - 9 = 1 dB: the knee gives 1.125 dB and the cut 0.9 dB, then
    // it shrinks as the usual level follows with its 2.5 s time constant.
    for (double t : { 0.02, 0.1, 0.3, 0.6 })
    {
        const auto ms = static_cast<size_t> (t * 1000.0);
        const double excess = rise * std::exp (-t / 2.5) - 9.0;
        EXPECT_NEAR (run.reduction[ms - 1], expectedCut (excess, 6.0), 0.12) << t;
    }

    EXPECT_NEAR (maxOf (run.reduction, 0, 40), 0.9, 0.15);
    EXPECT_EQ (maxOf (run.reduction, 1000), 0.0f);

    // The published block maxima are the same reductions.
    for (size_t i = 0; i < run.reduction.size(); ++i)
        ASSERT_GE (run.published[i], run.reduction[i]);
    EXPECT_NEAR (maxOf (run.published), maxOf (run.reduction), 0.15);
}

TEST (DynamicBand, RangeLimitsTheCut)
{
    for (float range : { 0.0f, 4.0f, 10.0f })
    {
        SCOPED_TRACE (range);
        EqSection eq;
        eq.prepare (fs);
        eq.setSettings (bandSettings (1.0f, range)); // threshold 3 dB
        Tone tone;
        process (eq, tone.next (veryFarHz, static_cast<int> (fs * 4.0), 0.3f));

        // About 20 dB of rise, 17 dB over the threshold: 13.6 dB of cut wanted.
        const auto input = tone.next (nearHz, static_cast<int> (fs * 0.5), 0.3f);
        const auto run = process (eq, input);
        EXPECT_NEAR (maxOf (run.reduction), range, 0.01);
        EXPECT_NEAR (maxOf (run.published), range, 0.01);

        // The audio is cut by the bell the response function draws for that reduction.
        const auto s = eq.getSettings();
        const double measured = toDb (amplitudeAt (run.output, nearHz, fs, 4800, 19200)
                                      / amplitudeAt (input, nearHz, fs, 4800, 19200));
        EXPECT_NEAR (measured, dynamicBandResponseDb (s, range, 0.0f, nearHz, fs), 0.05);
    }
}

TEST (DynamicBand, ReductionFollowsAttackAndRelease)
{
    EqSection eq;
    eq.prepare (fs);
    eq.setSettings (bandSettings (1.0f, 10.0f, 20.0f, 200.0f));
    Tone tone;
    process (eq, tone.next (veryFarHz, static_cast<int> (fs * 4.0), 0.3f));

    // The wanted cut sits at the 10 dB range for the first half second.
    const auto rising = process (eq, tone.next (nearHz, static_cast<int> (fs * 0.3), 0.3f));
    EXPECT_NEAR (rising.reduction[19], 10.0 * (1.0 - std::exp (-1.0)), 0.5); // one attack time constant
    EXPECT_NEAR (rising.reduction.back(), 10.0, 0.05);

    // Back to the usual balance: once the band power has fallen (30 ms follower) the
    // target is 0 and the cut releases with its 200 ms time constant.
    const auto falling = process (eq, tone.next (veryFarHz, static_cast<int> (fs * 0.5), 0.3f));
    EXPECT_NEAR (falling.reduction[399] / falling.reduction[199], std::exp (-1.0), 0.02);
    EXPECT_GT (falling.reduction[59], 5.0f);
}

TEST (DynamicBand, SwitchingOffFadesTheCutOutOverFifteenMilliseconds)
{
    EqSection eq;
    eq.prepare (fs);
    auto s = bandSettings (1.0f, 10.0f);
    eq.setSettings (s);
    Tone tone;
    process (eq, tone.next (veryFarHz, static_cast<int> (fs * 4.0), 0.3f));
    process (eq, tone.next (nearHz, static_cast<int> (fs * 0.1), 0.3f)); // cutting 10 dB

    s.d1On = false;
    eq.setSettings (s);
    const auto input = tone.next (nearHz, static_cast<int> (fs * 0.1), 0.3f);
    const auto run = process (eq, input);

    // Everything else is flat, so once the 720-sample ramp is down the input passes untouched.
    EXPECT_GT (std::abs (run.output[360] - input[360]), 1e-3f);
    float worst = 0.0f;
    for (size_t i = 720; i < input.size(); ++i)
        worst = std::max (worst, std::abs (run.output[i] - input[i]));
    EXPECT_EQ (worst, 0.0f);
    EXPECT_LT (largestStep (run.output), largestStep (input) * 1.05f);
    EXPECT_EQ (eq.dynamicReduction (0), 0.0f);
}

TEST (DynamicBand, QuietSignalNeitherCutsNorLearns)
{
    EqSection eq;
    eq.prepare (fs);
    eq.setSettings (bandSettings (1.0f, 12.0f));
    Tone tone;
    const float quiet = 0.0003f; // -70 dBFS: the body reference stays below -60 dB

    const auto before = process (eq, tone.next (veryFarHz, static_cast<int> (fs * 1.0), quiet));
    const auto after = process (eq, tone.next (nearHz, static_cast<int> (fs * 0.5), quiet));

    EXPECT_EQ (maxOf (before.reduction), 0.0f);
    EXPECT_EQ (maxOf (after.reduction), 0.0f);
    EXPECT_FALSE (eq.dynamicBand (0).hasUsualLevel());
}

TEST (DynamicBand, BandsOffDoNoDetectionAndForgetWhenTurnedOff)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings off;
    eq.setSettings (off);
    Tone tone;
    const auto input = tone.next (nearHz, static_cast<int> (fs * 0.5), 0.3f);
    const auto idle = process (eq, input);
    EXPECT_FALSE (eq.dynamicBand (0).hasUsualLevel());
    EXPECT_FALSE (eq.dynamicBand (1).hasUsualLevel());
    EXPECT_EQ (maxOf (idle.published), 0.0f);
    EXPECT_EQ (idle.output, input);

    auto s = bandSettings (0.5f, 6.0f);
    s.d2On = true;
    s.d2Freq = 5000.0f;
    eq.setSettings (s);
    process (eq, tone.next (nearHz, static_cast<int> (fs * 0.5), 0.3f));
    EXPECT_TRUE (eq.dynamicBand (0).hasUsualLevel());
    EXPECT_TRUE (eq.dynamicBand (1).hasUsualLevel());

    // Off: the cut fades out over 15 ms, then the band forgets what it learnt.
    s.d1On = false;
    eq.setSettings (s);
    process (eq, tone.next (nearHz, static_cast<int> (fs * 0.05), 0.3f));
    EXPECT_FALSE (eq.dynamicBand (0).hasUsualLevel());
    EXPECT_TRUE (eq.dynamicBand (1).hasUsualLevel());
}
} // namespace
} // namespace lirra
