#include "dsp/EqSection.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
#include "dsp/EqFilterPass.h"
#include "dsp/EqResponse.h"
#include "dsp/OnePole.h"
#include "dsp/WideLoops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace lirra
{
namespace
{
constexpr float shelfQ = 0.7071f;
constexpr float typeSwitchGainDb = 0.02f; // a band this close to 0 dB may change type unheard
constexpr double bodyReferenceHz = 150.0; // the body of the voice, above rumble and plosives

float onePoleFloat (double fs, double seconds) noexcept
{
    return static_cast<float> (onePole (fs, seconds));
}

DynamicBandSettings bandSettings (bool on, float freq, float q, float range, float sens, float attack, float release) noexcept
{
    return { on, freq, q, range, sens, attack, release };
}

static_assert (EqSection::subBlock <= DynamicBand::maxDetectBlock, "the detectors take one sub-block at a time");
static_assert (EqSection::subBlock == native::eq::maxMixRun, "a ramp moves within one sub-block");

// The filter pass for this processor: AVX2 where it has it (and the tests allow it),
// else SSE2 where built; the plain build takes the plain one, for the tests to compare.
native::eq::Pass choosePass() noexcept
{
#if LIRRA_WIDE_LOOPS
    if (wideLoops::inUse())
        return native::eq::avx2::pass;
#endif
#if LIRRA_SSE2_LOOPS
    return native::eq::sse2::pass;
#else
    return native::eq::plain::pass;
#endif
}
} // namespace

void EqSection::prepare (double fs) noexcept
{
    sampleRate = fs;
    runPass = choosePass();
    c16 = static_cast<float> (onePole (fs, 0.02, static_cast<double> (subBlock)));

    const int rampLength = LinearRamp::lengthFor (fs, 10.0);
    for (auto* ramp : { &hpfRamp, &lpfRamp, &smartHpfRamp })
        ramp->setLength (rampLength);

    for (auto& band : dynamic)
        band.prepare (fs);

    bodyFilter.setCoefficients (design::highPass (fs, bodyReferenceHz, design::butterworthQ));
    followers.rise = onePoleFloat (fs, 0.002);
    followers.fall = onePoleFloat (fs, 0.03);
    followers.usual = onePoleFloat (fs, 2.5);
    followers.settle = onePoleFloat (fs, 0.01);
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
    bandResting[0] = bandResting[1] = false;
}

bool EqSection::updateFilters() noexcept
{
    const auto& s = settings;
#if LIRRA_SSE2_LOOPS
    // Every step below depends only on the settings and on state that a call changing
    // nothing left as it was (the smoothers, types and ramp targets): with the same
    // settings, bit for bit, the call would change nothing again. (The plain build
    // takes every step, for the tests to compare.)
    if (filtersResting && ! snapAll && std::memcmp (&s, &updatedSettings, sizeof s) == 0)
        return false;
#endif

    const bool changed = updateEveryFilter();
    updatedSettings = s;
    filtersResting = ! changed;
    return changed;
}

bool EqSection::updateEveryFilter() noexcept
{
    const auto& s = settings;
    const double fs = sampleRate;
    bool changed = snapAll;

    if (hpfSmoother.update (s.eqHpf, 0.0f, 1.0f, c16, snapAll))
    {
        changed = true;
        const double hz = hpfSmoother.frequency();
        filters[hpf1].setCoefficients (design::highPass (fs, hz, eqHpfStage1Q));
        filters[hpf2].setCoefficients (design::highPass (fs, hz, eqHpfStage2Q));
    }

    if (lowShelfSmoother.update (s.eqLowFreq, s.eqLowGain, shelfQ, c16, snapAll))
    {
        changed = true;
        filters[lowShelf].setCoefficients (design::lowShelf (fs, lowShelfSmoother.frequency(),
                                                             lowShelfSmoother.gain, lowShelfSmoother.q()),
                                           lowShelfSmoother.gain);
    }

    const float bellFreq[3] { s.b1Freq, s.b2Freq, s.b3Freq };
    const float bellGain[3] { s.b1Gain, s.b2Gain, s.b3Gain };
    const float bellQ[3] { s.b1Q, s.b2Q, s.b3Q };

    for (int b = 0; b < 3; ++b)
    {
        auto& sm = bellSmoothers[b];
        if (sm.update (bellFreq[b], bellGain[b], bellQ[b], c16, snapAll))
        {
            changed = true;
            filters[bell1 + b].setCoefficients (design::bell (fs, sm.frequency(), sm.q(), sm.gain), sm.gain);
        }
    }

    if (highShelfSmoother.update (s.eqHighFreq, s.eqHighGain, shelfQ, c16, snapAll))
    {
        changed = true;
        filters[highShelf].setCoefficients (design::highShelf (fs, highShelfSmoother.frequency(),
                                                               highShelfSmoother.gain, highShelfSmoother.q()),
                                            highShelfSmoother.gain);
    }

    if (lpfSmoother.update (s.eqLpf, 0.0f, shelfQ, c16, snapAll))
    {
        changed = true;
        filters[lpf].setCoefficients (design::lowPass (fs, lpfSmoother.frequency(), design::butterworthQ));
    }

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
    {
        if (smartHpfSmoother.update (std::max (s.smartHpfHz, smartHpfFloorHz), 0.0f, shelfQ, c16, snapAll))
        {
            changed = true;
            smartHpf.setCoefficients (design::highPass (fs, smartHpfSmoother.frequency(), design::butterworthQ));
        }
    }

    for (int k = 0; k < maxSmartBands; ++k)
        changed = updateSmartBand (k) || changed;

    return changed;
}

bool EqSection::updateBands() noexcept
{
    bool changed = false;
    for (int k = 0; k < 2; ++k)
    {
        if (bandResting[k])
            continue;
        if (dynamic[k].updateCoefficients (dynamicSettings[k], c16, snapAll))
        {
            changed = true;
            bandQuiet[k] = false;
        }
    }
    return changed;
}


bool EqSection::updateSmartBand (int k) noexcept
{
    auto& sm = smartBandSmoothers[k];
    const int count = std::clamp (settings.smartBandCount, 0, maxSmartBands);

    // A band beyond the count glides on its own values only: once a call has changed
    // nothing, the next one would change nothing either.
    if (k >= count && smartBandResting[k] && ! snapAll)
        return false;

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
    smartBandResting[k] = k >= count && ! redesign;
    return redesign; // every other change (a new type, a new place) redesigns too
}

void EqSection::process (float* left, float* right, int n, MeterBlock* meters) noexcept
{
    const auto& s = settings;
    dynamicSettings[0] = bandSettings (s.d1On, s.d1Freq, s.d1Q, s.d1Range, s.d1Sens, s.d1Attack, s.d1Release);
    dynamicSettings[1] = bandSettings (s.d2On, s.d2Freq, s.d2Q, s.d2Range, s.d2Sens, s.d2Attack, s.d2Release);
    dynamic[0].clearBlockMaximum();
    dynamic[1].clearBlockMaximum();

    for (int k = 0; k < 2; ++k)
    {
#if LIRRA_SSE2_LOOPS
        const auto& now = dynamicSettings[k];
        const auto& then = restingSettings[k];
        // Bit for bit: the switch, then the six values from freq on.
        bandResting[k] = bandResting[k] && ! snapAll && now.on == then.on
                      && std::memcmp (&now.freq, &then.freq, 6 * sizeof (float)) == 0;
#else
        bandResting[k] = false; // the plain build takes every step, for the tests to compare
#endif
        bandQuiet[k] = ! snapAll && ! dynamicSettings[k].on; // a band that is on never rests
    }

    for (int start = 0; start < n;)
    {
        const bool filtersChanged = updateFilters();
        const bool bandsChanged = updateBands();
        snapAll = false;

        const bool clear0 = dynamic[0].isClear(), clear1 = dynamic[1].isClear();
        const bool active0 = beginBand (0);
        const bool active1 = beginBand (1);

#if LIRRA_SSE2_LOOPS
        // When this update changed none of the filters and no ramp moves, every later
        // update of the chunk would change nothing either. With no dynamic band
        // listening, the rest of the chunk is then one run; with bands listening, the
        // filters before and after the bands are.
        const bool steadyFilters = ! filtersChanged && hpfRamp.isSettled() && lpfRamp.isSettled()
                                && smartHpfRamp.isSettled();
        const bool quiet = steadyFilters && ! bandsChanged && ! active0 && ! active1 && clear0 && clear1;
        if (steadyFilters && (active0 || active1) && n - start > subBlock)
        {
            processAroundBands (left + start, right + start, n - start, active0, active1);
            break;
        }
        const int count = quiet ? n - start : std::min (n - start, subBlock);
#else
        static_cast<void> (filtersChanged || bandsChanged);
        static_cast<void> (clear0 && clear1);
        const int count = std::min (n - start, subBlock);
#endif

        // The detectors listen to the section's input and steer the cut only from the
        // next coefficient update on, so they can run ahead of the filters.
        if (active0 || active1)
            detect (left + start, right + start, count, active0, active1);

        filter (left + start, right + start, count, active0, active1);
        start += count;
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
    alignas (16) float mono[subBlock];
    blocks::monoOf (left, right, mono, count);
    detectMono (mono, count, active0, active1);
}

void EqSection::detectMono (const float* mono, int count, bool active0, bool active1) noexcept
{
    alignas (16) float body[subBlock];
    if (active0 && active1)
    {
        // Both bands listening: the body reference in a spare lane of their detectors.
        DynamicBand::BodyReference both { bodyFilter, bodyPower, body };
        if (DynamicBand::detectWithBody (dynamic[0], dynamic[1], both, mono, count, followers))
        {
            filtersRun |= bodyFilterBit;
            return;
        }
    }

    BiquadRun reference (bodyFilter, 0);
    float power = bodyPower; // in a register: the arrays are floats too
    for (int i = 0; i < count; ++i)
    {
        const float e = reference (mono[i]);
        power = blocks::follow (power, e * e, followers.rise, followers.fall);
        body[i] = power + 1e-12f;
    }
    reference.store();
    bodyPower = power;
    filtersRun |= bodyFilterBit;

    if (active0)
        DynamicBand::detect (dynamic[0], active1 ? &dynamic[1] : nullptr, mono, body, count, followers);
    else if (active1)
        DynamicBand::detect (dynamic[1], nullptr, mono, body, count, followers);
}

void EqSection::filter (float* left, float* right, int count, bool active0, bool active1, Filters which) noexcept
{
    // Each sample goes through the filters in the section's order; the ramps are
    // advanced once per sample as the filters need them (only while they move, so
    // a run longer than a sub-block has every ramp settled).
    EqFilterPass pass;

    if (which == Filters::all || which == Filters::beforeBands)
    {
        int before = pass.numStages;
        pass.addMixed (filters[hpf1], &filters[hpf2], hpfRamp, pass.hpfMix, count);
        if (pass.numStages > before)
            filtersRun |= (1u << hpf1) | (1u << hpf2);

        before = pass.numStages;
        pass.addMixed (smartHpf, nullptr, smartHpfRamp, pass.smartHpfMix, count);
        if (pass.numStages > before)
            filtersRun |= smartHpfBit;

        // A filter at exactly 0 dB with an empty state passes every sample unchanged.
        for (int f = lowShelf; f <= highShelf; ++f)
        {
            if (! filters[f].passesUnchanged())
            {
                pass.add (filters[f]);
                filtersRun |= 1u << f;
            }
        }

        for (int k = 0; k < maxSmartBands; ++k)
        {
            if (! smartBandFilters[k].passesUnchanged())
            {
                pass.add (smartBandFilters[k]);
                filtersRun |= smartBandBit0 << k;
            }
        }
    }

    if (which == Filters::all || which == Filters::bands)
    {
        const bool active[2] { active0, active1 };
        for (int k = 0; k < 2; ++k)
        {
            if (! active[k])
                continue;

            auto& band = dynamic[k];
            const int before = pass.numStages;
            pass.addMixed (band.cutSection(), nullptr, band.onOffRamp(), pass.dynamicMix[k], count);
            if (pass.numStages > before && band.cutSection().passesUnchanged())
                --pass.numStages; // its ramp was advanced all the same
        }
    }

    if (which == Filters::all || which == Filters::afterBands)
    {
        const int before = pass.numStages;
        pass.addMixed (filters[lpf], nullptr, lpfRamp, pass.lpfMix, count);
        if (pass.numStages > before)
            filtersRun |= 1u << lpf;
    }

    if (pass.numStages == 0)
        return;

    runPass (pass.stages, pass.numStages, pass.perSample, left, right, count);
}

#if LIRRA_SSE2_LOOPS
void EqSection::processAroundBands (float* left, float* right, int n, bool active0, bool active1) noexcept
{
    // The detectors listen to the section's input, which the filters before the bands
    // are about to change.
    alignas (16) float mono[native::eq::maxRun];
    blocks::monoOf (left, right, mono, n);

    filter (left, right, n, false, false, Filters::beforeBands);

    // The bands sub-block by sub-block, each sub-block after its own update (the
    // first one's is done): the same steps, in the same order, as for the whole
    // section sub-block by sub-block.
    for (int start = 0; start < n; start += subBlock)
    {
        const int count = std::min (n - start, subBlock);
        if (start > 0)
        {
            updateBands();
            active0 = beginBand (0);
            active1 = beginBand (1);
        }

        if (active0 || active1)
            detectMono (mono + start, count, active0, active1);

        filter (left + start, right + start, count, active0, active1, Filters::bands);
    }

    filter (left, right, n, false, false, Filters::afterBands);
}
#endif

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

#if LIRRA_SSE2_LOOPS
    // Only the filters that ran: the others keep the state they were flushed to (or
    // cleared). The plain build flushes every one, for the tests to compare.
    const std::uint32_t flushing = filtersRun;
#else
    const std::uint32_t flushing = ~0u;
#endif
    filtersRun = 0;

    for (int f = 0; f < numStaticFilters; ++f)
        if ((flushing & (1u << f)) != 0)
            filters[f].flush();
    if ((flushing & smartHpfBit) != 0)
        smartHpf.flush();
    for (int k = 0; k < maxSmartBands; ++k)
        if ((flushing & (smartBandBit0 << k)) != 0)
            smartBandFilters[k].flush();

    for (int k = 0; k < 2; ++k)
    {
        if (bandResting[k])
            continue; // flushed at the end of the chunk it began to rest in
        dynamic[k].finishBlock();
        bandResting[k] = bandQuiet[k];
        restingSettings[k] = dynamicSettings[k];
    }

    bodyPower = tinyToZero (bodyPower, 1e-30f);
    if ((flushing & bodyFilterBit) != 0)
        bodyFilter.flush();
}
} // namespace lirra
