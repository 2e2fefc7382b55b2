#include "dsp/EqSection.h"

#include "dsp/EqResponse.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr float shelfQ = 0.7071f;
constexpr float smartHpfFloorHz = 20.0f;
constexpr float typeSwitchGainDb = 0.02f; // a band this close to 0 dB may change type unheard
constexpr double bodyReferenceHz = 150.0; // the body of the voice, above rumble and plosives

float onePole (double fs, double seconds) noexcept
{
    return static_cast<float> (1.0 - std::exp (-1.0 / (fs * seconds)));
}

DynamicBandSettings bandSettings (bool on, float freq, float q, float range, float sens, float attack, float release) noexcept
{
    return { on, freq, q, range, sens, attack, release };
}

inline void mixIn (float& x, float y, float r) noexcept
{
    x += (y - x) * r;
}
} // namespace

void EqSection::prepare (double fs) noexcept
{
    sampleRate = fs;
    c16 = static_cast<float> (1.0 - std::exp (-static_cast<double> (subBlock) / (fs * 0.02)));

    const int rampLength = LinearRamp::lengthFor (fs, 10.0);
    for (auto* ramp : { &hpfRamp, &lpfRamp, &smartHpfRamp })
        ramp->setLength (rampLength);

    for (auto& band : dynamic)
        band.prepare (fs);

    bodyFilter.setCoefficients (design::highPass (fs, bodyReferenceHz, design::butterworthQ));
    followers.rise = onePole (fs, 0.002);
    followers.fall = onePole (fs, 0.03);
    followers.usual = onePole (fs, 2.5);
    followers.settle = onePole (fs, 0.01);
    followers.settleSamples = static_cast<int> (fs * 0.05);

    reset();
}

void EqSection::reset() noexcept
{
    for (auto& f : filters)
        f.clear();
    smartHpf.clear();
    for (auto& f : smartBandFilters)
        f.clear();

    for (auto& band : dynamic)
        band.reset();
    bodyFilter.clear();
    bodyPower = 0.0f;

    snapAll = true;
}

void EqSection::updateCoefficients() noexcept
{
    const auto& s = settings;
    const double fs = sampleRate;

    if (hpfSmoother.update (s.eqHpf, 0.0f, 1.0f, c16, snapAll))
    {
        const double hz = hpfSmoother.frequency();
        filters[hpf1].setCoefficients (design::highPass (fs, hz, eqHpfStage1Q));
        filters[hpf2].setCoefficients (design::highPass (fs, hz, eqHpfStage2Q));
    }

    if (lowShelfSmoother.update (s.eqLowFreq, s.eqLowGain, shelfQ, c16, snapAll))
        filters[lowShelf].setCoefficients (design::lowShelf (fs, lowShelfSmoother.frequency(),
                                                             lowShelfSmoother.gain, lowShelfSmoother.q()));

    const float bellFreq[3] { s.b1Freq, s.b2Freq, s.b3Freq };
    const float bellGain[3] { s.b1Gain, s.b2Gain, s.b3Gain };
    const float bellQ[3] { s.b1Q, s.b2Q, s.b3Q };

    for (int b = 0; b < 3; ++b)
    {
        auto& sm = bellSmoothers[b];
        if (sm.update (bellFreq[b], bellGain[b], bellQ[b], c16, snapAll))
            filters[bell1 + b].setCoefficients (design::bell (fs, sm.frequency(), sm.q(), sm.gain));
    }

    if (highShelfSmoother.update (s.eqHighFreq, s.eqHighGain, shelfQ, c16, snapAll))
        filters[highShelf].setCoefficients (design::highShelf (fs, highShelfSmoother.frequency(),
                                                               highShelfSmoother.gain, highShelfSmoother.q()));

    if (lpfSmoother.update (s.eqLpf, 0.0f, shelfQ, c16, snapAll))
        filters[lpf].setCoefficients (design::lowPass (fs, lpfSmoother.frequency(), design::butterworthQ));

    const bool smartHpfOn = s.smartHpfHz > 0.0f;
    hpfRamp.setTarget (s.eqHpfOn ? 1.0f : 0.0f);
    lpfRamp.setTarget (s.eqLpfOn ? 1.0f : 0.0f);
    smartHpfRamp.setTarget (smartHpfOn ? 1.0f : 0.0f);

    if (snapAll)
    {
        // After construction or reset the section starts from its settings without fades.
        hpfRamp.settle (hpfRamp.target);
        lpfRamp.settle (lpfRamp.target);
        smartHpfRamp.settle (smartHpfRamp.target);
    }

    if (smartHpfOn || smartHpfSmoother.snapPending)
        if (smartHpfSmoother.update (std::max (s.smartHpfHz, smartHpfFloorHz), 0.0f, shelfQ, c16, snapAll))
            smartHpf.setCoefficients (design::highPass (fs, smartHpfSmoother.frequency(), design::butterworthQ));

    for (int k = 0; k < maxSmartBands; ++k)
        updateSmartBand (k);

    for (int k = 0; k < 2; ++k)
        dynamic[k].updateCoefficients (dynamicSettings[k], c16, snapAll);

    snapAll = false;
}

