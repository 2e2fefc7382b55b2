#pragma once

namespace lirra
{
// Biquad coefficients, already divided by a0.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Audio EQ Cookbook designs (R. Bristow-Johnson). Frequencies are limited to
// 5 Hz .. 0.49 fs before designing.
namespace design
{
    inline constexpr double butterworthQ = 0.7071;

    BiquadCoefficients highPass (double fs, double hz, double q) noexcept;
    BiquadCoefficients lowPass (double fs, double hz, double q) noexcept;
    // Q is raised to at least 0.05.
    BiquadCoefficients bell (double fs, double hz, double q, double gainDb) noexcept;
    BiquadCoefficients lowShelf (double fs, double hz, double gainDb, double q = butterworthQ) noexcept;
    BiquadCoefficients highShelf (double fs, double hz, double gainDb, double q = butterworthQ) noexcept;
    // Constant 0 dB peak gain; Q is raised to at least 0.05.
    BiquadCoefficients bandPass (double fs, double hz, double q) noexcept;

    double limitFrequency (double fs, double hz) noexcept;
} // namespace design

// Magnitude of one section at `hz`, in dB (20 log10 of at least 1e-12).
double magnitudeDb (const BiquadCoefficients& c, double hz, double fs) noexcept;
} // namespace lirra
