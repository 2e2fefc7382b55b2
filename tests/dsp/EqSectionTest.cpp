#include "dsp/EqResponse.h"
#include "dsp/EqSection.h"
#include "dsp/FilterDesign.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace lirra
{
namespace
{
using namespace lirra::test;

constexpr double fs = 48000.0;

// Runs both channels of `input` through the section in chunks, returns the left output.
std::vector<float> run (EqSection& eq, const std::vector<float>& input, int chunk = 512)
{
    std::vector<float> left = input, right = input;
    for (size_t pos = 0; pos < input.size(); pos += static_cast<size_t> (chunk))
    {
        const int n = static_cast<int> (std::min (input.size() - pos, static_cast<size_t> (chunk)));
        eq.process (left.data() + pos, right.data() + pos, n, nullptr);
    }
    return left;
}

// Steady-state gain of a freshly prepared section at `hz`, in dB, measured with a
// sine over (nearly) whole periods after 0.3 s of settling.
double measuredGainDb (const EqSettings& settings, double hz, double rate = fs)
{
    EqSection eq;
    eq.prepare (rate);
    eq.setSettings (settings);

    const int settle = static_cast<int> (rate * 0.3);
    const double periods = std::max (4.0, std::round (0.25 * hz));
    const int length = static_cast<int> (std::round (periods * rate / hz));
    const auto input = sine (hz, rate, settle + length, 0.25f);
    const auto output = run (eq, input, 333); // odd chunks: sub-blocks straddle the chunk ends

    return toDb (amplitudeAt (output, hz, rate, settle, settle + length)
                 / amplitudeAt (input, hz, rate, settle, settle + length));
}

// Amplitude of `hz` in consecutive windows of `window` samples.
std::vector<double> envelopeAt (const std::vector<float>& x, double hz, int window)
{
    std::vector<double> env;
    for (int from = 0; from + window <= static_cast<int> (x.size()); from += window)
        env.push_back (amplitudeAt (x, hz, fs, from, from + window));
    return env;
}

TEST (EqSection, FlatSettingsPassInputUnchanged)
{
    EqSection eq;
    eq.prepare (fs);
    eq.setSettings (EqSettings {});

    const auto input = whiteNoise (20000, 0.9f, 7);
    const auto output = run (eq, input, 100);

    float worst = 0.0f;
    for (size_t i = 0; i < input.size(); ++i)
        worst = std::max (worst, std::abs (output[i] - input[i]));
    EXPECT_LE (worst, 1e-6f);
}

TEST (EqSection, BellMeasuresCookbookResponse)
{
    EqSettings s;
    s.b1Freq = 1000.0f;
    s.b1Gain = 12.0f;
    s.b1Q = 1.0f;

    EXPECT_NEAR (measuredGainDb (s, 1000.0), 12.0, 0.02);

    for (double hz : { 200.0, 500.0, 2000.0, 6000.0 })
        EXPECT_NEAR (measuredGainDb (s, hz), magnitudeDb (design::bell (fs, 1000.0, 1.0, 12.0), hz, fs), 0.02) << hz;
}

TEST (EqSection, HighPassIsFourthOrderButterworth)
{
    EqSettings s;
    s.eqHpfOn = true;
    s.eqHpf = 80.0f;

    EXPECT_NEAR (measuredGainDb (s, 80.0), -3.01, 0.05);
    EXPECT_NEAR (measuredGainDb (s, 1000.0), 0.0, 0.01);
    // Two octaves well below the corner: 24 dB per octave.
    const double at40 = measuredGainDb (s, 40.0);
    const double at20 = measuredGainDb (s, 20.0);
    EXPECT_NEAR (at40, -24.1, 0.2);
    EXPECT_NEAR (at40 - at20, 24.0, 0.3);
}

TEST (EqSection, LowPassIsSecondOrder)
{
    EqSettings s;
    s.eqLpfOn = true;
    s.eqLpf = 16000.0f;

    EXPECT_NEAR (measuredGainDb (s, 16000.0), -3.01, 0.05);
    EXPECT_NEAR (measuredGainDb (s, 1000.0), 0.0, 0.01);

    // An octave above the corner it falls at least 12 dB (the bilinear mapping
    // makes it steeper close to Nyquist) ...
    EXPECT_LE (measuredGainDb (s, 32000.0, 96000.0), -12.0);

    // ... and far from Nyquist the slope is the analogue 12 dB per octave.
    s.eqLpf = 500.0f;
    EXPECT_NEAR (measuredGainDb (s, 2000.0) - measuredGainDb (s, 4000.0), 12.3, 0.4);
}

TEST (EqSection, FrequencyAboveLimitIsDesignedAtLimit)
{
    constexpr double rate = 32000.0;
    EqSettings s;
    s.b1Freq = 20000.0f;
    s.b1Gain = 12.0f;
    s.b1Q = 1.0f;

    EXPECT_NEAR (measuredGainDb (s, 0.49 * rate, rate), 12.0, 0.05);
    EXPECT_NEAR (measuredGainDb (s, 4000.0, rate),
                 magnitudeDb (design::bell (rate, 0.49 * rate, 1.0, 12.0), 4000.0, rate), 0.02);
}

TEST (EqSection, BellQIsRaisedToMinimum)
{
    EqSettings s;
    s.b2Freq = 1000.0f;
    s.b2Gain = 12.0f;
    s.b2Q = 0.01f;

    const auto expected = design::bell (fs, 1000.0, 0.05, 12.0);
    for (double hz : { 30.0, 200.0, 5000.0 })
        EXPECT_NEAR (measuredGainDb (s, hz), magnitudeDb (expected, hz, fs), 0.03) << hz;
}

TEST (EqSection, PassFiltersSwitchWithTenMillisecondFade)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    eq.setSettings (s);
    run (eq, sine (50.0, fs, 4800, 0.5f)); // settled with the high-pass off (whole periods)

    s.eqHpfOn = true;
    s.eqHpf = 200.0f;
    eq.setSettings (s);

    const auto input = sine (50.0, fs, 48000, 0.5f);
    const auto output = run (eq, input, 256);

    // No click: the output never steps further than the input's own slope allows.
    EXPECT_LT (largestStep (output), largestStep (input) * 1.2f);
    const double expected = std::pow (10.0, manualEqResponseDb (s, 50.0, fs) / 20.0);
    EXPECT_NEAR (amplitudeAt (output, 50.0, fs, 24000, 48000) / 0.5, expected, 0.002);

    // Turning it off: after 10 ms (480 samples) the input passes untouched.
    s.eqHpfOn = false;
    eq.setSettings (s);
    const auto off = run (eq, input, 256);
    EXPECT_GT (std::abs (off[240] - input[240]), 0.01f);
    float worst = 0.0f;
    for (size_t i = 480; i < input.size(); ++i)
        worst = std::max (worst, std::abs (off[i] - input[i]));
    EXPECT_EQ (worst, 0.0f);
    EXPECT_LT (largestStep (off), largestStep (input) * 1.2f);
}

TEST (EqSection, FrequencyJumpGlidesOnLogPathWithoutClicks)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.b1Freq = 100.0f;
    s.b1Gain = 12.0f;
    s.b1Q = 2.0f;
    eq.setSettings (s);
    run (eq, sine (1000.0, fs, 9600, 0.1f));

    s.b1Freq = 10000.0f;
    eq.setSettings (s);
    const auto input = sine (1000.0, fs, 9600, 0.1f);
    const auto output = run (eq, input);

    // The bell passes 1 kHz, the geometric middle, after 20 ms x ln 2 = 13.9 ms
    // (a linear glide would pass it after 1.9 ms).
    const auto env = envelopeAt (output, 1000.0, 48); // 1 ms windows
    const auto loudest = std::max_element (env.begin(), env.end()) - env.begin();
    EXPECT_NEAR (static_cast<double> (loudest), 13.4, 1.6);

    // After 100 ms (5 time constants) it has arrived.
    EXPECT_NEAR (toDb (amplitudeAt (output, 1000.0, fs, 7200, 9600) / 0.1),
                 magnitudeDb (design::bell (fs, 10000.0, 2.0, 12.0), 1000.0, fs), 0.05);

    // No clicks: steps stay within what a sine of the loudest envelope can do.
    const double maxSlope = 2.0 * 3.14159265 * 1000.0 / fs * *std::max_element (env.begin(), env.end());
    EXPECT_LT (largestStep (output), maxSlope * 1.15);
}

