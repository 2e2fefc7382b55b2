#include "dsp/EqSection.h"

#include "dsp/BlockOps.h"
#include "dsp/Cleaning.h"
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
} // namespace

void EqSection::prepare (double fs) noexcept
{
    sampleRate = fs;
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

namespace
{
// One step of the filter pass: one filter, or the two EQ high-pass stages in
// series, optionally mixed in (x + (y - x) r, the filter running only while r > 0)
// by a steady value or by a value per sample.
struct Stage
{
    Biquad* first;
    Biquad* second;       // null, or the filter after `first`, mixed in together
    const float* values;  // per-sample mix values, or null
    float steady;         // the mix when `values` is null
    bool mixed;
};

// The filters of one run in order, with the ramp values they are mixed in by.
constexpr int maxRun = 512; // the longest chunk the engine passes

struct Pass
{
    static constexpr int maxStages = 16; // 2 pass filters, smart high-pass, 5 + 4 bands, 2 dynamic cuts

    void add (Biquad& f, Biquad* second = nullptr) noexcept { stages[numStages++] = { &f, second, nullptr, 1.0f, false }; }

    // Adds the filter mixed in by a ramp (advanced once per sample while it moves),
    // unless the ramp holds it out for the whole run.
    void addMixed (Biquad& f, Biquad* second, LinearRamp& ramp, float* values, int count) noexcept
    {
        if (ramp.isSettled())
        {
            if (ramp.current > 0.0f)
                stages[numStages++] = { &f, second, nullptr, ramp.current, true };
            return;
        }

        bool any = false;
        for (int i = 0; i < count; ++i)
        {
            values[i] = ramp.advance();
            any = any || values[i] > 0.0f;
        }
        if (any)
        {
            stages[numStages++] = { &f, second, values, 0.0f, true };
            perSample = true;
        }
    }

    float hpfMix[EqSection::subBlock], smartHpfMix[EqSection::subBlock], lpfMix[EqSection::subBlock];
    float dynamicMix[2][EqSection::subBlock];
    Stage stages[maxStages];
    int numStages = 0;
    bool perSample = false; // some stage has a mix value per sample
};

#if LIRRA_SSE2_LOOPS
// Planar left and right samples into left/right pairs; lr holds 2 * n floats and is
// 16-byte aligned.
inline void interleave (const float* left, const float* right, float* lr, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 l = _mm_loadu_ps (left + i), r = _mm_loadu_ps (right + i);
        _mm_store_ps (lr + 2 * i, _mm_unpacklo_ps (l, r));
        _mm_store_ps (lr + 2 * i + 4, _mm_unpackhi_ps (l, r));
    }
    for (; i < n; ++i)
    {
        lr[2 * i] = left[i];
        lr[2 * i + 1] = right[i];
    }
}

// The pairs back into planar left and right samples.
inline void deinterleave (const float* lr, float* left, float* right, int n) noexcept
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = _mm_load_ps (lr + 2 * i), b = _mm_load_ps (lr + 2 * i + 4);
        _mm_storeu_ps (left + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (right + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    for (; i < n; ++i)
    {
        left[i] = lr[2 * i];
        right[i] = lr[2 * i + 1];
    }
}

// A stage whose mix holds for the whole run, with its coefficients and state in
// registers' reach.
struct SteadyStage
{
    StereoBiquad k1, k2;
    __m128d a1, a2, c1, c2;
    __m128 mix;
    bool pair, mixed;

    // Four samples of interleaved left/right pairs, in order.
    void runFour (float* lr) noexcept
    {
        const __m128 x01 = _mm_load_ps (lr), x23 = _mm_load_ps (lr + 4);
        __m128 y01 = stepPairs (k1, a1, a2, x01, true);
        __m128 y23 = stepPairs (k1, a1, a2, x23, true);
        if (pair)
        {
            y01 = stepPairs (k2, c1, c2, y01, true);
            y23 = stepPairs (k2, c1, c2, y23, true);
        }
        if (mixed)
        {
            y01 = _mm_add_ps (x01, _mm_mul_ps (_mm_sub_ps (y01, x01), mix));
            y23 = _mm_add_ps (x23, _mm_mul_ps (_mm_sub_ps (y23, x23), mix));
        }
        _mm_store_ps (lr, y01);
        _mm_store_ps (lr + 4, y23);
    }

    // Up to four samples, in order.
    void run (float* lr, int count) noexcept
    {
        if (count == 4)
        {
            runFour (lr);
            return;
        }

        for (int j = 0; j < count; j += 2)
        {
            const bool two = j + 1 < count;
            const __m128 x = two ? _mm_loadu_ps (lr + 2 * j) : StereoBiquad::loadPair (lr + 2 * j);
            __m128 y = stepPairs (k1, a1, a2, x, two);
            if (pair)
                y = stepPairs (k2, c1, c2, y, two);
            if (mixed)
                y = _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (y, x), mix));
            if (two)
                _mm_storeu_ps (lr + 2 * j, y);
            else
                StereoBiquad::storePair (lr + 2 * j, y);
        }
    }

    // One or two left/right pairs (l0 r0 l1 r1), the first one first.
    static __m128 stepPairs (const StereoBiquad& k, __m128d& s1, __m128d& s2, __m128 x, bool two) noexcept
    {
        const __m128 y0 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (x)));
        if (! two)
            return y0;
        const __m128 y1 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_movehl_ps (x, x))));
        return _mm_movelh_ps (y0, y1);
    }
};

