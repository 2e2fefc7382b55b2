/*
 * Weights one or two channels for loudness measurement and adds up the squares of the result.
 * prepare must run first, since it designs both stages for the sample rate and clears their state.
 * accumulate then runs each sample through the shelf and the high-pass, and carries the filter
 * state from call to call, so a signal may arrive in blocks of any length. Turning the sums into a
 * mean is left to the caller, after which loudnessOf gives the level.
 */
#include "dsp/KWeighting.h"

#include <cmath>
#include <initializer_list>

namespace lirra
{
namespace kweighting
{
constexpr double pi = 3.141592653589793238462643383279;
BiquadCoefficients shelf (double fs) noexcept
{
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent prewarps the bilinear transform, so the corner stays at f0 at every rate; fs
    // must exceed 2 * f0 for k to be positive.
    const double k = std::tan (pi * f0 / fs);
    // Gain far above the corner, about 1.585; at 0 Hz both coefficient sums are 4k²/a0, giving
    // gain 1.
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    BiquadCoefficients c;
    c.b0 = (vh + vb * k / q + k * k) / a0;
    c.b1 = 2.0 * (k * k - vh) / a0;
    c.b2 = (vh - vb * k / q + k * k) / a0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

BiquadCoefficients highPass (double fs) noexcept
{
    constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan (pi * f0 / fs);
    const double a0 = 1.0 + k / q + k * k;
    BiquadCoefficients c;
    // The numerator is not divided by a0, so the gain far above the corner is a0, about 1.005 at
    // 48 kHz.
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

double loudnessOf (double power) noexcept
{
    // Zero, negative and NaN power all give minus infinity, which powerOf turns back into 0.
    return power > 0.0 ? -0.691 + 10.0 * std::log10 (power) : -HUGE_VAL;
}

double powerOf (double loudness) noexcept
{
    return std::pow (10.0, (loudness + 0.691) / 10.0);
}
} // namespace kweighting

void KWeighting::prepare (double sampleRate) noexcept
{
    a = kweighting::shelf (sampleRate);
    b = kweighting::highPass (sampleRate);
    reset();
}

void KWeighting::reset() noexcept
{
    for (auto& channel : s)
        for (auto& v : channel)
            v = 0.0;
}

void KWeighting::accumulate (const float* left, const float* right, int n, double* sums) noexcept
{
    // Both stages in transposed direct form II, the states in locals for the loop.
    // Each sample waits for the last one's state, so two channels go through one
    // loop: their chains of steps overlap.
    const auto flush = [] (double& v) noexcept { if (std::abs (v) < 1e-20) v = 0.0; };
    double* const l = s[0];
    double* const r = s[1];
    double l1 = l[0], l2 = l[1], l3 = l[2], l4 = l[3];
    double r1 = r[0], r2 = r[1], r3 = r[2], r4 = r[3];
    double sumL = 0.0, sumR = 0.0;
    const auto step = [this] (double in, double& s1, double& s2, double& s3, double& s4) noexcept
    {
        const double y = a.b0 * in + s1;
        // s1 takes the old s2, so it must be updated before s2 is overwritten; s3 and s4 likewise.
        s1 = a.b1 * in - a.a1 * y + s2;
        s2 = a.b2 * in - a.a2 * y;
        const double z = y + s3; // the high-pass has b0 = 1, b1 = -2, b2 = 1
        s3 = -2.0 * y - b.a1 * z + s4;
        s4 = y - b.a2 * z;
        return z;
    };

    if (right != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const double zl = step (left[i], l1, l2, l3, l4);
            const double zr = step (right[i], r1, r2, r3, r4);
            sumL += zl * zl;
            sumR += zr * zr;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const double zl = step (left[i], l1, l2, l3, l4);
            sumL += zl * zl;
        }
    }

    // Vanishing state is flushed so that silence does not run on denormals.
    for (double* v : { &l1, &l2, &l3, &l4, &r1, &r2, &r3, &r4 })
        flush (*v);
    l[0] = l1; l[1] = l2; l[2] = l3; l[3] = l4;
    r[0] = r1; r[1] = r2; r[2] = r3; r[3] = r4;
    // Added, not assigned: the caller zeroes both sums first, and sums[1] must exist even for one
    // channel.
    sums[0] += sumL;
    sums[1] += sumR;
}
} // namespace lirra
