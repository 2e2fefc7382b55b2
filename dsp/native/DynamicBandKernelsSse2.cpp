/*
 * Measures two bands over one sub-block with their detectors in the two lanes of SSE2 registers,
 * then leaves the cut to decideBoth. The body levels come ready-made from the caller, and both
 * states are read before the loop and written back after it, so the next sub-block carries on from
 * there.
 */
#include "dsp/native/DynamicBandKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/DynamicBandStepsSse2.h"
#include "dsp/WideLoops.h"

#if LIRRA_SSE2_LOOPS
namespace lirra::native::dynamicband::sse2
{
void detectBoth (State& a, State& b, const float* mono, const float* body, int n, const Followers& f,
                 BodyReference* reference) noexcept
{
    auto& da = a.detector;
    auto& db = b.detector;
    const __m128 rise = _mm_set1_ps (f.rise), fall = _mm_set1_ps (f.fall), floor = _mm_set1_ps (1e-12f);
    alignas (16) float levels[2 * maxRun];
    // The two detectors in one pair of double lanes, their followers in two float
    // lanes: the steps of the one-band form, lane by lane.
    static_cast<void> (reference); // the wide build only
    // _mm_set_pd takes the upper lane first, so band a, written last, sits in lane 0, matching the
    // order of _mm_setr_ps for power.
    const __m128d b0 = _mm_set_pd (db.c.b0, da.c.b0), b1 = _mm_set_pd (db.c.b1, da.c.b1),
                  b2 = _mm_set_pd (db.c.b2, da.c.b2), a1 = _mm_set_pd (db.c.a1, da.c.a1),
                  a2 = _mm_set_pd (db.c.a2, da.c.a2);
    __m128d s1 = _mm_set_pd (db.s1[0], da.s1[0]), s2 = _mm_set_pd (db.s2[0], da.s2[0]);
    __m128 power = _mm_setr_ps (a.bandPower, b.bandPower, 0.0f, 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const __m128d x = _mm_cvtps_pd (_mm_set1_ps (mono[i]));
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

        // The conversion fills the two upper float lanes with zeros, so the unused lanes of power
        // stay at 0 through the loop.
        const __m128 h = _mm_cvtpd_ps (y);
        const __m128 h2 = _mm_mul_ps (h, h);
        const __m128 rising = _mm_cmpgt_ps (h2, power);
        const __m128 step = _mm_sub_ps (h2, power);
        power = _mm_or_ps (_mm_and_ps (rising, _mm_add_ps (power, _mm_mul_ps (step, rise))),
                           _mm_andnot_ps (rising, _mm_add_ps (power, _mm_mul_ps (step, fall))));
        StereoBiquad::storePair (levels + 2 * i, _mm_add_ps (power, floor));
    }

    da.s1[0] = _mm_cvtsd_f64 (s1);
    da.s2[0] = _mm_cvtsd_f64 (s2);
    db.s1[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
    db.s2[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, power);
    a.bandPower = lanes[0];
    b.bandPower = lanes[1];

    // The levels relative to the body, then their logarithms.
    alignas (16) float rel[2 * maxRun];
    // This divides by body as given, so the 1e-12 the caller adds to each body power is what keeps
    // silence from dividing by zero. Equal band and body levels give 1, which is 0 dB.
    relativeToBody (levels, body, rel, n);
    powerToDb (rel, rel, 2 * n);

    decideBoth (a, b, levels, rel, body, n, f);
}
} // namespace lirra::native::dynamicband::sse2
#endif