// Every stage with a steady mix, over a run of any length: the stages staggered in
// groups of four samples, stage k taking group t - k at step t, so that within a
// step the stages work on different samples and do not wait for each other, while
// every sample still meets the stages in order and every stage the samples in order.
void runSteady (const Stage* stages, int numStages, float* left, float* right, int n) noexcept
{
    SteadyStage steady[Pass::maxStages];
    for (int k = 0; k < numStages; ++k)
    {
        const auto& st = stages[k];
        auto& s = steady[k];
        s.k1 = StereoBiquad (st.first->c);
        s.a1 = _mm_loadu_pd (st.first->s1);
        s.a2 = _mm_loadu_pd (st.first->s2);
        s.pair = st.second != nullptr;
        if (s.pair)
        {
            s.k2 = StereoBiquad (st.second->c);
            s.c1 = _mm_loadu_pd (st.second->s1);
            s.c2 = _mm_loadu_pd (st.second->s2);
        }
        s.mixed = st.mixed;
        s.mix = _mm_set1_ps (st.steady);
    }

    alignas (16) float lr[2 * maxRun];
    interleave (left, right, lr, n);

    const int groups = (n + 3) / 4, fullGroups = n / 4;
    for (int t = 0; t < groups + numStages - 1; ++t)
    {
        // Once every stage has started, and before the last group: four samples each.
        if (t >= numStages - 1 && t < fullGroups)
        {
            for (int k = 0; k < numStages; ++k)
                steady[k].runFour (lr + 8 * (t - k));
            continue;
        }

        const int first = std::max (0, t - groups + 1);
        const int last = std::min (numStages - 1, t);
        for (int k = first; k <= last; ++k)
        {
            const int j = 4 * (t - k);
            steady[k].run (lr + 2 * j, std::min (4, n - j));
        }
    }

    deinterleave (lr, left, right, n);

    for (int k = 0; k < numStages; ++k)
    {
        _mm_storeu_pd (stages[k].first->s1, steady[k].a1);
        _mm_storeu_pd (stages[k].first->s2, steady[k].a2);
        if (steady[k].pair)
        {
            _mm_storeu_pd (stages[k].second->s1, steady[k].c1);
            _mm_storeu_pd (stages[k].second->s2, steady[k].c2);
        }
    }
}

#if LIRRA_WIDE_LOOPS
} // namespace
LIRRA_WIDE_BEGIN
namespace
{
// Two neighbouring one-filter stages in the lanes of one register: stage k in the
// low lanes on a group of samples, stage k + 1 in the high lanes on the group
// before it (which stage k finished a step earlier).
struct SteadyStagePair
{
    __m256d b0, b1, b2, a1, a2, s1, s2;
    __m128 mix, mixed; // per lane: the steady mix, and all ones where the stage is mixed in

