// The equaliser's filter pass (both channels at once, the filters staggered over a
// sub-block, filters at exactly 0 dB skipped) against the plain chain: each
// sample through each filter in turn, one channel at a time.

#include "dsp/EqResponse.h"
#include "dsp/EqSection.h"
#include "dsp/FilterDesign.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace lirra;

constexpr double fs = 48000.0;

// The frequency and Q a settled smoother designs with: exp (ln x) in float.
double settled (float x) { return std::exp (std::log (x)); }

// The section's static filters in their order, designed as the section designs
// them once its smoothers have arrived.
std::vector<Biquad> referenceChain (const EqSettings& s)
{
    std::vector<Biquad> chain;
    const auto add = [&chain] (const BiquadCoefficients& c)
    {
        chain.emplace_back();
        chain.back().setCoefficients (c);
    };

    const double shelfQ = settled (0.7071f);
    add (design::lowShelf (fs, settled (s.eqLowFreq), s.eqLowGain, shelfQ));
    add (design::bell (fs, settled (s.b1Freq), settled (s.b1Q), s.b1Gain));
    add (design::bell (fs, settled (s.b2Freq), settled (s.b2Q), s.b2Gain));
    add (design::bell (fs, settled (s.b3Freq), settled (s.b3Q), s.b3Gain));
    add (design::highShelf (fs, settled (s.eqHighFreq), s.eqHighGain, shelfQ));
    return chain;
}

std::vector<float> runReference (const EqSettings& s, std::vector<float> x, int channel)
{
    Biquad hpf1, hpf2, lpf;
    hpf1.setCoefficients (design::highPass (fs, settled (s.eqHpf), eqHpfStage1Q));
    hpf2.setCoefficients (design::highPass (fs, settled (s.eqHpf), eqHpfStage2Q));
    lpf.setCoefficients (design::lowPass (fs, settled (s.eqLpf), design::butterworthQ));
    auto chain = referenceChain (s);

    for (auto& v : x)
    {
        v += (hpf2.process (channel, hpf1.process (channel, v)) - v) * 1.0f;
        for (auto& f : chain)
            v = f.process (channel, v);
        v += (lpf.process (channel, v) - v) * 1.0f;
    }
    return x;
}

struct Case
{
    const char* name;
    float lowGain, b1Gain, b2Gain, b3Gain, highGain;
    bool bitExact; // every filter has gain, so the reference runs the same filters
};

TEST (EqFilterPass, MatchesThePlainChainSampleBySample)
{
    const Case cases[] = {
        { "every filter with gain", -2.0f, 3.0f, -4.0f, 2.0f, 3.0f, true },
        { "two bells and a shelf at 0 dB", -2.0f, 0.0f, -4.0f, 0.0f, 0.0f, false },
    };

    const auto left = lirra::test::whiteNoise (48000, 0.3f, 3);
    const auto right = lirra::test::whiteNoise (48000, 0.3f, 4);

    for (const auto& c : cases)
    {
        EqSettings s;
        s.eqHpfOn = true;
        s.eqHpf = 90.0f;
        s.eqLpfOn = true;
        s.eqLpf = 15000.0f;
        s.eqLowGain = c.lowGain;
        s.b1Gain = c.b1Gain;
        s.b1Q = 1.4f;
        s.b2Gain = c.b2Gain;
        s.b2Freq = 2500.0f;
        s.b3Gain = c.b3Gain;
        s.b3Freq = 6000.0f;
        s.eqHighGain = c.highGain;

        EqSection eq;
        eq.prepare (fs);
        eq.setSettings (s);
        auto l = left, r = right;
        // Uneven chunk lengths, so sub-blocks of every length occur.
        for (size_t i = 0, k = 0; i < l.size(); ++k)
        {
            const int n = static_cast<int> (std::min<size_t> (1 + (k * 37) % 512, l.size() - i));
            eq.process (l.data() + i, r.data() + i, n, nullptr);
            i += static_cast<size_t> (n);
        }

        const auto refL = runReference (s, left, 0);
        const auto refR = runReference (s, right, 1);
        double worstDb = 0.0;
        int differing = 0;
        for (size_t i = 0; i < l.size(); ++i)
        {
            differing += (l[i] != refL[i]) + (r[i] != refR[i]);
            for (const auto& [a, b] : { std::pair { l[i], refL[i] }, std::pair { r[i], refR[i] } })
                if (std::abs (b) > 1.0e-3f)
                    worstDb = std::max (worstDb, std::abs (20.0 * std::log10 (static_cast<double> (a) / b)));
        }

        if (c.bitExact)
        {
            EXPECT_EQ (differing, 0) << c.name;
        }
        EXPECT_LT (worstDb, 1.0e-5) << c.name;
    }
}
} // namespace
