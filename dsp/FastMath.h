#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/WideLoops.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LIRRA_FASTMATH_SSE2 1
#endif

// Level conversions for the per-sample detectors. The library calls cost more than
// the filters around them; these forms agree with them to about 1e-5 dB over the
// whole normal float range and hand anything else (zero, denormals, infinities,
// NaN) to the library, so invalid values still travel as they did.
//
// A translation unit that defines LIRRA_EXACT_FORMS before including this header
// gets the library formulas instead; the tests build the sections that way too and
// compare the two.
namespace lirra::fastmath
{
// log2 of a positive normal float: the exponent from the bits, the mantissa folded
// into [sqrt(1/2), sqrt(2)) and ln m = 2 atanh ((m - 1) / (m + 1)) by its series
// (|t| <= 0.172, so the first omitted term is below 1e-8).
inline float log2 (float x) noexcept
{
    if (! (x >= 1.17549435e-38f && x <= 3.40282347e38f))
        return std::log2 (x);

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    int exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof m);

    if (m > 1.41421356f)
    {
        m *= 0.5f;
        ++exponent;
    }

    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = 1.0f + t2 * (0.33333333f + t2 * (0.2f + t2 * (0.14285714f + t2 * 0.11111111f)));
    return static_cast<float> (exponent) + t * series * 2.88539008f; // 2 / ln 2
}

// 2^y: y split into the nearest integer n and f in [-1/2, 1/2]; 2^f by the Taylor
// series of e^(f ln 2) to the sixth power (relative error below 2e-7), 2^n from
// the exponent bits.
inline float exp2 (float y) noexcept
{
    if (! (y > -125.0f && y < 125.0f))
        return std::exp2 (y);

    const int n = static_cast<int> (y + 125.5f) - 125; // floor (y + 0.5), the sum stays positive
    const float u = (y - static_cast<float> (n)) * 0.69314718f;
    const float p = 1.0f + u * (1.0f + u * (0.5f + u * (0.16666667f + u * (0.041666668f
                  + u * (0.0083333333f + u * 0.0013888889f)))));

    const std::uint32_t bits = static_cast<std::uint32_t> (n + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

#if LIRRA_FASTMATH_SSE2
// Four lanes of log2 and exp2 at once: the same operations in the same order as the
// single forms, so every lane gives the single form's result. Lanes outside the
// fast range are redone by the single form.
inline __m128 log2 (__m128 x) noexcept
{
    const __m128 inRange = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (1.17549435e-38f)),
                                       _mm_cmple_ps (x, _mm_set1_ps (3.40282347e38f)));
    const __m128i bits = _mm_castps_si128 (x);
    __m128i exponent = _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)),
                                      _mm_set1_epi32 (127));
    __m128 m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)),
                                               _mm_set1_epi32 (0x3f800000)));

    const __m128 fold = _mm_cmpgt_ps (m, _mm_set1_ps (1.41421356f));
    m = _mm_or_ps (_mm_and_ps (fold, _mm_mul_ps (m, _mm_set1_ps (0.5f))), _mm_andnot_ps (fold, m));
    exponent = _mm_sub_epi32 (exponent, _mm_castps_si128 (fold)); // the mask is -1 where folded

    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 t = _mm_div_ps (_mm_sub_ps (m, one), _mm_add_ps (m, one));
    const __m128 t2 = _mm_mul_ps (t, t);
    __m128 series = _mm_add_ps (_mm_set1_ps (0.14285714f), _mm_mul_ps (t2, _mm_set1_ps (0.11111111f)));
    series = _mm_add_ps (_mm_set1_ps (0.2f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (_mm_set1_ps (0.33333333f), _mm_mul_ps (t2, series));
    series = _mm_add_ps (one, _mm_mul_ps (t2, series));
    __m128 result = _mm_add_ps (_mm_cvtepi32_ps (exponent),
                                _mm_mul_ps (_mm_mul_ps (t, series), _mm_set1_ps (2.88539008f)));

    if (_mm_movemask_ps (inRange) != 0xf)
    {
        alignas (16) float in[4], out[4];
        _mm_store_ps (in, x);
        _mm_store_ps (out, result);
        for (int lane = 0; lane < 4; ++lane)
            if (! (in[lane] >= 1.17549435e-38f && in[lane] <= 3.40282347e38f))
                out[lane] = std::log2 (in[lane]);
        result = _mm_load_ps (out);
    }

    return result;
}

inline __m128 exp2 (__m128 y) noexcept
{
    const __m128 inRange = _mm_and_ps (_mm_cmpgt_ps (y, _mm_set1_ps (-125.0f)),
                                       _mm_cmplt_ps (y, _mm_set1_ps (125.0f)));
    const __m128i n = _mm_sub_epi32 (_mm_cvttps_epi32 (_mm_add_ps (y, _mm_set1_ps (125.5f))),
                                     _mm_set1_epi32 (125));
    const __m128 u = _mm_mul_ps (_mm_sub_ps (y, _mm_cvtepi32_ps (n)), _mm_set1_ps (0.69314718f));
    __m128 p = _mm_add_ps (_mm_set1_ps (0.0083333333f), _mm_mul_ps (u, _mm_set1_ps (0.0013888889f)));
    p = _mm_add_ps (_mm_set1_ps (0.041666668f), _mm_mul_ps (u, p));
    p = _mm_add_ps (_mm_set1_ps (0.16666667f), _mm_mul_ps (u, p));
    p = _mm_add_ps (_mm_set1_ps (0.5f), _mm_mul_ps (u, p));
    p = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (u, p));
    p = _mm_add_ps (_mm_set1_ps (1.0f), _mm_mul_ps (u, p));
    const __m128 scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23));
    __m128 result = _mm_mul_ps (p, scale);

    if (_mm_movemask_ps (inRange) != 0xf)
    {
        alignas (16) float in[4], out[4];
        _mm_store_ps (in, y);
        _mm_store_ps (out, result);
        for (int lane = 0; lane < 4; ++lane)
            if (! (in[lane] > -125.0f && in[lane] < 125.0f))
                out[lane] = std::exp2 (in[lane]);
        result = _mm_load_ps (out);
    }

    return result;
}
#endif