    void load (const Stage& low, const Stage& high) noexcept
    {
        const auto& p = low.first->c;
        const auto& q = high.first->c;
        b0 = _mm256_setr_pd (p.b0, p.b0, q.b0, q.b0);
        b1 = _mm256_setr_pd (p.b1, p.b1, q.b1, q.b1);
        b2 = _mm256_setr_pd (p.b2, p.b2, q.b2, q.b2);
        a1 = _mm256_setr_pd (p.a1, p.a1, q.a1, q.a1);
        a2 = _mm256_setr_pd (p.a2, p.a2, q.a2, q.a2);
        s1 = _mm256_setr_pd (low.first->s1[0], low.first->s1[1], high.first->s1[0], high.first->s1[1]);
        s2 = _mm256_setr_pd (low.first->s2[0], low.first->s2[1], high.first->s2[0], high.first->s2[1]);
        mix = _mm_setr_ps (low.steady, low.steady, high.steady, high.steady);
        const float lowMixed = low.mixed ? -1.0f : 0.0f, highMixed = high.mixed ? -1.0f : 0.0f; // sign bits
        mixed = _mm_setr_ps (lowMixed, lowMixed, highMixed, highMixed);
    }

    void store (const Stage& low, const Stage& high) const noexcept
    {
        alignas (32) double a[4], b[4];
        _mm256_store_pd (a, s1);
        _mm256_store_pd (b, s2);
        low.first->s1[0] = a[0];
        low.first->s1[1] = a[1];
        high.first->s1[0] = a[2];
        high.first->s1[1] = a[3];
        low.first->s2[0] = b[0];
        low.first->s2[1] = b[1];
        high.first->s2[0] = b[2];
        high.first->s2[1] = b[3];
    }

    // One sample of each stage's group: lo and hi point at a left/right pair.
    void step (float* lo, float* hi) noexcept
    {
        const __m128 x = _mm_movelh_ps (StereoBiquad::loadPair (lo), StereoBiquad::loadPair (hi));
        const __m256d xd = _mm256_cvtps_pd (x);
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, xd), s1);
        s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, xd), _mm256_mul_pd (a1, y)), s2);
        s2 = _mm256_sub_pd (_mm256_mul_pd (b2, xd), _mm256_mul_pd (a2, y));
        const __m128 yf = _mm256_cvtpd_ps (y);
        const __m128 out = _mm_blendv_ps (yf, _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (yf, x), mix)), mixed);
        StereoBiquad::storePair (lo, out);
        StereoBiquad::storePair (hi, _mm_movehl_ps (out, out));
    }

    // As step, for a stage whose group is shorter or missing (null): its lanes
    // compute on a spare pair and keep their state.
    void stepPartly (float* lo, float* hi) noexcept
    {
        alignas (16) float spare[4] {};
        const bool lowRuns = lo != nullptr, highRuns = hi != nullptr;
        const __m256d keep1 = s1, keep2 = s2;
        step (lowRuns ? lo : spare, highRuns ? hi : spare + 2);
        const long long keepLow = lowRuns ? 0 : -1, keepHigh = highRuns ? 0 : -1;
        const __m256d kept = _mm256_castsi256_pd (_mm256_setr_epi64x (keepLow, keepLow, keepHigh, keepHigh));
        s1 = _mm256_blendv_pd (s1, keep1, kept);
        s2 = _mm256_blendv_pd (s2, keep2, kept);
    }
};

