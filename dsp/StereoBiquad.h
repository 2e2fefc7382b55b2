#pragma once

#include "dsp/Biquad.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LIRRA_STEREO_SSE2 1
#endif

namespace lirra
{
// Both channels of one Biquad in one pass: the two states sit side by side, so
// the left and right sample go through the same operations in one pair of double
// lanes. The operations and their order are those of Biquad::process, so the
// result is bit for bit the same; it only takes half the instructions.
struct StereoBiquad
{
#if LIRRA_STEREO_SSE2
    __m128d b0, b1, b2, a1, a2;

    explicit StereoBiquad (const BiquadCoefficients& c) noexcept
        : b0 (_mm_set1_pd (c.b0)), b1 (_mm_set1_pd (c.b1)), b2 (_mm_set1_pd (c.b2)),
          a1 (_mm_set1_pd (c.a1)), a2 (_mm_set1_pd (c.a2))
    {
    }

    // x holds the left and the right sample, widened; returns y, still double. The
    // state (s1, s2) is the caller's, so it can stay in registers over a run.
    static __m128d step (const StereoBiquad& k, __m128d& s1, __m128d& s2, __m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (k.b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (k.b1, x), _mm_mul_pd (k.a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (k.b2, x), _mm_mul_pd (k.a2, y));
        return y;
    }

    // Up to two consecutive stereo samples (lr: l0 r0 l1 r1) through the filter,
    // mixed in by r[j] when r is not null (only where r[j] > 0), with the state read
    // and written once.
    static void processSamples (const StereoBiquad& k, Biquad& f, float* lr, int count, const float* r) noexcept
    {
        __m128d s1 = _mm_loadu_pd (f.s1);
        __m128d s2 = _mm_loadu_pd (f.s2);
        for (int j = 0; j < count; ++j)
        {
            float* const x = lr + 2 * j;
            if (r == nullptr)
            {
                storePair (x, _mm_cvtpd_ps (step (k, s1, s2, _mm_cvtps_pd (loadPair (x)))));
            }
            else if (r[j] > 0.0f)
            {
                const __m128 in = loadPair (x);
                const __m128 y = _mm_cvtpd_ps (step (k, s1, s2, _mm_cvtps_pd (in)));
                storePair (x, _mm_add_ps (in, _mm_mul_ps (_mm_sub_ps (y, in), _mm_set1_ps (r[j]))));
            }
        }
        _mm_storeu_pd (f.s1, s1);
        _mm_storeu_pd (f.s2, s2);
    }

    // The same for two filters in series, mixed in together by r[j] (never null).
    static void processSamplesPair (const StereoBiquad& k1, Biquad& f1, const StereoBiquad& k2, Biquad& f2,
                                    float* lr, int count, const float* r) noexcept
    {
        __m128d a1 = _mm_loadu_pd (f1.s1), a2 = _mm_loadu_pd (f1.s2);
        __m128d c1 = _mm_loadu_pd (f2.s1), c2 = _mm_loadu_pd (f2.s2);
        for (int j = 0; j < count; ++j)
        {
            if (! (r[j] > 0.0f))
                continue;
            float* const x = lr + 2 * j;
            const __m128 in = loadPair (x);
            const __m128 mid = _mm_cvtpd_ps (step (k1, a1, a2, _mm_cvtps_pd (in)));
            const __m128 y = _mm_cvtpd_ps (step (k2, c1, c2, _mm_cvtps_pd (mid)));
            storePair (x, _mm_add_ps (in, _mm_mul_ps (_mm_sub_ps (y, in), _mm_set1_ps (r[j]))));
        }
        _mm_storeu_pd (f1.s1, a1);
        _mm_storeu_pd (f1.s2, a2);
        _mm_storeu_pd (f2.s1, c1);
        _mm_storeu_pd (f2.s2, c2);
    }

    // A left/right pair stored side by side (lr[0] left, lr[1] right).
    static __m128 loadPair (const float* lr) noexcept
    {
        return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (lr)));
    }

    static void storePair (float* lr, __m128 v) noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (lr), _mm_castps_si128 (v));
    }
#else
    BiquadCoefficients c;

    explicit StereoBiquad (const BiquadCoefficients& coefficients) noexcept : c (coefficients) {}

    static void process (const StereoBiquad& k, Biquad& f, float& left, float& right) noexcept
    {
        f.c = k.c;
        left = f.process (0, left);
        right = f.process (1, right);
    }

    static void processMixed (const StereoBiquad& k, Biquad& f, float& left, float& right, float r) noexcept
    {
        f.c = k.c;
        left += (f.process (0, left) - left) * r;
        right += (f.process (1, right) - right) * r;
    }

    static void processPairMixed (const StereoBiquad& k1, Biquad& f1, const StereoBiquad& k2, Biquad& f2,
                                  float& left, float& right, float r) noexcept
    {
        f1.c = k1.c;
        f2.c = k2.c;
        left += (f2.process (0, f1.process (0, left)) - left) * r;
        right += (f2.process (1, f1.process (1, right)) - right) * r;
    }

    static void processSamples (const StereoBiquad& k, Biquad& f, float* lr, int count, const float* r) noexcept
    {
        for (int j = 0; j < count; ++j)
        {
            if (r == nullptr)
                process (k, f, lr[2 * j], lr[2 * j + 1]);
            else if (r[j] > 0.0f)
                processMixed (k, f, lr[2 * j], lr[2 * j + 1], r[j]);
        }
    }

    static void processSamplesPair (const StereoBiquad& k1, Biquad& f1, const StereoBiquad& k2, Biquad& f2,
                                    float* lr, int count, const float* r) noexcept
    {
        for (int j = 0; j < count; ++j)
            if (r[j] > 0.0f)
                processPairMixed (k1, f1, k2, f2, lr[2 * j], lr[2 * j + 1], r[j]);
    }
#endif

    // Left unset, so arrays of filter steps cost nothing until they are filled.
    StereoBiquad() noexcept = default;
};

// Both channels of a Biquad over a run of samples with the state in local variables
// (kept in registers beside other work in the same loop); call store() after the run.
struct StereoBiquadRun
{
    StereoBiquadRun (const StereoBiquad& coefficients, Biquad& filter) noexcept
        : k (coefficients), f (filter)
#if LIRRA_STEREO_SSE2
        , s1 (_mm_loadu_pd (filter.s1)), s2 (_mm_loadu_pd (filter.s2))
#endif
    {
    }

    void operator() (float& left, float& right) noexcept
    {
#if LIRRA_STEREO_SSE2
        const __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right)));
        const __m128d y = _mm_add_pd (_mm_mul_pd (k.b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (k.b1, x), _mm_mul_pd (k.a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (k.b2, x), _mm_mul_pd (k.a2, y));
        const __m128 out = _mm_cvtpd_ps (y);
        left = _mm_cvtss_f32 (out);
        right = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
#else
        StereoBiquad::process (k, f, left, right);
#endif
    }

    void store() noexcept
    {
#if LIRRA_STEREO_SSE2
        _mm_storeu_pd (f.s1, s1);
        _mm_storeu_pd (f.s2, s2);
#endif
    }

private:
    const StereoBiquad k;
    Biquad& f;
#if LIRRA_STEREO_SSE2
    __m128d s1, s2;
#endif
};
} // namespace lirra
