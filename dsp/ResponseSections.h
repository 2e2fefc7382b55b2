#pragma once

#include "dsp/FilterDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lirra
{
// A chain of second-order sections designed once, whose magnitude response (the
// sum of each section's, in dB) is then evaluated at many frequencies, as the
// editor's curves need.
class ResponseSections
{
public:
    static constexpr int capacity = 8;

    // The unit phasors e^-jw and e^-2jw of one frequency, shared by every chain
    // evaluated there.
    struct Point
    {
        double c1 = 1.0, s1 = 0.0, c2 = 1.0, s2 = 0.0;
    };

    static Point at (double hz, double fs) noexcept
    {
        const double w = 6.283185307179586 * hz / fs;
        return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
    }

    // Sections beyond the capacity are ignored (no chain of the equaliser needs more).
    void add (const BiquadCoefficients& c) noexcept
    {
        if (count < capacity)
            sections[static_cast<size_t> (count++)] = c;
    }

    int size() const noexcept { return count; }

    double responseDb (const Point& p) const noexcept
    {
        double db = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const auto& c = sections[static_cast<size_t> (i)];
            const double nr = c.b0 + c.b1 * p.c1 + c.b2 * p.c2;
            const double ni = c.b1 * p.s1 + c.b2 * p.s2;
            const double dr = 1.0 + c.a1 * p.c1 + c.a2 * p.c2;
            const double di = c.a1 * p.s1 + c.a2 * p.s2;
            // |H|^2, held at (1e-12)^2 like magnitudeDb.
            db += 10.0 * std::log10 (std::max ((nr * nr + ni * ni) / (dr * dr + di * di), 1e-24));
        }
        return db;
    }

    double responseDb (double hz, double fs) const noexcept { return responseDb (at (hz, fs)); }

private:
    std::array<BiquadCoefficients, capacity> sections {};
    int count = 0;
};
} // namespace lirra