// runSteady with neighbouring one-filter stages paired in the lanes of one register.
void runSteadyWide (const Stage* stages, int numStages, float* left, float* right, int n) noexcept
{
    // Units in the order of the stages: a pair of one-filter stages, or one stage.
    struct Unit
    {
        int stage;
        bool paired;
    };
    Unit units[Pass::maxStages];
    int numUnits = 0;
    SteadyStage single[Pass::maxStages];
    SteadyStagePair pairs[Pass::maxStages]; // at the index of the pair's first stage

    for (int k = 0; k < numStages;)
    {
        const bool paired = k + 1 < numStages && stages[k].second == nullptr && stages[k + 1].second == nullptr;
        units[numUnits++] = { k, paired };
        if (paired)
        {
            pairs[k].load (stages[k], stages[k + 1]);
            k += 2;
            continue;
        }

        const auto& st = stages[k];
        auto& s = single[k];
        s.k1 = StereoBiquad (st.first->c);
        s.a1 = _mm_loadu_pd (st.first->s1);
        s.a2 = _mm_loadu_pd (st.first->s2);
        s.pair = st.second != nullptr;
        if (s.pair)
        {
            s.k2 = StereoBiquad (st.second->c);
            s.c1 = _mm_loadu_pd (st.second->s1);
            s.c2 = _mm_loadu_pd (st.second->s2);
        }
        s.mixed = st.mixed;
        s.mix = _mm_set1_ps (st.steady);
        ++k;
    }

    alignas (32) float lr[2 * maxRun];
    interleave (left, right, lr, n);

    const int groups = (n + 3) / 4, fullGroups = n / 4;
    const auto samplesIn = [&] (int g) noexcept { return g >= 0 && g < groups ? std::min (4, n - 4 * g) : 0; };
    for (int t = 0; t < groups + numStages - 1; ++t)
    {
        // Once every stage has started, and before the last group: four samples each.
        if (t >= numStages - 1 && t < fullGroups)
        {
            for (int u = 0; u < numUnits; ++u)
            {
                const int k = units[u].stage;
                float* const lo = lr + 8 * (t - k);
                if (! units[u].paired)
                {
                    single[k].runFour (lo);
                    continue;
                }
                auto& pair = pairs[k];
                for (int j = 0; j < 4; ++j)
                    pair.step (lo + 2 * j, lo - 8 + 2 * j);
            }
            continue;
        }

        for (int u = 0; u < numUnits; ++u)
        {
            const int k = units[u].stage;
            const int g = t - k;
            if (! units[u].paired)
            {
                if (g >= 0 && g < groups)
                    single[k].run (lr + 8 * g, samplesIn (g));
                continue;
            }

            const int low = samplesIn (g), high = samplesIn (g - 1);
            auto& pair = pairs[k];
            if (low == 4 && high == 4)
            {
                float* const lo = lr + 8 * g;
                for (int j = 0; j < 4; ++j)
                    pair.step (lo + 2 * j, lo - 8 + 2 * j);
            }
            else
            {
                for (int j = 0; j < std::max (low, high); ++j)
                    pair.stepPartly (j < low ? lr + 8 * g + 2 * j : nullptr,
                                     j < high ? lr + 8 * (g - 1) + 2 * j : nullptr);
            }
        }
    }

    deinterleave (lr, left, right, n);

    for (int u = 0; u < numUnits; ++u)
    {
        const int k = units[u].stage;
        if (units[u].paired)
        {
            pairs[k].store (stages[k], stages[k + 1]);
            continue;
        }
        _mm_storeu_pd (stages[k].first->s1, single[k].a1);
        _mm_storeu_pd (stages[k].first->s2, single[k].a2);
        if (single[k].pair)
        {
            _mm_storeu_pd (stages[k].second->s1, single[k].c1);
            _mm_storeu_pd (stages[k].second->s2, single[k].c2);
        }
    }
}
} // namespace
LIRRA_WIDE_END
namespace
{
#endif

// One filter with a steady mix and nothing to stagger it with: straight over both
// channels, four samples at a time, without pairing left and right samples first.
// The operations of runSteady's.
void runAlone (const Stage& stage, float* left, float* right, int n) noexcept
{
    if (stage.mixed)
    {
        blocks::filterStereoMixed (*stage.first, left, right, n, stage.steady);
        return;
    }

    Biquad& f = *stage.first;
    const StereoBiquad k (f.c);
    __m128d s1 = _mm_loadu_pd (f.s1), s2 = _mm_loadu_pd (f.s2);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 yl, yr;
        blocks::stepFour (k, s1, s2, _mm_loadu_ps (left + i), _mm_loadu_ps (right + i), yl, yr);
        _mm_storeu_ps (left + i, yl);
        _mm_storeu_ps (right + i, yr);
    }
    for (; i < n; ++i)
        blocks::stepOne (k, s1, s2, left[i], right[i]);
    _mm_storeu_pd (f.s1, s1);
    _mm_storeu_pd (f.s2, s2);
}

