#pragma once

#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>

// Loops over runs of samples that the engine repeats in every chunk, four samples
// at a time where SSE2 is there. Each lane takes the operations of the plain
// per-sample loop in the same order, so the results are the same bit for bit.
//
// A translation unit that defines LIRRA_PLAIN_LOOPS before including this header
// gets the plain loops everywhere (the tests build the engine that way too and
// compare the two). Everything here has internal linkage for that reason.
#if (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)) && ! defined(LIRRA_PLAIN_LOOPS)
 #include <emmintrin.h>
 #define LIRRA_SSE2_LOOPS 1
#endif

namespace lirra
{
namespace
{
namespace blocks
{
#if LIRRA_SSE2_LOOPS
// (x > m) ? x : m per lane, the step of std::max (m, x): a NaN never gets in.
inline __m128 keepLarger (__m128 m, __m128 x) noexcept { return _mm_max_ps (x, m); }

inline __m128 absOf (__m128 x) noexcept
{
    return _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

inline float largestLane (__m128 m) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, m);
    return std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });
}
#endif

// The largest |x| of n samples, or `peak` when that is larger: std::max (peak, |x|)
// sample by sample (NaN samples are passed over).
inline float peakOf (const float* x, int n, float peak) noexcept
{
    int i = 0;
#if LIRRA_SSE2_LOOPS
    if (n >= 4)
    {
        __m128 m = _mm_set1_ps (peak);
        for (; i + 4 <= n; i += 4)
            m = keepLarger (m, absOf (_mm_loadu_ps (x + i)));
        peak = largestLane (m);
    }
#endif
    for (; i < n; ++i)
        peak = std::max (peak, std::abs (x[i]));
    return peak;
}

// (left + right) * 0.5 of n samples.
inline void monoOf (const float* left, const float* right, float* mono, int n) noexcept
{
    int i = 0;
#if LIRRA_SSE2_LOOPS
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (mono + i, _mm_mul_ps (_mm_add_ps (_mm_loadu_ps (left + i), _mm_loadu_ps (right + i)),
                                             _mm_set1_ps (0.5f)));
#endif
    for (; i < n; ++i)
        mono[i] = (left[i] + right[i]) * 0.5f;
}

// Both channels of planar buffers through one Biquad (its own coefficients and
// state): out = filter (in), n samples; in and out may be the same buffers.
inline void filterStereo (Biquad& f, const float* inL, const float* inR, float* outL, float* outR, int n) noexcept
{
#if LIRRA_SSE2_LOOPS
    const StereoBiquad k (f.c);
    __m128d s1 = _mm_loadu_pd (f.s1), s2 = _mm_loadu_pd (f.s2);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // l0 r0 l1 r1 and l2 r2 l3 r3: a left/right pair per double step.
        const __m128 l = _mm_loadu_ps (inL + i), r = _mm_loadu_ps (inR + i);
        const __m128 lo = _mm_unpacklo_ps (l, r), hi = _mm_unpackhi_ps (l, r);
        const __m128 y0 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (lo)));
        const __m128 y1 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_movehl_ps (lo, lo))));
        const __m128 y2 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (hi)));
        const __m128 y3 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_movehl_ps (hi, hi))));
        const __m128 a = _mm_movelh_ps (y0, y1), b = _mm_movelh_ps (y2, y3);
        _mm_storeu_ps (outL + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (outR + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }
    for (; i < n; ++i)
    {
        const __m128 y = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (inL[i]),
                                                                                                    _mm_set_ss (inR[i])))));
        outL[i] = _mm_cvtss_f32 (y);
        outR[i] = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
    }
    _mm_storeu_pd (f.s1, s1);
    _mm_storeu_pd (f.s2, s2);
#else
    for (int i = 0; i < n; ++i)
    {
        const float l = inL[i], r = inR[i];
        outL[i] = f.process (0, l);
        outR[i] = f.process (1, r);
    }
#endif
}
} // namespace blocks
} // namespace
} // namespace lirra