TEST (EqSection, ResetSnapsToTargetsWithoutGlide)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.b3Freq = 3000.0f;
    s.b3Gain = 12.0f;
    eq.setSettings (s);
    run (eq, sine (3000.0, fs, 4800));

    s.b3Gain = -12.0f;
    eq.setSettings (s);
    eq.reset();
    const auto output = run (eq, sine (3000.0, fs, 4800, 0.5f));
    EXPECT_NEAR (toDb (amplitudeAt (output, 3000.0, fs, 480, 960) / 0.5), -12.0, 0.1);
}

TEST (EqSection, SmartBandChangesTypeThroughZeroDb)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.smartBandCount = 1;
    s.smartBands[0] = { 0, 1000.0f, 6.0f, 1.0f };
    eq.setSettings (s);
    run (eq, sine (1000.0, fs, 9600, 0.25f));

    s.smartBands[0].type = 1; // low shelf, same frequency and gain
    eq.setSettings (s);
    const auto output = run (eq, sine (1000.0, fs, 48000, 0.25f));
    const auto env = envelopeAt (output, 1000.0, 96); // 2 ms windows

    std::vector<double> db;
    for (double a : env)
        db.push_back (toDb (a / 0.25));

    const auto quietest = std::min_element (db.begin(), db.end()) - db.begin();

    // It starts as the +6 dB bell, fades to 0 dB (after about 20 ms x ln 300 = 114 ms) ...
    EXPECT_NEAR (db.front(), 6.0, 0.5);
    EXPECT_NEAR (db[static_cast<size_t> (quietest)], 0.0, 0.05);
    EXPECT_NEAR (quietest * 2.0, 114.0, 12.0);
    for (auto i = 1; i <= quietest; ++i)
        EXPECT_LE (db[static_cast<size_t> (i)], db[static_cast<size_t> (i - 1)] + 0.01);

    // ... then rises as the shelf (+3 dB at its corner) without overshoot.
    for (auto i = static_cast<size_t> (quietest) + 1; i < db.size(); ++i)
        EXPECT_GE (db[i], db[i - 1] - 0.01);
    EXPECT_NEAR (db.back(), smartEqResponseDb (s, 1000.0, fs), 0.02);
    EXPECT_NEAR (db.back(), 3.0, 0.05);
}

