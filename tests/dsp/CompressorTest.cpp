#include "dsp/Compressor.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lirra
{
namespace
{
using namespace lirra::test;

constexpr double fs48 = 48000.0;

CompressorSettings plainSettings()
{
    CompressorSettings s;
    s.cpMode = 0;
    s.cpThresh = -30.0f;
    s.cpRatio = 4.0f;
    s.cpAttack = 5.0f;
    s.cpRelease = 100.0f;
    s.cpKnee = 0.0f;
    s.cpMakeup = 0.0f;
    s.cpAuto = false;
    s.cpScHpf = 20.0f;
    s.cpMix = 1.0f;
    return s;
}

// Runs the section over [from, to) in blocks of `block` samples.
void run (Compressor& c, std::vector<float>& l, std::vector<float>& r, int from = 0, int to = -1,
          int block = 512, MeterBlock* meters = nullptr)
{
    if (to < 0)
        to = static_cast<int> (l.size());

    for (int i = from; i < to; i += block)
        c.process (l.data() + i, r.data() + i, std::min (block, to - i), meters);
}

// Gain (dB) of the fundamental from input to output over [from, to).
double gainDbAt (const std::vector<float>& in, const std::vector<float>& out, double hz, double fs, int from, int to)
{
    return toDb (amplitudeAt (out, hz, fs, from, to) / amplitudeAt (in, hz, fs, from, to));
}

struct ModeCase
{
    int mode;
    float peakWeight;
};

class CompressorModes : public ::testing::TestWithParam<ModeCase>
{
};

// A steady 1 kHz sine: RMS level is the peak level - 3.01 dB, so the detector sits at
// u * peak + (1 - u) * RMS, and the reduction at the hard-knee line above it.
TEST_P (CompressorModes, SteadySineSettlesAtDetectorPrediction)
{
    const auto mc = GetParam();

    for (float amplitude : { 0.5f, 0.1f })
    {
        Compressor c;
        c.prepare (fs48);
        auto s = plainSettings();
        s.cpMode = mc.mode;
        c.setSettings (s);

        const int n = 96000;
        const auto in = sine (1000.0, fs48, n, amplitude);
        auto l = in, r = in;
        run (c, l, r);

        const double peakDb = toDb (amplitude);
        const double rmsDb = peakDb - 3.0103;
        const double detector = mc.peakWeight * peakDb + (1.0 - mc.peakWeight) * rmsDb;
        const double predicted = (detector - s.cpThresh) * (1.0 - 1.0 / s.cpRatio);

        const double measured = -gainDbAt (in, l, 1000.0, fs48, n - 24000, n);
        EXPECT_NEAR (measured, predicted, 0.3) << "mode " << mc.mode << " amplitude " << amplitude;
        EXPECT_NEAR (c.getGainReduction(), predicted, 0.3);
        EXPECT_EQ (l, r);
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, CompressorModes,
                          ::testing::Values (ModeCase { 0, 0.10f }, ModeCase { 1, 0.30f }, ModeCase { 2, 0.55f },
                                             ModeCase { 7, 0.10f })); // unknown modes behave as "Intimate"

struct TimingCase
{
    int mode;
    float peakWeight;
    double rmsMs, attackFactor;
};

class CompressorTiming : public ::testing::TestWithParam<TimingCase>
{
};

// A 3 kHz tone from silence: the peak envelope jumps to the amplitude at the first
// peak, while the mean square fills with the mode's RMS time, so the detector level
// follows u * peak + (1 - u) * 10 log10 (A^2 / 2 * (1 - exp (-t / T))).
TEST_P (CompressorTiming, DetectorFillsWithTheModesRmsTime)
{
    const auto tc = GetParam();
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpMode = tc.mode;
    s.cpThresh = 0.0f;
    c.setSettings (s);

    const float amplitude = 0.5f;
    const int block = 16;
    const auto in = sine (3000.0, fs48, 48000, amplitude);
    auto l = in, r = in;
    for (int end = block; end <= static_cast<int> (in.size()); end += block)
    {
        c.process (l.data() + end - block, r.data() + end - block, block, nullptr);
        const double t = end / fs48 * 1000.0;
        if (t < 0.5 * tc.rmsMs || t > 3.0 * tc.rmsMs)
            continue;

        const double meanSquare = amplitude * amplitude * 0.5 * (1.0 - std::exp (-t / tc.rmsMs));
        const double expected = tc.peakWeight * toDb (amplitude) + (1.0 - tc.peakWeight) * 10.0 * std::log10 (meanSquare);
        ASSERT_NEAR (c.getDetectorLevel(), expected, 0.05) << "mode " << tc.mode << " at " << t << " ms";
    }
}

// Once the detector has settled, the reduction closes on its target exponentially
// with the attack time: the set attack times the mode's attack factor.
TEST_P (CompressorTiming, ReductionRisesWithTheModesAttackTime)
{
    const auto tc = GetParam();
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpMode = tc.mode;
    s.cpThresh = -40.0f;
    s.cpAttack = 100.0f;
    c.setSettings (s);

    const int block = 48;
    const auto in = sine (3000.0, fs48, 3 * 48000, 0.5f);
    auto l = in, r = in;
    std::vector<double> reduction;
    for (int start = 0; start < static_cast<int> (in.size()); start += block)
    {
        c.process (l.data() + start, r.data() + start, block, nullptr);
        reduction.push_back (c.getGainReduction());
    }

    // From ten RMS times in, when the detector has settled, over one expected attack
    // time (the values are 1 ms apart).
    const double expectedMs = tc.attackFactor * s.cpAttack;
    const auto from = static_cast<size_t> (10.0 * tc.rmsMs), to = from + static_cast<size_t> (expectedMs);
    const double target = reduction.back();
    const double early = target - reduction[from - 1], late = target - reduction[to - 1];
    ASSERT_GT (late, 0.1);
    const double attackMs = static_cast<double> (to - from) / std::log (early / late);
    EXPECT_NEAR (attackMs, expectedMs, 0.01 * expectedMs) << "mode " << tc.mode;
}

std::string timingCaseName (const ::testing::TestParamInfo<TimingCase>& info)
{
    static const char* const names[] = { "Intimate", "Balanced", "Forward" };
    return names[info.param.mode];
}

INSTANTIATE_TEST_SUITE_P (Modes, CompressorTiming,
                          ::testing::Values (TimingCase { 0, 0.10f, 40.0, 1.3 }, TimingCase { 1, 0.30f, 20.0, 1.0 },
                                             TimingCase { 2, 0.55f, 8.0, 0.8 }),
                          timingCaseName);

struct TransparentCase
{
    const char* name;
    CompressorSettings settings;
};

// Configurations that must hand back the input sample for sample.
TEST (Compressor, TransparentConfigurationsPassInputExactly)
{
    auto heavy = plainSettings();
    heavy.cpThresh = -60.0f;
    heavy.cpRatio = 10.0f;
    heavy.cpMakeup = 18.0f;
    heavy.cpAuto = true;
    heavy.cpMix = 0.0f;

    auto unity = plainSettings();
    unity.cpThresh = -60.0f;
    unity.cpRatio = 1.0f;
    unity.cpKnee = 18.0f;

    for (const auto& tc : { TransparentCase { "mix 0", heavy }, TransparentCase { "ratio 1", unity } })
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            Compressor c;
            c.prepare (fs48);
            auto s = tc.settings;
            s.cpMode = mode;
            c.setSettings (s);

            const auto inL = whiteNoise (48000, 0.9f, 3);
            const auto inR = whiteNoise (48000, 0.5f, 4);
            auto l = inL, r = inR;
            run (c, l, r, 0, -1, 173);

            EXPECT_EQ (l, inL) << tc.name << " mode " << mode;
            EXPECT_EQ (r, inR) << tc.name << " mode " << mode;
        }
    }
}

// Both channels always get one common gain: a sine on one channel, a tiny DC probe on
// the other (invisible to the high-passed sidechain) shows the gain the quiet side gets.
TEST (Compressor, OneSidedSignalReducesBothChannelsEqually)
{
    const int n = 48000;
    const float probe = 1.0e-3f;
    const auto loud = sine (1000.0, fs48, n, 0.5f);
    const std::vector<float> quiet (static_cast<size_t> (n), probe);
    double reductionBySide[2] {};

    for (int side = 0; side < 2; ++side)
    {
        Compressor c;
        c.prepare (fs48);
        c.setSettings (plainSettings());

        auto l = side == 0 ? loud : quiet;
        auto r = side == 0 ? quiet : loud;
        run (c, l, r);

        const auto& loudOut = side == 0 ? l : r;
        const auto& quietOut = side == 0 ? r : l;
        float worst = 0.0f;

        for (int i = n / 2; i < n; ++i)
        {
            const auto k = static_cast<size_t> (i);
            if (std::abs (loud[k]) > 0.1f)
                worst = std::max (worst, std::abs (loudOut[k] / loud[k] - quietOut[k] / probe));
        }

        EXPECT_LT (worst, 1.0e-4f) << "side " << side;
        reductionBySide[side] = -toDb (quietOut.back() / probe);
        EXPECT_GT (reductionBySide[side], 6.0);
    }

    EXPECT_NEAR (reductionBySide[0], reductionBySide[1], 1.0e-4);
}

// Auto makeup follows the average reduction only while the sidechain RMS is above
// -50 dB; pauses leave it where it was.
TEST (Compressor, AutoMakeupHoldsBelowMinus50DbRms)
{
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpAuto = true;
    c.setSettings (s);

    const int loudLength = 6 * 48000, quietLength = 6 * 48000;
    const float quietAmplitude = std::sqrt (2.0f) * 1.0e-3f; // -60 dB RMS
    auto l = sine (1000.0, fs48, loudLength + quietLength, 0.5f);
    for (int i = loudLength; i < loudLength + quietLength; ++i)
        l[static_cast<size_t> (i)] *= quietAmplitude / 0.5f;
    const auto in = l;
    auto r = l;

    run (c, l, r, 0, loudLength);
    const float reached = c.getAutoAverage();
    ASSERT_GT (reached, 3.0f);

    // Let the detector fall below the gate, then nothing may move the average.
    const int settled = loudLength + 48000;
    run (c, l, r, loudLength, settled);
    const float held = c.getAutoAverage();
    EXPECT_NEAR (held, reached, 0.5f);
    run (c, l, r, settled, loudLength + quietLength);
    EXPECT_EQ (c.getAutoAverage(), held);

    // The applied makeup has glided onto 0.8 x the held average and stays there.
    const int end = loudLength + quietLength;
    EXPECT_NEAR (c.getAutoMakeup(), 0.8f * held, 1.0e-3f);
    EXPECT_NEAR (gainDbAt (in, l, 1000.0, fs48, end - 48000, end), 0.8 * held, 0.01);

    // At -40 dB RMS (above the gate, below the threshold) the average decays towards 0.
    auto l2 = sine (1000.0, fs48, 3 * 48000, std::sqrt (2.0f) * 1.0e-2f);
    auto r2 = l2;
    run (c, l2, r2);
    EXPECT_LT (c.getAutoAverage(), 0.6f * held);
}

// Switching auto makeup off glides it back to 0 over 0.5 s; switching it on again
// restarts from the average reached before.
TEST (Compressor, AutoMakeupOffGlidesToZeroAndResumes)
{
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpAuto = true;
    c.setSettings (s);

    auto l = sine (1000.0, fs48, 5 * 48000, 0.5f);
    auto r = l;
    run (c, l, r);
    const float average = c.getAutoAverage();
    const float before = c.getAutoMakeup();
    ASSERT_GT (before, 2.0f);

    s.cpAuto = false;
    c.setSettings (s);
    auto l2 = sine (1000.0, fs48, 24000, 0.5f);
    auto r2 = l2;
    run (c, l2, r2);
    EXPECT_NEAR (c.getAutoMakeup(), before * std::exp (-1.0f), 0.05f * before);
    EXPECT_EQ (c.getAutoAverage(), average);

    auto l3 = sine (1000.0, fs48, 3 * 48000, 0.5f);
    auto r3 = l3;
    run (c, l3, r3);
    EXPECT_LT (c.getAutoMakeup(), 0.2f * before);

    s.cpAuto = true;
    c.setSettings (s);
    c.process (l3.data(), r3.data(), 512, nullptr);
    EXPECT_NEAR (c.getAutoAverage(), average, 0.05f);
}

// Sidechain level of a sine at `hz`, read through the static curve: with a hard knee at
// -60 dB and ratio 10, the reduction is 0.9 x (detector level + 60).
double detectorDbFor (double fs, float scHpf, double hz, bool preparedAt48kFirst)
{
    Compressor c;
    auto s = plainSettings();
    s.cpThresh = -60.0f;
    s.cpRatio = 10.0f;
    s.cpScHpf = scHpf;
    c.setSettings (s);

    if (preparedAt48kFirst)
    {
        c.prepare (fs48);
        auto warm = sine (hz, fs48, 4800, 0.5f);
        auto warmR = warm;
        run (c, warm, warmR);
    }

    c.prepare (fs);
    const int n = static_cast<int> (fs); // 1 s
    const auto in = sine (hz, fs, n, 0.5f);
    auto l = in, r = in;
    run (c, l, r);
    return -gainDbAt (in, l, hz, fs, n / 2, n) / 0.9 - 60.0;
}

// After a new prepare the sidechain high-pass is redesigned for the new rate: a sine at
// the corner is 3.01 dB down in the detector compared with a far lower corner.
TEST (Compressor, SampleRateChangeKeepsSidechainCorner)
{
    const float corner = 150.0f;

    for (double fs : { 44100.0, 96000.0, 192000.0 })
    {
        const double reference = detectorDbFor (fs, 20.0f, corner, true);
        const double atCorner = detectorDbFor (fs, corner, corner, true);
        EXPECT_NEAR (atCorner - reference, -3.01, 0.1) << "fs " << fs;
    }
}

// Release time constant (ms) measured after the detector has dropped below threshold,
// so the target is 0 and the reduction decays purely exponentially. Main path: a 1 kHz
// tone of `length` samples over a DC probe the sidechain does not see.
double releaseMsAfter (int mode, float amplitude, int length)
{
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpMode = mode;
    s.cpRatio = 10.0f;
    s.cpAttack = 1.0f;
    s.cpRelease = 200.0f;
    s.cpScHpf = 80.0f;
    c.setSettings (s);

    const float probe = 1.0e-3f;
    const int pre = 9600; // lets the probe's high-pass transient die away
    const int total = pre + length + 2 * 48000;
    std::vector<float> l (static_cast<size_t> (total), probe);
    const auto tone = sine (1000.0, fs48, length, amplitude);
    for (int i = 0; i < length; ++i)
        l[static_cast<size_t> (pre + i)] += tone[static_cast<size_t> (i)];
    auto r = l;

    MeterBlock meters;
    constexpr int block = 32;
    run (c, l, r, 0, pre + length, block);

    int start = -1;
    for (int i = pre + length; i + block <= total; i += block)
    {
        c.process (l.data() + i, r.data() + i, block, &meters);
        if (meters.compLevel.load() < s.cpThresh)
        {
            start = i + block;
            break;
        }
    }

    if (start < 0)
        return -1.0;

    const int window = 960; // 20 ms
    run (c, l, r, start, start + window + 1, block);
    const double gr1 = -toDb (l[static_cast<size_t> (start)] / probe);
    const double gr2 = -toDb (l[static_cast<size_t> (start + window)] / probe);
    EXPECT_GT (gr2, 0.3) << "too little reduction left to time the release";
    return 1000.0 * window / fs48 / std::log (gr1 / gr2);
}

struct ReleaseCase
{
    int mode;
    double releaseSpread;
    float burstAmplitude; // about 1.5 dB of peak reduction from a 10 ms burst in this mode
};

class CompressorRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

// A short burst releases at the set time; after seconds of about 15 dB of reduction the
// release is (1 + spread) times as long.
TEST_P (CompressorRelease, SustainedReductionLengthensRelease)
{
    const auto rc = GetParam();
    const double burst = releaseMsAfter (rc.mode, rc.burstAmplitude, 480);
    const double sustained = releaseMsAfter (rc.mode, 0.3f, 3 * 48000);

    EXPECT_NEAR (burst, 200.0, 200.0 * 0.03) << "mode " << rc.mode;
    EXPECT_NEAR (sustained, 200.0 * (1.0 + rc.releaseSpread), 200.0 * 0.02) << "mode " << rc.mode;
}

INSTANTIATE_TEST_SUITE_P (Modes, CompressorRelease,
                          ::testing::Values (ReleaseCase { 0, 1.0, 0.1f }, ReleaseCase { 1, 0.6, 0.07f },
                                             ReleaseCase { 2, 0.25, 0.05f }));

// After a reset the manual makeup applies at once; later changes glide (20 ms one-pole).
TEST (Compressor, ManualMakeupJumpsAfterResetThenGlides)
{
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpThresh = 0.0f; // no reduction at this level
    s.cpMakeup = 6.0f;
    c.setSettings (s);

    const float probe = 0.01f;
    std::vector<float> l (4800, probe), r (4800, probe);
    c.process (l.data(), r.data(), 64, nullptr);
    EXPECT_NEAR (toDb (l[0] / probe), 6.0, 1.0e-3);

    s.cpMakeup = 0.0f;
    c.setSettings (s);
    run (c, l, r, 64, 64 + 960, 64); // 20 ms
    EXPECT_NEAR (toDb (l[64] / probe), 6.0, 0.01);
    EXPECT_NEAR (toDb (l[64 + 959] / probe), 6.0 * std::exp (-1.0), 0.02);
    EXPECT_LT (largestStep (l, 64, 64 + 960), probe * 0.002f); // 6 dB in one step would be 0.01

    c.reset();
    s.cpMakeup = -12.0f;
    c.setSettings (s);
    run (c, l, r, 2048, 2048 + 64, 64);
    EXPECT_NEAR (toDb (l[2048] / probe), -12.0, 1.0e-3);
}

// A non-finite sample spoils one block; the section clears its own state afterwards
// and the next block is clean without an outside reset.
TEST (Compressor, RecoversFromNonFiniteInput)
{
    Compressor c;
    c.prepare (fs48);
    c.setSettings (plainSettings());

    auto l = sine (1000.0, fs48, 4096, 0.5f);
    auto r = l;
    l[100] = std::numeric_limits<float>::quiet_NaN();
    MeterBlock meters;
    c.process (l.data(), r.data(), 512, &meters);
    EXPECT_TRUE (std::isfinite (meters.compLevel.load()));
    EXPECT_TRUE (std::isfinite (meters.compAutoMakeup.load()));

    run (c, l, r, 512, 4096);
    for (int i = 512; i < 4096; ++i)
        ASSERT_TRUE (std::isfinite (l[static_cast<size_t> (i)]) && std::isfinite (r[static_cast<size_t> (i)])) << i;
    EXPECT_TRUE (std::isfinite (c.getGainReduction()));
    EXPECT_GT (c.getGainReduction(), 1.0f);
}

// Publishing writes the block maximum of the reduction and the latest detector level and
// auto makeup; a section that does not publish leaves the meters alone.
TEST (Compressor, PublishesMetersOnlyWhenAsked)
{
    Compressor c;
    c.prepare (fs48);
    auto s = plainSettings();
    s.cpAuto = true;
    c.setSettings (s);
    EXPECT_EQ (c.getDetectorLevel(), -120.0f);

    auto l = sine (1000.0, fs48, 48000, 0.5f);
    auto r = l;
    MeterBlock meters;
    run (c, l, r, 0, 24000, 512, nullptr);
    EXPECT_EQ (MeterBlock::take (meters.compGr), 0.0f);
    EXPECT_EQ (meters.compLevel.load(), 0.0f);

    // Louder then quieter within one block: the meter holds the block's largest reduction.
    for (int i = 24000; i < 24512; ++i)
        l[static_cast<size_t> (i)] = r[static_cast<size_t> (i)] *= (i < 24256 ? 1.8f : 0.05f);

    float largest = 0.0f;
    Compressor probe = c; // the section is a value type: a copy runs identically
    for (int i = 24000; i < 24512; ++i)
    {
        float a = l[static_cast<size_t> (i)], b = r[static_cast<size_t> (i)];
        probe.process (&a, &b, 1, nullptr);
        largest = std::max (largest, probe.getGainReduction());
    }

    c.process (l.data() + 24000, r.data() + 24000, 512, &meters);
    EXPECT_NEAR (MeterBlock::take (meters.compGr), largest, 1.0e-3f);
    EXPECT_GT (largest, c.getGainReduction());
    EXPECT_EQ (meters.compLevel.load(), c.getDetectorLevel());
    EXPECT_EQ (meters.compAutoMakeup.load(), c.getAutoMakeup());
    EXPECT_GT (c.getAutoMakeup(), 0.0f);

    c.reset();
    EXPECT_EQ (c.getDetectorLevel(), -120.0f);
    EXPECT_EQ (c.getBlockMaxGr(), 0.0f);
}
} // namespace
} // namespace lirra

namespace lirra
{
// A compressor moved to another rate after it has run behaves as one prepared there
// from the start: nothing computed for the old rate (time constants, filters) survives.
TEST (Compressor, PreparedAtAnotherRateAfterRunningMatchesAFreshOne)
{
    for (int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE (mode);
        auto s = plainSettings();
        s.cpMode = mode;
        s.cpAuto = true;

        Compressor moved;
        moved.prepare (fs48);
        moved.setSettings (s);
        auto warmL = sine (220.0, fs48, 48000, 0.5f), warmR = warmL;
        run (moved, warmL, warmR);

        constexpr double fs96 = 96000.0;
        moved.prepare (fs96);
        Compressor fresh;
        fresh.prepare (fs96);
        fresh.setSettings (s);

        const auto input = sine (220.0, fs96, 96000, 0.5f);
        auto movedL = input, movedR = input, freshL = input, freshR = input;
        run (moved, movedL, movedR);
        run (fresh, freshL, freshR);
        EXPECT_EQ (movedL, freshL);
    }
}
} // namespace lirra
