#pragma once

#include "dsp/FilterDesign.h"

namespace lirra
{
// Second-order section in transposed direct form II, double precision, with
// separate state for the left (0) and right (1) channel.
struct Biquad
{
    BiquadCoefficients c;
    double s1[2] { 0.0, 0.0 };
    double s2[2] { 0.0, 0.0 };

    void setCoefficients (const BiquadCoefficients& coefficients) noexcept { c = coefficients; }

    // For a bell or shelf designed at exactly 0 dB: numerator equal to the
    // denominator. The designs get there only to within a rounding of b0 (a product
    // with 1 / a0), which would keep a flat filter working on a trace of state for
    // ever; exactly flat, its state dies away and the filter can be skipped.
    void setCoefficients (const BiquadCoefficients& coefficients, double gainDb) noexcept
    {
        c = coefficients;
        if (gainDb == 0.0)
        {
            c.b0 = 1.0;
            c.b1 = c.a1;
            c.b2 = c.a2;
        }
    }

    float process (int channel, float input) noexcept
    {
        const double x = input;
        const double y = c.b0 * x + s1[channel];
        s1[channel] = c.b1 * x - c.a1 * y + s2[channel];
        s2[channel] = c.b2 * x - c.a2 * y;
        return static_cast<float> (y);
    }

    // n samples of one channel, in to out (which may be the same array), with the
    // state held in registers for the run: the same arithmetic as process.
    void processBlock (int channel, const float* in, float* out, int n) noexcept
    {
        const BiquadCoefficients k = c;
        double a = s1[channel], b = s2[channel];
        for (int i = 0; i < n; ++i)
        {
            const double x = in[i];
            const double y = k.b0 * x + a;
            a = k.b1 * x - k.a1 * y + b;
            b = k.b2 * x - k.a2 * y;
            out[i] = static_cast<float> (y);
        }
        s1[channel] = a;
        s2[channel] = b;
    }

    // True when the section is exactly transparent right now: unity coefficients
    // (any design at 0 dB gain: b0 = 1, b1 = a1, b2 = a2) and an empty state. Such a
    // section returns every finite input unchanged (at most -0 becomes +0) and keeps
    // its state empty, so skipping it changes nothing, not even the rounding.
    bool passesUnchanged() const noexcept
    {
        return c.b0 == 1.0 && c.b1 == c.a1 && c.b2 == c.a2
            && s1[0] == 0.0 && s1[1] == 0.0 && s2[0] == 0.0 && s2[1] == 0.0;
    }

    void clear() noexcept
    {
        s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
    }

    // Values below 1e-20 become 0; a NaN or infinity anywhere clears the whole state.
    void flush() noexcept;
};
} // namespace lirra
