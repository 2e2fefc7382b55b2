#include "dsp/EqSection.h"

#include "dsp/EqResponse.h"
#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr float shelfQ = 0.7071f;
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

static_assert (EqSection::subBlock <= DynamicBand::maxDetectBlock, "the detectors take one sub-block at a time");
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
                                                             lowShelfSmoother.gain, lowShelfSmoother.q()),
                                           lowShelfSmoother.gain);

    const float bellFreq[3] { s.b1Freq, s.b2Freq, s.b3Freq };
    const float bellGain[3] { s.b1Gain, s.b2Gain, s.b3Gain };
    const float bellQ[3] { s.b1Q, s.b2Q, s.b3Q };

    for (int b = 0; b < 3; ++b)
    {
        auto& sm = bellSmoothers[b];
        if (sm.update (bellFreq[b], bellGain[b], bellQ[b], c16, snapAll))
            filters[bell1 + b].setCoefficients (design::bell (fs, sm.frequency(), sm.q(), sm.gain), sm.gain);
    }

    if (highShelfSmoother.update (s.eqHighFreq, s.eqHighGain, shelfQ, c16, snapAll))
        filters[highShelf].setCoefficients (design::highShelf (fs, highShelfSmoother.frequency(),
                                                               highShelfSmoother.gain, highShelfSmoother.q()),
                                            highShelfSmoother.gain);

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
    bool inPlace = true;
    float hz = 0.0f, db = 0.0f, q = 0.0f;

    if (k < count)
    {
        const auto& band = settings.smartBands[static_cast<size_t> (k)];

        if (band.type == smartTypeInUse[k])
        {
            inPlace = false;
        }
        else if (std::abs (sm.gain) < typeSwitchGainDb || sm.snapPending)
        {
            smartTypeInUse[k] = band.type;
            sm.place (band.hz, band.q);
            sm.snapPending = false;
            inPlace = false;
        }

        if (! inPlace)
        {
            hz = band.hz;
            db = band.db;
            q = band.q;
        }
    }

    if (inPlace)
    {
        hz = sm.frequency();
        q = sm.q();
    }

    bool redesign = false;

    if (sm.snapPending)
    {
        sm.place (hz, q);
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
                                                                    sm.frequency(), sm.gain, sm.q()),
                                             sm.gain);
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
        const int count = std::min (n - start, subBlock);
        updateCoefficients();

        const bool active0 = dynamic[0].beginSubBlock (dynamicSettings[0]);
        const bool active1 = dynamic[1].beginSubBlock (dynamicSettings[1]);

        // The detectors listen to the section's input and steer the cut only from the
        // next coefficient update on, so they can run ahead of the filters.
        if (active0 || active1)
            detect (left + start, right + start, count, active0, active1);

        filter (left + start, right + start, count, active0, active1);
    }

    finishBlock();

    if (meters != nullptr)
    {
        MeterBlock::raise (meters->dynGr1, dynamic[0].getBlockMaximum());
        MeterBlock::raise (meters->dynGr2, dynamic[1].getBlockMaximum());
    }
}

void EqSection::detect (const float* left, const float* right, int count, bool active0, bool active1) noexcept
{
    float mono[subBlock], body[subBlock];

    BiquadRun reference (bodyFilter, 0);
    float power = bodyPower; // in a register: the arrays are floats too
    for (int i = 0; i < count; ++i)
    {
        const float m = (left[i] + right[i]) * 0.5f;
        const float e = reference (m);
        const float e2 = e * e;
        power += (e2 - power) * (e2 > power ? followers.rise : followers.fall);
        mono[i] = m;
        body[i] = power + 1e-12f;
    }
    reference.store();
    bodyPower = power;

    if (active0)
        DynamicBand::detect (dynamic[0], active1 ? &dynamic[1] : nullptr, mono, body, count, followers);
    else if (active1)
        DynamicBand::detect (dynamic[1], nullptr, mono, body, count, followers);
}

namespace
{
// One step of the filter pass: one filter, or the two EQ high-pass stages, with an
// optional per-sample mix-in (x + (y - x) r, the filter running only while r > 0).
// Set before use: a sub-block's pass fills only the stages it runs.
struct Stage
{
    StereoBiquad first, second;
    Biquad* firstFilter;
    Biquad* secondFilter;
    const float* mix;

