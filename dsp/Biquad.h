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

    float process (int channel, float input) noexcept
    {
        const double x = input;
        const double y = c.b0 * x + s1[channel];
        s1[channel] = c.b1 * x - c.a1 * y + s2[channel];
        s2[channel] = c.b2 * x - c.a2 * y;
        return static_cast<float> (y);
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