#if LIRRA_WIDE_LOOPS
// Eight lanes of log2 and exp2, for the loops built for AVX2: the operations of the
// four-lane forms, lane by lane.
LIRRA_WIDE inline __m256 log2 (__m256 x) noexcept
{
    const __m256 inRange = _mm256_and_ps (_mm256_cmp_ps (x, _mm256_set1_ps (1.17549435e-38f), _CMP_GE_OQ),
                                          _mm256_cmp_ps (x, _mm256_set1_ps (3.40282347e38f), _CMP_LE_OQ));
    const __m256i bits = _mm256_castps_si256 (x);
    __m256i exponent = _mm256_sub_epi32 (_mm256_and_si256 (_mm256_srli_epi32 (bits, 23), _mm256_set1_epi32 (0xff)),
                                         _mm256_set1_epi32 (127));
    __m256 m = _mm256_castsi256_ps (_mm256_or_si256 (_mm256_and_si256 (bits, _mm256_set1_epi32 (0x007fffff)),
                                                     _mm256_set1_epi32 (0x3f800000)));

    const __m256 fold = _mm256_cmp_ps (m, _mm256_set1_ps (1.41421356f), _CMP_GT_OQ);
    m = _mm256_blendv_ps (m, _mm256_mul_ps (m, _mm256_set1_ps (0.5f)), fold);
    exponent = _mm256_sub_epi32 (exponent, _mm256_castps_si256 (fold)); // the mask is -1 where folded

    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 t = _mm256_div_ps (_mm256_sub_ps (m, one), _mm256_add_ps (m, one));
    const __m256 t2 = _mm256_mul_ps (t, t);
    __m256 series = _mm256_add_ps (_mm256_set1_ps (0.14285714f), _mm256_mul_ps (t2, _mm256_set1_ps (0.11111111f)));
    series = _mm256_add_ps (_mm256_set1_ps (0.2f), _mm256_mul_ps (t2, series));
    series = _mm256_add_ps (_mm256_set1_ps (0.33333333f), _mm256_mul_ps (t2, series));
    series = _mm256_add_ps (one, _mm256_mul_ps (t2, series));
    __m256 result = _mm256_add_ps (_mm256_cvtepi32_ps (exponent),
                                   _mm256_mul_ps (_mm256_mul_ps (t, series), _mm256_set1_ps (2.88539008f)));

    if (_mm256_movemask_ps (inRange) != 0xff)
    {
        alignas (32) float in[8], out[8];
        _mm256_storeu_ps (in, x);
        _mm256_storeu_ps (out, result);
        for (int lane = 0; lane < 8; ++lane)
            if (! (in[lane] >= 1.17549435e-38f && in[lane] <= 3.40282347e38f))
                out[lane] = std::log2 (in[lane]);
        result = _mm256_loadu_ps (out);
    }

    return result;
}

