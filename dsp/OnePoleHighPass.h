#pragma once

#include "dsp/FilterDesign.h"

#include <cmath>

namespace lirra::design
{
// First-order high-pass (6 dB per octave) by the bilinear transform with the
// corner prewarped, k = tan(pi f / fs), packed into a biquad with b2 = a2 = 0.
inline BiquadCoefficients onePoleHighPass (double fs, double hz) noexcept
{
    constexpr double pi = 3.141592653589793238462643383279;
    const double k = std::tan (pi * limitFrequency (fs, hz) / fs);
    const double inv = 1.0 / (k + 1.0);
    return { inv, -inv, 0.0, (k - 1.0) * inv, 0.0 };
}
} // namespace lirra::design
