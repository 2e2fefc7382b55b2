#include "dsp/EqSection.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
#include "dsp/EqFilterPass.h"
#include "dsp/OnePole.h"
#include "dsp/WideLoops.h" // the rule for the AVX2 forms, and LIRRA_WIDE_LOOPS

#include <algorithm>
#include <cstring>

namespace lirra
{
namespace
{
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
    runPass = choosePass();
    c16 = static_cast<float> (onePole (fs, 0.02, static_cast<double> (subBlock)));

    filterUpdate.prepare (fs, c16);

    const int rampLength = LinearRamp::lengthFor (fs, 10.0);
    for (auto* ramp : { &bank.hpfRamp, &bank.lpfRamp, &bank.smartHpfRamp })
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
    bank.clear();

    for (auto& band : dynamic)
        band.reset();
    bodyFilter.clear();
    bodyPower = 0.0f;

    snapAll = true;
    bandResting[0] = bandResting[1] = false;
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
        const bool filtersChanged = filterUpdate.update (settings, bank, snapAll);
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
        const bool steadyFilters = ! filtersChanged && bank.rampsSettled();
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
            flush.ran (EqFilterFlush::bodyFilterBit);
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
    flush.ran (EqFilterFlush::bodyFilterBit);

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
        pass.addMixed (bank.filters[EqFilters::hpf1], &bank.filters[EqFilters::hpf2], bank.hpfRamp, pass.hpfMix, count);
        if (pass.numStages > before)
            flush.ran (EqFilterFlush::bit (EqFilters::hpf1) | EqFilterFlush::bit (EqFilters::hpf2));

        before = pass.numStages;
        pass.addMixed (bank.smartHpf, nullptr, bank.smartHpfRamp, pass.smartHpfMix, count);
        if (pass.numStages > before)
            flush.ran (EqFilterFlush::smartHpfBit);

        // A filter at exactly 0 dB with an empty state passes every sample unchanged.
        for (int f = EqFilters::lowShelf; f <= EqFilters::highShelf; ++f)
        {
            if (! bank.filters[f].passesUnchanged())
            {
                pass.add (bank.filters[f]);
                flush.ran (EqFilterFlush::bit (f));
            }
        }

        for (int k = 0; k < maxSmartBands; ++k)
        {
            if (! bank.smartBands[k].passesUnchanged())
            {
                pass.add (bank.smartBands[k]);
                flush.ran (EqFilterFlush::smartBandBit0 << k);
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
        pass.addMixed (bank.filters[EqFilters::lpf], nullptr, bank.lpfRamp, pass.lpfMix, count);
        if (pass.numStages > before)
            flush.ran (EqFilterFlush::bit (EqFilters::lpf));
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
    flush.finish (bank, bodyFilter);

    for (int k = 0; k < 2; ++k)
    {
        if (bandResting[k])
            continue; // flushed at the end of the chunk it began to rest in
        dynamic[k].finishBlock();
        bandResting[k] = bandQuiet[k];
        restingSettings[k] = dynamicSettings[k];
    }

    bodyPower = tinyToZero (bodyPower, 1e-30f);
}
} // namespace lirra
