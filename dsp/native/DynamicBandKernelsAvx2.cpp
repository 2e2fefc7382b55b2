/*
 * Runs the detectors of two bands, and on request the body reference's filter, side by side over
 * one sub-block, then hands the levels to the shared decision step. Each lane filters the same
 * mono sample, squares it and follows its power. Filter memories and powers are loaded before the
 * loop and written back after it, so sub-blocks must come in the order of the signal.
 */
#include "dsp/native/DynamicBandKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/DynamicBandStepsSse2.h"
#include "dsp/WideLoops.h"

#if LIRRA_WIDE_LOOPS
LIRRA_WIDE_BEGIN
namespace lirra::native::dynamicband::avx2
{
void detectBoth (State& a, State& b, const float* mono, const float* body, int n, const Followers& f,
                 BodyReference* reference) noexcept
{
    auto& da = a.detector;
    auto& db = b.detector;
    const __m128 rise = _mm_set1_ps (f.rise), fall = _mm_set1_ps (f.fall), floor = _mm_set1_ps (1e-12f);
    alignas (16) float levels[2 * maxRun];
    // The two detectors and the body reference (when asked for) in three double
    // lanes, their followers in three float lanes: the steps of the one-band form
    // and of the body reference's, lane by lane. Without a body reference its
    // lane filters silence.
    const BiquadCoefficients none { 0.0, 0.0, 0.0, 0.0, 0.0 };
    const BiquadCoefficients& dr = reference != nullptr ? reference->filter.c : none;
    // _mm256_setr_pd takes the lowest lane first: band a is lane 0, band b lane 1, the body
    // reference lane 2. Lane 3 is spare and stays at zero for finite input.
    const __m256d b0 = _mm256_setr_pd (da.c.b0, db.c.b0, dr.b0, 0.0), b1 = _mm256_setr_pd (da.c.b1, db.c.b1, dr.b1, 0.0),
                  b2 = _mm256_setr_pd (da.c.b2, db.c.b2, dr.b2, 0.0), a1 = _mm256_setr_pd (da.c.a1, db.c.a1, dr.a1, 0.0),
                  a2 = _mm256_setr_pd (da.c.a2, db.c.a2, dr.a2, 0.0);
    const bool withBody = reference != nullptr;
    __m256d s1 = _mm256_setr_pd (da.s1[0], db.s1[0], withBody ? reference->filter.s1[0] : 0.0, 0.0);
    __m256d s2 = _mm256_setr_pd (da.s2[0], db.s2[0], withBody ? reference->filter.s2[0] : 0.0, 0.0);
    __m128 power = _mm_setr_ps (a.bandPower, b.bandPower, withBody ? reference->power : 0.0f, 0.0f);
    float* const bodyOut = withBody ? reference->levels : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const __m256d x = _mm256_cvtps_pd (_mm_set1_ps (mono[i]));
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), s1);
        s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), s2);
        s2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));

        const __m128 h = _mm256_cvtpd_ps (y);
        const __m128 h2 = _mm_mul_ps (h, h);
        const __m128 rising = _mm_cmpgt_ps (h2, power);
        const __m128 step = _mm_sub_ps (h2, power);
        power = _mm_or_ps (_mm_and_ps (rising, _mm_add_ps (power, _mm_mul_ps (step, rise))),
                           _mm_andnot_ps (rising, _mm_add_ps (power, _mm_mul_ps (step, fall))));
        const __m128 level = _mm_add_ps (power, floor);
        StereoBiquad::storePair (levels + 2 * i, level);
        // _mm_movehl_ps brings lane 2 down to lane 0, the one _mm_store_ss writes, so the stored
        // body level already includes the floor.
        if (withBody)
            _mm_store_ss (bodyOut + i, _mm_movehl_ps (level, level));
    }

    alignas (32) double state[2][4];
    _mm256_store_pd (state[0], s1);
    _mm256_store_pd (state[1], s2);
    da.s1[0] = state[0][0];
    db.s1[0] = state[0][1];
    da.s2[0] = state[1][0];
    db.s2[0] = state[1][1];
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, power);
    if (withBody)
    {
        reference->filter.s1[0] = state[0][2];
        reference->filter.s2[0] = state[1][2];
        reference->power = lanes[2];
        // body is not read before this point, so with a reference the caller's pointer plays no
        // part; from here on it means the levels just written.
        body = bodyOut;
    }
    a.bandPower = lanes[0];
    b.bandPower = lanes[1];

    // The levels relative to the body, then their logarithms.
    alignas (16) float rel[2 * maxRun];
    // A band level of 1e-3 over a body level of 1e-4 gives 10, which is 10 dB. levels itself stays
    // linear, because decideBoth compares it with a gate given as a power.
    relativeToBody (levels, body, rel, n);
    powerToDbWide (rel, rel, 2 * n);

    decideBoth (a, b, levels, rel, body, n, f);
}
} // namespace lirra::native::dynamicband::avx2
LIRRA_WIDE_END
#endif