TEST (EqSection, BandBeyondCountGlidesToZero)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.smartBandCount = 2;
    s.smartBands[1] = { 2, 4000.0f, -6.0f, 1.0f };
    eq.setSettings (s);
    run (eq, sine (8000.0, fs, 4800));

    s.smartBandCount = 1;
    eq.setSettings (s);
    const auto output = run (eq, sine (8000.0, fs, 24000, 0.5f));
    EXPECT_LT (toDb (amplitudeAt (output, 8000.0, fs, 0, 96) / 0.5), -5.0);
    EXPECT_NEAR (toDb (amplitudeAt (output, 8000.0, fs, 19200, 24000) / 0.5), 0.0, 0.01);
}

// A smart band that leaves (the count drops), rests at 0 dB and comes back is laid
// again, with the values it comes back with.
TEST (EqSection, SmartBandThatLeavesAndComesBackIsLaidAgain)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.smartBandCount = 1;
    s.smartBands[0] = { 0, 1000.0f, -6.0f, 1.0f };
    eq.setSettings (s);
    run (eq, sine (1000.0, fs, 24000, 0.25f));

    s.smartBandCount = 0;
    eq.setSettings (s);
    auto output = run (eq, sine (1000.0, fs, 48000, 0.25f));
    ASSERT_NEAR (toDb (amplitudeAt (output, 1000.0, fs, 38400, 48000) / 0.25), 0.0, 0.01) << "the band left";

    s.smartBandCount = 1;
    s.smartBands[0].db = -9.0f;
    eq.setSettings (s);
    output = run (eq, sine (1000.0, fs, 48000, 0.25f));
    EXPECT_NEAR (toDb (amplitudeAt (output, 1000.0, fs, 38400, 48000) / 0.25), -9.0, 0.05) << "the band came back";
}

TEST (EqSection, RecoversFromNaN)
{
    EqSection eq;
    eq.prepare (fs);
    EqSettings s;
    s.eqHpfOn = true;
    s.eqLpfOn = true;
    s.b1Gain = 6.0f;
    s.smartHpfHz = 60.0f;
    s.smartBandCount = 1;
    s.smartBands[0] = { 0, 2500.0f, -3.0f, 2.0f };
    eq.setSettings (s);
    run (eq, whiteNoise (4800, 0.3f, 3));

    EqSection reference = eq;
    reference.reset();

    std::vector<float> bad = whiteNoise (512, 0.3f, 4);
    bad[100] = std::numeric_limits<float>::quiet_NaN();
    run (eq, bad);

    const auto input = whiteNoise (4800, 0.3f, 5);
    const auto recovered = run (eq, input);
    const auto expected = run (reference, input);

    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (recovered[i])) << i;
        ASSERT_NEAR (recovered[i], expected[i], 1e-6f) << i;
    }
}

