#pragma once

// The steps both dynamic band run forms take alike, in SSE2: the levels relative to
// the body and the decisions sample by sample. Included by each form's file, so that
// each inlines them; internal linkage, built for the instruction set of the run that
// calls them.
#include "dsp/native/DynamicBandKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/StereoBiquad.h"

#include <cstdint>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::dynamicband
{
namespace
{
// Both bands' levels (side by side for each sample) over the body power of the sample.
inline void relativeToBody (const float* levels, const float* body, float* rel, int n) noexcept
{
    int i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128 level = _mm_load_ps (levels + 2 * i);
        const __m128 bodies = _mm_setr_ps (body[i], body[i], body[i + 1], body[i + 1]);
        _mm_store_ps (rel + 2 * i, _mm_div_ps (level, bodies));
    }
    for (; i < n; ++i)
    {
        rel[2 * i] = levels[2 * i] / body[i];
        rel[2 * i + 1] = levels[2 * i + 1] / body[i];
    }
}

// One band's decisions for two bands at once, band a in lane 0 and band b in lane 1:
// the branches of the one-band form become masks, lane by lane the same steps.
// `levels` and `rel` hold the bands' values side by side for each sample.
inline void decideBoth (State& a, State& b, const float* levels, const float* rel, const float* body, int n,
                        const Followers& f) noexcept
{
    const auto pair = [] (float x, float y) noexcept { return _mm_setr_ps (x, y, 0.0f, 0.0f); };
    __m128 usual = pair (a.usualLevel, b.usualLevel), reduction = pair (a.gr, b.gr);
    __m128 maximum = pair (a.blockMaximum, b.blockMaximum);
    const __m128 threshold = pair (a.threshold, b.threshold);
    const __m128 range = pair (a.rangeLimit, b.rangeLimit);
    const __m128 attack = pair (a.attackCoefficient, b.attackCoefficient);
    const __m128 release = pair (a.releaseCoefficient, b.releaseCoefficient);
    const __m128 settleStep = _mm_set1_ps (f.settle), usualStep = _mm_set1_ps (f.usual);
    const __m128 bandGate = _mm_set1_ps (bandGatePower), zero = _mm_setzero_ps();
    const __m128 half = _mm_set1_ps (kneeDb * 0.5f), twoKnee = _mm_set1_ps (2.0f * kneeDb);
    const __m128 scale = _mm_set1_ps (0.8f);
    __m128i settleLeft = _mm_setr_epi32 (a.settleLeft, b.settleLeft, 0, 0);
    bool valid[2] { a.usualValid, b.usualValid };
    __m128 validMask = _mm_castsi128_ps (_mm_setr_epi32 (valid[0] ? -1 : 0, valid[1] ? -1 : 0, 0, 0));

    // The gate: the band above -75 dB and the body above -60 dB.
    const auto gateAt = [&] (int i, __m128 level) noexcept
    {
        return body[i] > bodyGatePower ? _mm_cmpgt_ps (level, bandGate) : zero;
    };

    // softKnee (rel - usual - threshold, 4 dB) * 0.8, at most the range, where
    // `cutting`; then the reduction follows it.
    const auto cut = [&] (__m128 r, __m128 cutting) noexcept
    {
        const __m128 x = _mm_sub_ps (_mm_sub_ps (r, usual), threshold);
        const __m128 kx = _mm_add_ps (x, half);
        const __m128 bent = _mm_div_ps (_mm_mul_ps (kx, kx), twoKnee);
        const __m128 inKnee = _mm_cmplt_ps (x, half);
        __m128 excess = _mm_or_ps (_mm_and_ps (inKnee, bent), _mm_andnot_ps (inKnee, x));
        excess = _mm_andnot_ps (_mm_cmple_ps (x, _mm_sub_ps (zero, half)), excess);
        const __m128 target = _mm_and_ps (cutting, _mm_min_ps (range, _mm_mul_ps (scale, excess)));

        const __m128 rising = _mm_cmpgt_ps (target, reduction);
        const __m128 towards = _mm_sub_ps (target, reduction);
        reduction = _mm_or_ps (_mm_and_ps (rising, _mm_add_ps (reduction, _mm_mul_ps (towards, attack))),
                               _mm_andnot_ps (rising, _mm_add_ps (reduction, _mm_mul_ps (towards, release))));
        maximum = _mm_max_ps (reduction, maximum);
    };

    if (valid[0] && valid[1] && a.settleLeft <= 0 && b.settleLeft <= 0)
    {
        // Both usual levels taken and settled (the common case): no first measurement
        // and no settling can happen, so the steps below are those of the loop after
        // with those masks all clear.
        for (int i = 0; i < n; ++i)
        {
            const __m128 r = StereoBiquad::loadPair (rel + 2 * i);
            const __m128 gate = gateAt (i, StereoBiquad::loadPair (levels + 2 * i));
            usual = _mm_or_ps (_mm_and_ps (gate, _mm_add_ps (usual, _mm_mul_ps (_mm_sub_ps (r, usual), usualStep))),
                               _mm_andnot_ps (gate, usual));
            cut (r, gate);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const __m128 r = StereoBiquad::loadPair (rel + 2 * i);
            const __m128 gate = gateAt (i, StereoBiquad::loadPair (levels + 2 * i));

            // The first measurement is taken as it is, and starts the settling time.
            const __m128 first = _mm_andnot_ps (validMask, gate);
            if (_mm_movemask_ps (first) != 0)
            {
                const int firstMask = _mm_movemask_ps (first);
                usual = _mm_or_ps (_mm_and_ps (first, r), _mm_andnot_ps (first, usual));
                validMask = _mm_or_ps (validMask, first);
                const __m128i started = _mm_castps_si128 (first);
                settleLeft = _mm_or_si128 (_mm_and_si128 (started, _mm_set1_epi32 (f.settleSamples)),
                                           _mm_andnot_si128 (started, settleLeft));
                valid[0] = valid[0] || (firstMask & 1) != 0;
                valid[1] = valid[1] || (firstMask & 2) != 0;
            }

            const __m128 settling = _mm_and_ps (gate, _mm_castsi128_ps (_mm_cmpgt_epi32 (settleLeft, _mm_setzero_si128())));
            settleLeft = _mm_add_epi32 (settleLeft, _mm_castps_si128 (settling)); // -1 where settling
            const __m128 step = _mm_or_ps (_mm_and_ps (settling, settleStep), _mm_andnot_ps (settling, usualStep));
            usual = _mm_or_ps (_mm_and_ps (gate, _mm_add_ps (usual, _mm_mul_ps (_mm_sub_ps (r, usual), step))),
                               _mm_andnot_ps (gate, usual));
            cut (r, _mm_andnot_ps (settling, gate));
        }
    }

    alignas (16) float lanes[3][4];
    alignas (16) std::int32_t left[4];
    _mm_store_ps (lanes[0], usual);
    _mm_store_ps (lanes[1], reduction);
    _mm_store_ps (lanes[2], maximum);
    _mm_store_si128 (reinterpret_cast<__m128i*> (left), settleLeft);
    State* const both[2] { &a, &b };
    for (int k = 0; k < 2; ++k)
    {
        both[k]->usualLevel = lanes[0][k];
        both[k]->gr = lanes[1][k];
        both[k]->blockMaximum = lanes[2][k];
        both[k]->settleLeft = left[k];
        both[k]->usualValid = valid[k];
    }
}
} // namespace
} // namespace lirra::native::dynamicband
#endif