LIRRA_WIDE inline __m256 exp2 (__m256 y) noexcept
{
    const __m256 inRange = _mm256_and_ps (_mm256_cmp_ps (y, _mm256_set1_ps (-125.0f), _CMP_GT_OQ),
                                          _mm256_cmp_ps (y, _mm256_set1_ps (125.0f), _CMP_LT_OQ));
    const __m256i n = _mm256_sub_epi32 (_mm256_cvttps_epi32 (_mm256_add_ps (y, _mm256_set1_ps (125.5f))),
                                        _mm256_set1_epi32 (125));
    const __m256 u = _mm256_mul_ps (_mm256_sub_ps (y, _mm256_cvtepi32_ps (n)), _mm256_set1_ps (0.69314718f));
    __m256 p = _mm256_add_ps (_mm256_set1_ps (0.0083333333f), _mm256_mul_ps (u, _mm256_set1_ps (0.0013888889f)));
    p = _mm256_add_ps (_mm256_set1_ps (0.041666668f), _mm256_mul_ps (u, p));
    p = _mm256_add_ps (_mm256_set1_ps (0.16666667f), _mm256_mul_ps (u, p));
    p = _mm256_add_ps (_mm256_set1_ps (0.5f), _mm256_mul_ps (u, p));
    p = _mm256_add_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (u, p));
    p = _mm256_add_ps (_mm256_set1_ps (1.0f), _mm256_mul_ps (u, p));
    const __m256 scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (n, _mm256_set1_epi32 (127)), 23));
    __m256 result = _mm256_mul_ps (p, scale);

    if (_mm256_movemask_ps (inRange) != 0xff)
    {
        alignas (32) float in[8], out[8];
        _mm256_storeu_ps (in, y);
        _mm256_storeu_ps (out, result);
        for (int lane = 0; lane < 8; ++lane)
            if (! (in[lane] > -125.0f && in[lane] < 125.0f))
                out[lane] = std::exp2 (in[lane]);
        result = _mm256_loadu_ps (out);
    }

    return result;
}

// log2Scaled and exp2Scaled below, eight values at a time.
LIRRA_WIDE inline void log2ScaledWide (const float* in, float* out, int n, float scale) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (out + i, _mm256_mul_ps (log2 (_mm256_loadu_ps (in + i)), _mm256_set1_ps (scale)));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (log2 (_mm_loadu_ps (in + i)), _mm_set1_ps (scale)));
    for (; i < n; ++i)
        out[i] = log2 (in[i]) * scale;
}

LIRRA_WIDE inline void exp2ScaledWide (const float* in, float* out, int n, float scale) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (out + i, exp2 (_mm256_mul_ps (_mm256_loadu_ps (in + i), _mm256_set1_ps (scale))));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, exp2 (_mm_mul_ps (_mm_loadu_ps (in + i), _mm_set1_ps (scale))));
    for (; i < n; ++i)
        out[i] = exp2 (in[i] * scale);
}
#endif

