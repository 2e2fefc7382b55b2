#include "dsp/DeEsser.h"
#include "dsp/DeEsserSignals.h"
#include "dsp/StripEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirra
{
namespace
{
using namespace test::deess;

constexpr int chunk = 512;

ParameterSnapshot bandMonitorSnapshot (bool deEsserOn)
{
    ParameterSnapshot s;
    s.eqOn = false;
    s.cpOn = false;
    s.dsOn = deEsserOn;
    s.monitor = 2; // "De-ess Band"
    s.ds.dsMode = 1;
    s.ds.dsFreq = 7000.0f;
    s.ds.dsSens = 1.0f;
    s.ds.dsRange = 12.0f;
    return s;
}

// Runs the engine over the signal; `switchOffAt` (a chunk boundary) turns the de-esser off there.
std::vector<float> monitorOutput (const std::vector<float>& in, bool startOn, int switchOffAt = -1)
{
    StripEngine engine;
    engine.prepare (fs);
    engine.setSnapshot (bandMonitorSnapshot (startOn));

    std::vector<float> left (in), right (in);
    for (int i = 0; i < static_cast<int> (in.size()); i += chunk)
    {
        if (i == switchOffAt)
            engine.setSnapshot (bandMonitorSnapshot (false));
        engine.process (left.data() + i, right.data() + i, std::min (chunk, static_cast<int> (in.size()) - i));
    }
    EXPECT_EQ (left, right);
    return left;
}
} // namespace

// "De-ess Band" plays the split filter's band before any cut, scaled by the
// section's 15 ms on/off ramp, and silence once the de-esser is off.
TEST (DeEsserEngine, BandMonitorPlaysTheBandScaledByTheSectionRamp)
{
    const int n = 48000;
    const int offAt = 40 * chunk;
    const auto in = withBurst (vowel (n, 0.3f), sibilance (n, 0.2f), 12000, 30000);
    const auto out = monitorOutput (in, true, offAt);

    Biquad band;
    band.setCoefficients (deEssBandFilter (1, fs, 7000.0));
    LinearRamp sectionRamp;
    sectionRamp.setLength (LinearRamp::lengthFor (fs, 15.0));
    sectionRamp.settle (1.0f);

    float worst = 0.0f, bandPeak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float z = band.process (0, in[static_cast<size_t> (i)]);
        if (i == offAt)
            sectionRamp.setTarget (0.0f);
        const float r = i >= offAt ? sectionRamp.advance() : 1.0f;
        worst = std::max (worst, std::abs (out[static_cast<size_t> (i)] - z * r));
        bandPeak = std::max (bandPeak, std::abs (z));
    }
    EXPECT_GT (bandPeak, 0.1f);
    EXPECT_LT (worst, 1e-5f);

    const int settled = offAt + LinearRamp::lengthFor (fs, 15.0);
    EXPECT_TRUE (std::all_of (out.begin() + settled, out.end(), [] (float v) { return v == 0.0f; }));
}

// Measured against the design itself rather than the filter code: "Natural" is a
// band-pass of Q 1 at dsFreq, so the band keeps 7 kHz and drops a 400 Hz vowel
// (an analogue band-pass of Q 1 is about -25 dB there).
TEST (DeEsserEngine, BandMonitorKeepsTheSibilanceBandAndDropsTheVoice)
{
    const int n = 24000;
    const auto levelDb = [n] (double hz)
    {
        std::vector<float> tone (static_cast<size_t> (n));
        for (int i = 0; i < n; ++i)
            tone[static_cast<size_t> (i)] = 0.1f * static_cast<float> (std::sin (twoPi * hz * i / fs));
        const auto out = monitorOutput (tone, true);
        double power = 0.0;
        for (int i = n / 2; i < n; ++i)
            power += static_cast<double> (out[static_cast<size_t> (i)]) * out[static_cast<size_t> (i)];
        return 10.0 * std::log10 (power / (n / 2) / (0.1 * 0.1 / 2.0));
    };
    EXPECT_NEAR (levelDb (7000.0), 0.0, 0.3);
    EXPECT_LT (levelDb (400.0), -20.0);
}

TEST (DeEsserEngine, BandMonitorIsSilentWithTheDeEsserOff)
{
    const int n = 24000;
    const auto in = withBurst (vowel (n, 0.3f), sibilance (n, 0.2f), 4000, 20000);
    const auto out = monitorOutput (in, false);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float v) { return v == 0.0f; }));
}
} // namespace lirra