void EqSection::updateSmartBand (int k) noexcept
{
    auto& sm = smartBandSmoothers[k];
    const int count = std::clamp (settings.smartBandCount, 0, maxSmartBands);

    // A band beyond the count, or one still fading out under its old type, glides to 0 dB in place.
    float hz = sm.frequency(), db = 0.0f, q = sm.q();

    if (k < count)
    {
        const auto& band = settings.smartBands[static_cast<size_t> (k)];

        if (band.type == smartTypeInUse[k])
        {
            hz = band.hz;
            db = band.db;
            q = band.q;
        }
        else if (std::abs (sm.gain) < typeSwitchGainDb || sm.snapPending)
        {
            smartTypeInUse[k] = band.type;
            sm.logFreq = ParamSmoother::logOf (band.hz);
            sm.logQ = ParamSmoother::logOf (band.q);
            sm.snapPending = false;
            hz = band.hz;
            db = band.db;
            q = band.q;
        }
    }

    bool redesign = false;

    if (sm.snapPending)
    {
        sm.logFreq = ParamSmoother::logOf (hz);
        sm.logQ = ParamSmoother::logOf (q);
        sm.gain = 0.0f;
        sm.snapPending = false;
        redesign = true;
    }

    redesign = sm.update (hz, db, q, c16, snapAll) || redesign;

    if (smartTypeInUse[k] != smartTypePrevious[k])
    {
        redesign = true;
        smartTypePrevious[k] = smartTypeInUse[k];
    }

    if (redesign)
        smartBandFilters[k].setCoefficients (smartBandCoefficients (sampleRate, smartTypeInUse[k],
                                                              sm.frequency(), sm.gain, sm.q()));
}

void EqSection::process (float* left, float* right, int n, MeterBlock* meters) noexcept
{
    const auto& s = settings;
    dynamicSettings[0] = bandSettings (s.d1On, s.d1Freq, s.d1Q, s.d1Range, s.d1Sens, s.d1Attack, s.d1Release);
    dynamicSettings[1] = bandSettings (s.d2On, s.d2Freq, s.d2Q, s.d2Range, s.d2Sens, s.d2Attack, s.d2Release);
    dynamic[0].clearBlockMaximum();
    dynamic[1].clearBlockMaximum();

    for (int start = 0; start < n; start += subBlock)
    {
        const int end = std::min (n, start + subBlock);
        updateCoefficients();

        const bool active0 = dynamic[0].beginSubBlock (dynamicSettings[0]);
        const bool active1 = dynamic[1].beginSubBlock (dynamicSettings[1]);

        for (int i = start; i < end; ++i)
        {
            float l = left[i];
            float r = right[i];

            if (active0 || active1)
            {
                // The detectors listen to the section's input, before any filter.
                const float m = (l + r) * 0.5f;
                const float e = bodyFilter.process (0, m);
                const float e2 = e * e;
                bodyPower += (e2 - bodyPower) * (e2 > bodyPower ? followers.rise : followers.fall);
                const float body = bodyPower + 1e-12f;

                if (active0)
                    dynamic[0].detect (m, body, followers);
                if (active1)
                    dynamic[1].detect (m, body, followers);
            }

            if (const float ramp = hpfRamp.advance(); ramp > 0.0f)
            {
                mixIn (l, filters[hpf2].process (0, filters[hpf1].process (0, l)), ramp);
                mixIn (r, filters[hpf2].process (1, filters[hpf1].process (1, r)), ramp);
            }

            if (const float ramp = smartHpfRamp.advance(); ramp > 0.0f)
            {
                mixIn (l, smartHpf.process (0, l), ramp);
                mixIn (r, smartHpf.process (1, r), ramp);
            }

            for (int f = lowShelf; f <= highShelf; ++f)
            {
                l = filters[f].process (0, l);
                r = filters[f].process (1, r);
            }

            for (auto& band : smartBandFilters)
            {
                l = band.process (0, l);
                r = band.process (1, r);
            }

            if (active0)
                if (const float ramp = dynamic[0].advanceRamp(); ramp > 0.0f)
                {
                    l = dynamic[0].cut (0, l, ramp);
                    r = dynamic[0].cut (1, r, ramp);
                }

            if (active1)
                if (const float ramp = dynamic[1].advanceRamp(); ramp > 0.0f)
                {
                    l = dynamic[1].cut (0, l, ramp);
                    r = dynamic[1].cut (1, r, ramp);
                }

            if (const float ramp = lpfRamp.advance(); ramp > 0.0f)
            {
                mixIn (l, filters[lpf].process (0, l), ramp);
                mixIn (r, filters[lpf].process (1, r), ramp);
            }

            left[i] = l;
            right[i] = r;
        }
    }

    finishBlock();

    if (meters != nullptr)
    {
        MeterBlock::raise (meters->dynGr1, dynamic[0].getBlockMaximum());
        MeterBlock::raise (meters->dynGr2, dynamic[1].getBlockMaximum());
    }
}

void EqSection::finishBlock() noexcept
{
    if (hpfRamp.isSettledAt (0.0f))
    {
        filters[hpf1].clear();
        filters[hpf2].clear();
    }

    if (lpfRamp.isSettledAt (0.0f))
        filters[lpf].clear();

    if (smartHpfRamp.isSettledAt (0.0f))
        smartHpf.clear();

    for (auto& f : filters)
        f.flush();
    smartHpf.flush();
    for (auto& f : smartBandFilters)
        f.flush();

    for (auto& band : dynamic)
        band.finishBlock();

    if (! std::isfinite (bodyPower) || bodyPower < 1e-30f)
        bodyPower = 0.0f;
    bodyFilter.flush();
}
} // namespace lirra