// out[i] = log2 (in[i]) * scale, or exp2 (in[i] * scale), for n values.
inline void log2Scaled (const float* in, float* out, int n, float scale) noexcept
{
    int i = 0;
#if LIRRA_FASTMATH_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, _mm_mul_ps (log2 (_mm_loadu_ps (in + i)), _mm_set1_ps (scale)));
#endif
    for (; i < n; ++i)
        out[i] = log2 (in[i]) * scale;
}

inline void exp2Scaled (const float* in, float* out, int n, float scale) noexcept
{
    int i = 0;
#if LIRRA_FASTMATH_SSE2
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (out + i, exp2 (_mm_mul_ps (_mm_loadu_ps (in + i), _mm_set1_ps (scale))));
#endif
    for (; i < n; ++i)
        out[i] = exp2 (in[i] * scale);
}
} // namespace lirra::fastmath

namespace lirra
{
namespace
{
#ifdef LIRRA_EXACT_FORMS
constexpr bool exactForms = true;
#else
constexpr bool exactForms = false;
#endif

// 10 log10 (power).
inline float powerToDb (float power) noexcept
{
    if constexpr (exactForms)
        return 10.0f * std::log10 (power);
    else
        return fastmath::log2 (power) * 3.01029996f; // 10 log10 2
}

// 20 log10 (amplitude).
inline float amplitudeToDb (float amplitude) noexcept
{
    if constexpr (exactForms)
        return 20.0f * std::log10 (amplitude);
    else
        return fastmath::log2 (amplitude) * 6.02059991f; // 20 log10 2
}

// 10^(db / 20).
inline float dbToGain (float db) noexcept
{
    if constexpr (exactForms)
        return std::pow (10.0f, db * 0.05f);
    else
        return fastmath::exp2 (db * 0.166096405f); // log2 (10) / 20
}

// The same for n values at once; each result equals the single form's.
inline void powerToDb (const float* power, float* db, int n) noexcept
{
    if constexpr (exactForms)
        for (int i = 0; i < n; ++i)
            db[i] = powerToDb (power[i]);
    else
        fastmath::log2Scaled (power, db, n, 3.01029996f);
}

inline void amplitudeToDb (const float* amplitude, float* db, int n) noexcept
{
    if constexpr (exactForms)
        for (int i = 0; i < n; ++i)
            db[i] = amplitudeToDb (amplitude[i]);
    else
        fastmath::log2Scaled (amplitude, db, n, 6.02059991f);
}

inline void dbToGain (const float* db, float* gain, int n) noexcept
{
    if constexpr (exactForms)
        for (int i = 0; i < n; ++i)
            gain[i] = dbToGain (db[i]);
    else
        fastmath::exp2Scaled (db, gain, n, 0.166096405f);
}

#if LIRRA_WIDE_LOOPS
// The same for the loops built for AVX2.
LIRRA_WIDE inline void powerToDbWide (const float* power, float* db, int n) noexcept
{
    if constexpr (exactForms)
        powerToDb (power, db, n);
    else
        fastmath::log2ScaledWide (power, db, n, 3.01029996f);
}

// Eight values in a register; each lane equals the single form's result.
LIRRA_WIDE inline __m256 powerToDbWide (__m256 power) noexcept
{
    if constexpr (exactForms)
    {
        alignas (32) float v[8];
        _mm256_store_ps (v, power);
        for (auto& x : v)
            x = powerToDb (x);
        return _mm256_load_ps (v);
    }
    else
    {
        return _mm256_mul_ps (fastmath::log2 (power), _mm256_set1_ps (3.01029996f));
    }
}

LIRRA_WIDE inline void amplitudeToDbWide (const float* amplitude, float* db, int n) noexcept
{
    if constexpr (exactForms)
        amplitudeToDb (amplitude, db, n);
    else
        fastmath::log2ScaledWide (amplitude, db, n, 6.02059991f);
}

LIRRA_WIDE inline void dbToGainWide (const float* db, float* gain, int n) noexcept
{
    if constexpr (exactForms)
        dbToGain (db, gain, n);
    else
        fastmath::exp2ScaledWide (db, gain, n, 0.166096405f);
}
#endif
} // namespace
} // namespace lirra
