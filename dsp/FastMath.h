#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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
} // namespace
} // namespace lirra