    void set (Biquad& f, const float* mixValues) noexcept
    {
        first = StereoBiquad (f.c);
        firstFilter = &f;
        secondFilter = nullptr;
        mix = mixValues;
    }

    void addSecond (Biquad& f) noexcept
    {
        second = StereoBiquad (f.c);
        secondFilter = &f;
    }

    // Samples i and on (count of them, one or two), lr pointing at sample i's left
    // and right side by side.
    void run (float* lr, int i, int count) const noexcept
    {
        if (secondFilter == nullptr)
            StereoBiquad::processSamples (first, *firstFilter, lr, count, mix == nullptr ? nullptr : mix + i);
        else
            StereoBiquad::processSamplesPair (first, *firstFilter, second, *secondFilter, lr, count, mix + i);
    }
};

// The filters of one sub-block in order, with the ramp values they are mixed in by.
struct Pass
{
    static constexpr int maxStages = 16; // 2 pass filters, smart high-pass, 5 + 4 bands, 2 dynamic cuts

    Stage& add (Biquad& f, const float* mix) noexcept
    {
        auto& stage = stages[numStages++];
        stage.set (f, mix);
        return stage;
    }

    float hpfMix[EqSection::subBlock], smartHpfMix[EqSection::subBlock], lpfMix[EqSection::subBlock];
    float dynamicMix[2][EqSection::subBlock];
    Stage stages[maxStages];
    int numStages = 0;
};

// Advances a ramp once per sample of the sub-block; true when any value is above 0.
// A settled ramp would return its value unchanged every time.
bool rampValues (LinearRamp& ramp, float* values, int count) noexcept
{
    if (ramp.isSettled())
    {
        std::fill (values, values + count, ramp.current);
        return ramp.current > 0.0f;
    }

    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        values[i] = ramp.advance();
        any = any || values[i] > 0.0f;
    }
    return any;
}
} // namespace

void EqSection::filter (float* left, float* right, int count, bool active0, bool active1) noexcept
{
    // Each sample goes through the filters in the section's order; the ramps are
    // advanced once per sample as the filters need them.
    Pass pass;
    auto& stages = pass.stages;
    int& numStages = pass.numStages;

    if (rampValues (hpfRamp, pass.hpfMix, count))
        pass.add (filters[hpf1], pass.hpfMix).addSecond (filters[hpf2]);

    if (rampValues (smartHpfRamp, pass.smartHpfMix, count))
        pass.add (smartHpf, pass.smartHpfMix);

    // A filter at exactly 0 dB with an empty state passes every sample unchanged.
    for (int f = lowShelf; f <= highShelf; ++f)
        if (! filters[f].passesUnchanged())
            pass.add (filters[f], nullptr);

    for (auto& band : smartBandFilters)
        if (! band.passesUnchanged())
            pass.add (band, nullptr);

    const bool active[2] { active0, active1 };
    for (int k = 0; k < 2; ++k)
    {
        if (! active[k])
            continue;

        auto& band = dynamic[k];
        if (rampValues (band.onOffRamp(), pass.dynamicMix[k], count) && ! band.cutSection().passesUnchanged())
            pass.add (band.cutSection(), pass.dynamicMix[k]);
    }

    if (rampValues (lpfRamp, pass.lpfMix, count))
        pass.add (filters[lpf], pass.lpfMix);

    // Stage k takes pair t - k at step t: within a step the stages work on different
    // samples and do not wait for each other, while every sample still meets the
    // stages in order and every stage the samples in order.
    if (numStages == 0)
        return;

    float lr[2 * subBlock];
    for (int i = 0; i < count; ++i)
    {
        lr[2 * i] = left[i];
        lr[2 * i + 1] = right[i];
    }

    // Samples go in pairs: a stage reads and writes its state once per pair.
    const int pairs = (count + 1) / 2;
    for (int t = 0; t < pairs + numStages - 1; ++t)
    {
        const int first = std::max (0, t - pairs + 1);
        const int last = std::min (numStages - 1, t);
        for (int k = first; k <= last; ++k)
        {
            const int i = 2 * (t - k);
            stages[k].run (lr + 2 * i, i, std::min (2, count - i));
        }
    }

    for (int i = 0; i < count; ++i)
    {
        left[i] = lr[2 * i];
        right[i] = lr[2 * i + 1];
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
