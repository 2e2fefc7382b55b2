#include "dsp/KWeighting.h"

#include <cmath>

namespace lirra
{
namespace kweighting
{
BiquadCoefficients shelf (double fs) noexcept
{
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan (M_PI * f0 / fs);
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
    const double k = std::tan (M_PI * f0 / fs);
    const double a0 = 1.0 + k / q + k * k;
    BiquadCoefficients c;
    c.b0 = 1.0;
    c.b1 = -2.0;
    c.b2 = 1.0;
    c.a1 = 2.0 * (k * k - 1.0) / a0;
    c.a2 = (1.0 - k / q + k * k) / a0;
    return c;
}

double loudnessOf (double power) noexcept
{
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
    const float* const channels[2] = { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        const float* const x = channels[ch];
        if (x == nullptr)
            continue;

        // Transposed direct form II, both stages; the states live in locals for the loop.
        double a1 = s[ch][0], a2 = s[ch][1], b1 = s[ch][2], b2 = s[ch][3];
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double in = x[i];
            const double y = a.b0 * in + a1;
            a1 = a.b1 * in - a.a1 * y + a2;
            a2 = a.b2 * in - a.a2 * y;
            const double z = y + b1; // b0 = 1
            b1 = -2.0 * y - b.a1 * z + b2;
            b2 = y - b.a2 * z;
            sum += z * z;
        }
        // Flush vanishing state so silence does not run on denormals.
        const auto flush = [] (double& v) noexcept { if (std::abs (v) < 1e-20) v = 0.0; };
        flush (a1); flush (a2); flush (b1); flush (b2);
        s[ch][0] = a1; s[ch][1] = a2; s[ch][2] = b1; s[ch][3] = b2;
        sums[ch] += sum;
    }
}
} // namespace lirra