// While a ramp moves (at most one sub-block): the filters staggered over the
// sub-block, stage k taking pair t - k at step t, so that within a step the stages
// work on different samples and do not wait for each other, while every sample
// still meets the stages in order and every stage the samples in order.
void runStaggered (const Stage* stages, int numStages, float* left, float* right, int count) noexcept
{
    struct Step
    {
        StereoBiquad first, second;
        const float* mix; // null: not mixed
    };

    Step steps[Pass::maxStages];
    float steadyMix[Pass::maxStages][EqSection::subBlock];
    for (int k = 0; k < numStages; ++k)
    {
        const auto& st = stages[k];
        steps[k].first = StereoBiquad (st.first->c);
        if (st.second != nullptr)
            steps[k].second = StereoBiquad (st.second->c);
        steps[k].mix = st.values;
        if (st.mixed && st.values == nullptr)
        {
            std::fill (steadyMix[k], steadyMix[k] + count, st.steady);
            steps[k].mix = steadyMix[k];
        }
    }

    float lr[2 * EqSection::subBlock];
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
            const auto& st = stages[k];
            const float* const mix = steps[k].mix == nullptr ? nullptr : steps[k].mix + i;
            if (st.second == nullptr)
                StereoBiquad::processSamples (steps[k].first, *st.first, lr + 2 * i, std::min (2, count - i), mix);
            else
                StereoBiquad::processSamplesPair (steps[k].first, *st.first, steps[k].second, *st.second,
                                                  lr + 2 * i, std::min (2, count - i), mix);
        }
    }

    for (int i = 0; i < count; ++i)
    {
        left[i] = lr[2 * i];
        right[i] = lr[2 * i + 1];
    }
}
#else
// Each sample through each filter in turn, one channel at a time.
void runPlain (const Stage* stages, int numStages, float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < numStages; ++k)
        {
            const auto& st = stages[k];
            const float r = st.values != nullptr ? st.values[i] : st.steady;
            if (st.mixed && ! (r > 0.0f))
                continue;

            for (int ch = 0; ch < 2; ++ch)
            {
                float& x = ch == 0 ? left[i] : right[i];
                float y = st.first->process (ch, x);
                if (st.second != nullptr)
                    y = st.second->process (ch, y);
                x = st.mixed ? x + (y - x) * r : y;
            }
        }
    }
}
#endif
} // namespace

void EqSection::filter (float* left, float* right, int count, bool active0, bool active1, Filters which) noexcept
{
    // Each sample goes through the filters in the section's order; the ramps are
    // advanced once per sample as the filters need them (only while they move, so
    // a run longer than a sub-block has every ramp settled).
    Pass pass;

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

#if LIRRA_SSE2_LOOPS
    if (pass.numStages == 1 && ! pass.perSample && pass.stages[0].second == nullptr)
        runAlone (pass.stages[0], left, right, count);
    else if (pass.perSample)
        runStaggered (pass.stages, pass.numStages, left, right, count);
 #if LIRRA_WIDE_LOOPS
    else if (count >= 4 * subBlock && wideLoops::inUse())
        runSteadyWide (pass.stages, pass.numStages, left, right, count);
 #endif
    else
        runSteady (pass.stages, pass.numStages, left, right, count);
#else
    runPlain (pass.stages, pass.numStages, left, right, count);
#endif
}

#if LIRRA_SSE2_LOOPS
void EqSection::processAroundBands (float* left, float* right, int n, bool active0, bool active1) noexcept
{
    // The detectors listen to the section's input, which the filters before the bands
    // are about to change.
    alignas (16) float mono[maxRun];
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
