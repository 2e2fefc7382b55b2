/*
 * Turns a sample rate, frequency, Q and, for bells and shelves, a gain in dB into biquad
 * coefficients, and computes the level such a set gives at one frequency. Every design takes its
 * limited angle from one helper and ends in another that scales the set. Nothing here keeps state,
 * so calls may come in any order.
 */
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace lirra
{
namespace design
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

struct Angle
{
    double cosw, alpha;
};

Angle angleFor (double fs, double hz, double q) noexcept
{
    // The limit keeps w between 0 and 0.98 pi, so the sine, and with it alpha for a positive q,
    // stays above zero.
    const double w = twoPi * limitFrequency (fs, hz) / fs;
    return { std::cos (w), std::sin (w) / (2.0 * q) };
}

BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // Scaling makes a0 exactly 1, so it is not stored; magnitudeDb puts that 1 back in its
    // denominator.
    const double inv = 1.0 / a0;
    return { b0 * inv, b1 * inv, b2 * inv, a1 * inv, a2 * inv };
}
} // namespace

double limitFrequency (double fs, double hz) noexcept
{
    // At 48000 Hz the upper bound is 23520 Hz.
    return std::clamp (hz, 5.0, 0.49 * fs);
}

BiquadCoefficients highPass (double fs, double hz, double q) noexcept
{
    // The numerator sums to zero, which blocks DC, while the gain at Nyquist is 1. Here q has no
    // floor, so it must not be zero.
    const auto [cosw, alpha] = angleFor (fs, hz, q);
    return normalised ((1.0 + cosw) * 0.5, -(1.0 + cosw), (1.0 + cosw) * 0.5,
                       1.0 + alpha, -2.0 * cosw, 1.0 - alpha);
}

BiquadCoefficients lowPass (double fs, double hz, double q) noexcept
{
    const auto [cosw, alpha] = angleFor (fs, hz, q);
    return normalised ((1.0 - cosw) * 0.5, 1.0 - cosw, (1.0 - cosw) * 0.5,
                       1.0 + alpha, -2.0 * cosw, 1.0 - alpha);
}

BiquadCoefficients bell (double fs, double hz, double q, double gainDb) noexcept
{
    // Dividing by 40 gives the square root of the gain, as the peak is a * a: 6 dB gives a = 1.413
    // and a peak of 1.995.
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto [cosw, alpha] = angleFor (fs, hz, std::max (q, 0.05));
    return normalised (1.0 + alpha * a, -2.0 * cosw, 1.0 - alpha * a,
                       1.0 + alpha / a, -2.0 * cosw, 1.0 - alpha / a);
}

// Gain comes before q here, the reverse of bell; both are doubles, so a swap would compile.
BiquadCoefficients lowShelf (double fs, double hz, double gainDb, double q) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto [cosw, alpha] = angleFor (fs, hz, q);
    // k cancels at DC and Nyquist, so q shapes only the transition between a * a below and 1
    // above.
    const double k = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) - (a - 1.0) * cosw + k),
                       2.0 * a * ((a - 1.0) - (a + 1.0) * cosw),
                       a * ((a + 1.0) - (a - 1.0) * cosw - k),
                       (a + 1.0) + (a - 1.0) * cosw + k,
                       -2.0 * ((a - 1.0) + (a + 1.0) * cosw),
                       (a + 1.0) + (a - 1.0) * cosw - k);
}

BiquadCoefficients highShelf (double fs, double hz, double gainDb, double q) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const auto [cosw, alpha] = angleFor (fs, hz, q);
    const double k = 2.0 * std::sqrt (a) * alpha;
    return normalised (a * ((a + 1.0) + (a - 1.0) * cosw + k),
                       -2.0 * a * ((a - 1.0) + (a + 1.0) * cosw),
                       a * ((a + 1.0) + (a - 1.0) * cosw - k),
                       (a + 1.0) - (a - 1.0) * cosw + k,
                       2.0 * ((a - 1.0) - (a + 1.0) * cosw),
                       (a + 1.0) - (a - 1.0) * cosw - k);
}

BiquadCoefficients bandPass (double fs, double hz, double q) noexcept
{
    const auto [cosw, alpha] = angleFor (fs, hz, std::max (q, 0.05));
    // The gain is 1 at the centre.
    return normalised (alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cosw, 1.0 - alpha);
}
} // namespace design

double magnitudeDb (const BiquadCoefficients& c, double hz, double fs) noexcept
{
    const double w = design::twoPi * hz / fs;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const double magnitude = std::abs (c.b0 + c.b1 * z1 + c.b2 * z2) / std::abs (1.0 + c.a1 * z1 + c.a2 * z2);
    // The floor reads silence as -240 dB instead of minus infinity.
    return 20.0 * std::log10 (std::max (magnitude, 1e-12));
}
} // namespace lirra
