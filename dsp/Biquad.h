#pragma once

#include "dsp/FilterDesign.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LIRRA_BIQUAD_SSE2 1
#endif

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
    // Inline: every section flushes its filters after each chunk.
    void flush() noexcept
    {
#if LIRRA_BIQUAD_SSE2
        // Both channels' states at once: the same tests as below, value by value.
        const __m128d a = _mm_loadu_pd (s1), b = _mm_loadu_pd (s2);
        const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const __m128d absA = _mm_and_pd (a, magnitude), absB = _mm_and_pd (b, magnitude);
        const __m128d infinity = _mm_set1_pd (std::numeric_limits<double>::infinity());
        if (_mm_movemask_pd (_mm_and_pd (_mm_cmplt_pd (absA, infinity), _mm_cmplt_pd (absB, infinity))) != 0x3)
        {
            clear();
            return;
        }
        const __m128d tiny = _mm_set1_pd (1e-20);
        _mm_storeu_pd (s1, _mm_andnot_pd (_mm_cmplt_pd (absA, tiny), a));
        _mm_storeu_pd (s2, _mm_andnot_pd (_mm_cmplt_pd (absB, tiny), b));
#else
        double* values[] = { &s1[0], &s1[1], &s2[0], &s2[1] };

        for (auto* v : values)
        {
            if (! std::isfinite (*v))
            {
                clear();
                return;
            }
        }

        for (auto* v : values)
            if (std::abs (*v) < 1e-20)
                *v = 0.0;
#endif
    }
};

// One channel of a Biquad over a run of samples with its state in local variables
// (so the compiler can keep it in registers beside other work in the same loop);
// the same arithmetic as Biquad::process. Call store() after the run.
struct BiquadRun
{
    BiquadRun (Biquad& filter, int ch) noexcept
        : f (filter), k (filter.c), a (filter.s1[ch]), b (filter.s2[ch]), channel (ch)
    {
    }

    float operator() (float input) noexcept
    {
        const double x = input;
        const double y = k.b0 * x + a;
        a = k.b1 * x - k.a1 * y + b;
        b = k.b2 * x - k.a2 * y;
        return static_cast<float> (y);
    }

    void store() noexcept
    {
        f.s1[channel] = a;
        f.s2[channel] = b;
    }

private:
    Biquad& f;
    const BiquadCoefficients k;
    double a, b;
    const int channel;
};
} // namespace lirra
