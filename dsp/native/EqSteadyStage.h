#pragma once

// The equaliser's steady stages on SSE2, shared by the SSE2 and the AVX2 filter
// passes. Internal linkage: each kernel file gets its own copy, built for the
// baseline instruction set.
#include "dsp/native/EqKernels.h"

#include "dsp/StereoBiquad.h"

#if LIRRA_STEREO_SSE2
namespace lirra::native::eq
{
namespace
{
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

    // The stage's coefficients and state into registers' reach, and the state back.
    void load (const Stage& st) noexcept
    {
        k1 = StereoBiquad (st.first->c);
        a1 = _mm_loadu_pd (st.first->s1);
        a2 = _mm_loadu_pd (st.first->s2);
        pair = st.second != nullptr;
        if (pair)
        {
            k2 = StereoBiquad (st.second->c);
            c1 = _mm_loadu_pd (st.second->s1);
            c2 = _mm_loadu_pd (st.second->s2);
        }
        mixed = st.mixed;
        mix = _mm_set1_ps (st.steady);
    }

    void store (const Stage& st) const noexcept
    {
        _mm_storeu_pd (st.first->s1, a1);
        _mm_storeu_pd (st.first->s2, a2);
        if (pair)
        {
            _mm_storeu_pd (st.second->s1, c1);
            _mm_storeu_pd (st.second->s2, c2);
        }
    }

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
} // namespace
} // namespace lirra::native::eq
#endif