TEST (EqSection, ResponseFunctionsAgreeWithSection)
{
    EqSettings s;
    s.eqHpfOn = true;
    s.eqHpf = 90.0f;
    s.eqLowFreq = 200.0f;
    s.eqLowGain = -4.0f;
    s.b1Freq = 400.0f;  s.b1Gain = 3.0f;  s.b1Q = 2.0f;
    s.b2Freq = 1800.0f; s.b2Gain = -5.0f; s.b2Q = 0.7f;
    s.b3Freq = 5000.0f; s.b3Gain = 4.0f;  s.b3Q = 3.0f;
    s.eqHighFreq = 9000.0f;
    s.eqHighGain = 2.5f;
    s.eqLpfOn = true;
    s.eqLpf = 14000.0f;
    s.smartHpfHz = 10.0f; // designed at the 20 Hz floor
    s.smartBandCount = 3;
    s.smartBands[0] = { 0, 3000.0f, -2.0f, 4.0f };
    s.smartBands[1] = { 1, 120.0f, 1.5f, 1.0f };
    s.smartBands[2] = { 2, 7000.0f, -1.5f, 1.0f };
    s.smartBands[3] = { 0, 700.0f, 9.0f, 1.0f }; // beyond the count: ignored

    for (double hz : { 30.0, 95.0, 250.0, 700.0, 1800.0, 3000.0, 5000.0, 8000.0, 12500.0, 17000.0 })
    {
        const double predicted = manualEqResponseDb (s, hz, fs) + smartEqResponseDb (s, hz, fs);
        EXPECT_NEAR (measuredGainDb (s, hz), predicted, 0.03) << hz;
    }
}

TEST (EqSection, ManualResponseOfHighPassIsMinusThreeDbAtCorner)
{
    EqSettings s;
    s.eqHpfOn = true;
    s.eqHpf = 80.0f;
    EXPECT_NEAR (manualEqResponseDb (s, 80.0, fs), -3.0103, 0.001);
    EXPECT_NEAR (manualEqResponseDb (s, 40.0, fs), -24.1, 0.05);
}

TEST (EqSection, ResponseFunctionsSkipWhatIsOff)
{
    EqSettings s; // flat, pass filters off, no smart correction, dynamic bands off
    for (double hz : { 20.0, 1000.0, 20000.0 })
    {
        EXPECT_NEAR (manualEqResponseDb (s, hz, fs), 0.0, 1e-9);
        EXPECT_NEAR (smartEqResponseDb (s, hz, fs), 0.0, 1e-9);
        EXPECT_NEAR (dynamicBandResponseDb (s, 6.0f, 6.0f, hz, fs), 0.0, 1e-12);
    }

    s.d1On = true;
    s.d1Freq = 2000.0f;
    s.d1Q = 4.0f;
    EXPECT_NEAR (dynamicBandResponseDb (s, 5.0f, 5.0f, 2000.0, fs), -5.0, 1e-6);
    EXPECT_NEAR (dynamicBandResponseDb (s, 0.0f, 5.0f, 2000.0, fs), 0.0, 1e-12);
}

TEST (ParamSmoother, GlidesWithTwentyMillisecondTimeConstant)
{
    const float c16 = static_cast<float> (1.0 - std::exp (-16.0 / (fs * 0.02)));
    ParamSmoother sm;
    EXPECT_TRUE (sm.update (100.0f, 0.0f, 1.0f, c16, false)); // first update snaps
    EXPECT_FLOAT_EQ (sm.frequency(), 100.0f);
    EXPECT_FALSE (sm.update (100.0f, 0.0f, 1.0f, c16, false)); // at target: nothing to redesign

    const int updates = static_cast<int> (fs * 0.02 / 16.0); // 20 ms
    for (int i = 0; i < updates; ++i)
        EXPECT_TRUE (sm.update (10000.0f, -10.0f, 4.0f, c16, false));

    // One time constant: 1/e of the distance is left, in log frequency, dB and log Q.
    const double left = std::exp (-1.0);
    EXPECT_NEAR (std::log (sm.frequency() / 10000.0) / std::log (100.0 / 10000.0), left, 0.01);
    EXPECT_NEAR (sm.gain / -10.0, 1.0 - left, 0.01);
    EXPECT_NEAR (std::log (sm.q() / 4.0) / std::log (1.0 / 4.0), left, 0.01);

    for (int i = 0; i < 2000; ++i)
        sm.update (10000.0f, -10.0f, 4.0f, c16, false);
    EXPECT_FALSE (sm.update (10000.0f, -10.0f, 4.0f, c16, false)); // arrived exactly

    EXPECT_TRUE (sm.update (50.0f, 3.0f, 1.0f, c16, true)); // section snap
    EXPECT_FLOAT_EQ (sm.frequency(), 50.0f);
    EXPECT_FLOAT_EQ (sm.gain, 3.0f);
}
} // namespace
} // namespace lirra
