#pragma once

#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// follow () on the low lanes, for values kept in registers.
inline __m128d followLow (__m128d value, __m128d input, __m128d up, __m128d down) noexcept
{
    const __m128d rising = _mm_cmplt_sd (value, input); // input > value, with no merge of the upper lane
    const __m128d step = _mm_sub_sd (input, value);
    const __m128d risen = _mm_add_sd (value, _mm_mul_sd (step, up));
    const __m128d fallen = _mm_add_sd (value, _mm_mul_sd (step, down));
    return _mm_or_pd (_mm_and_pd (rising, risen), _mm_andnot_pd (rising, fallen));
}

// Whether the low lane holds +0 exactly (not -0).
inline bool isPlusZero (__m128d v) noexcept
{
    const double x = _mm_cvtsd_f64 (v);
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits == 0;
}

inline float largestLane (__m128 m) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, m);
    return std::max ({ lanes[0], lanes[1], lanes[2], lanes[3] });
}
#endif

// One step of a follower with separate rise and fall coefficients:
// value + (input - value) * (input > value ? up : down). Both candidates are
// computed and one is picked, which compilers do without a branch (the direction
// of a follower is as good as random), and the comparison waits beside the
// arithmetic instead of in front of it.
template <typename T>
inline T follow (T value, T input, T up, T down) noexcept
{
    const T step = input - value;
    const T risen = value + step * up;
    const T fallen = value + step * down;
    return input > value ? risen : fallen;
}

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

#if LIRRA_SSE2_LOOPS
// Four stereo samples of planar buffers through a Biquad whose state is in s1, s2:
// a left/right pair per double step, the pairs in the order of the samples.
inline void stepFour (const StereoBiquad& k, __m128d& s1, __m128d& s2, __m128 l, __m128 r, __m128& yl, __m128& yr) noexcept
{
    const __m128 lo = _mm_unpacklo_ps (l, r), hi = _mm_unpackhi_ps (l, r); // l0 r0 l1 r1, l2 r2 l3 r3
    const __m128 y0 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (lo)));
    const __m128 y1 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_movehl_ps (lo, lo))));
    const __m128 y2 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (hi)));
    const __m128 y3 = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_movehl_ps (hi, hi))));
    const __m128 a = _mm_movelh_ps (y0, y1), b = _mm_movelh_ps (y2, y3);
    yl = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
    yr = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
}

inline void stepOne (const StereoBiquad& k, __m128d& s1, __m128d& s2, float& l, float& r) noexcept
{
    const __m128 y = _mm_cvtpd_ps (StereoBiquad::step (k, s1, s2, _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (l), _mm_set_ss (r)))));
    l = _mm_cvtss_f32 (y);
    r = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, 1));
}
#endif

// The filter mixed in: x += (filter (x) - x) * mix, for mix > 0 (constant here).
inline void filterStereoMixed (Biquad& f, float* left, float* right, int n, float mix) noexcept
{
#if LIRRA_SSE2_LOOPS
    const StereoBiquad k (f.c);
    __m128d s1 = _mm_loadu_pd (f.s1), s2 = _mm_loadu_pd (f.s2);
    const __m128 h = _mm_set1_ps (mix);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 xl = _mm_loadu_ps (left + i), xr = _mm_loadu_ps (right + i);
        __m128 yl, yr;
        stepFour (k, s1, s2, xl, xr, yl, yr);
        _mm_storeu_ps (left + i, _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (yl, xl), h)));
        _mm_storeu_ps (right + i, _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (yr, xr), h)));
    }
    for (; i < n; ++i)
    {
        float yl = left[i], yr = right[i];
        stepOne (k, s1, s2, yl, yr);
        left[i] += (yl - left[i]) * mix;
        right[i] += (yr - right[i]) * mix;
    }
    _mm_storeu_pd (f.s1, s1);
    _mm_storeu_pd (f.s2, s2);
#else
    for (int i = 0; i < n; ++i)
    {
        left[i] += (f.process (0, left[i]) - left[i]) * mix;
        right[i] += (f.process (1, right[i]) - right[i]) * mix;
    }
#endif
}

// The same with a mix value per sample; the filter sees only the samples whose
// mix is above 0, the others pass unchanged.
inline void filterStereoMixed (Biquad& f, float* left, float* right, int n, const float* mix) noexcept
{
#if LIRRA_SSE2_LOOPS
    const StereoBiquad k (f.c);
    __m128d s1 = _mm_loadu_pd (f.s1), s2 = _mm_loadu_pd (f.s2);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 h = _mm_loadu_ps (mix + i);
        if (_mm_movemask_ps (_mm_cmpgt_ps (h, _mm_setzero_ps())) == 0xf)
        {
            const __m128 xl = _mm_loadu_ps (left + i), xr = _mm_loadu_ps (right + i);
            __m128 yl, yr;
            stepFour (k, s1, s2, xl, xr, yl, yr);
            _mm_storeu_ps (left + i, _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (yl, xl), h)));
            _mm_storeu_ps (right + i, _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (yr, xr), h)));
            continue;
        }
        for (int j = i; j < i + 4; ++j)
        {
            if (! (mix[j] > 0.0f))
                continue;
            float yl = left[j], yr = right[j];
            stepOne (k, s1, s2, yl, yr);
            left[j] += (yl - left[j]) * mix[j];
            right[j] += (yr - right[j]) * mix[j];
        }
    }
    for (; i < n; ++i)
    {
        if (! (mix[i] > 0.0f))
            continue;
        float yl = left[i], yr = right[i];
        stepOne (k, s1, s2, yl, yr);
        left[i] += (yl - left[i]) * mix[i];
        right[i] += (yr - right[i]) * mix[i];
    }
    _mm_storeu_pd (f.s1, s1);
    _mm_storeu_pd (f.s2, s2);
#else
    for (int i = 0; i < n; ++i)
    {
        if (! (mix[i] > 0.0f))
            continue;
        left[i] += (f.process (0, left[i]) - left[i]) * mix[i];
        right[i] += (f.process (1, right[i]) - right[i]) * mix[i];
    }
#endif
}
} // namespace blocks
} // namespace
} // namespace lirra
