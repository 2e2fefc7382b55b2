#pragma once

#include <cmath>
#include <random>
#include <vector>

// Voice-like test material for the de-esser: a harmonic "vowel" below 2 kHz and
// strictly band-limited "sibilance" made of many tones between 6 and 8 kHz.
namespace lirra::test::deess
{
inline constexpr double fs = 48000.0;
inline constexpr double twoPi = 6.283185307179586;
inline constexpr int vowelHarmonics = 10;      // 200 Hz .. 2 kHz
inline constexpr int sibilanceTones = 41;      // 6000, 6050, .. 8000 Hz
inline constexpr int orthogonalWindow = 960;   // 20 ms: every test frequency is a multiple of 50 Hz

inline double vowelHz (int k) { return 200.0 * k; }
inline double sibilanceHz (int j) { return 6000.0 + 50.0 * j; }

// Harmonics of 200 Hz with amplitude amp / k.
inline std::vector<float> vowel (int n, float amp)
{
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (int k = 1; k <= vowelHarmonics; ++k)
            s += std::sin (twoPi * vowelHz (k) * i / fs) / k;
        x[static_cast<size_t> (i)] = amp * static_cast<float> (s);
    }
    return x;
}

// Equal tones with random phases; `rms` is the RMS of the sum.
inline std::vector<float> sibilance (int n, float rms, unsigned seed = 1)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> phase (0.0, twoPi);
    double phases[sibilanceTones];
    for (auto& p : phases)
        p = phase (rng);

    const double amp = rms / std::sqrt (sibilanceTones * 0.5);
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        double s = 0.0;
        for (int j = 0; j < sibilanceTones; ++j)
            s += std::sin (twoPi * sibilanceHz (j) * i / fs + phases[j]);
        x[static_cast<size_t> (i)] = static_cast<float> (amp * s);
    }
    return x;
}

// a + b over [from, to) of a, a elsewhere.
inline std::vector<float> withBurst (std::vector<float> a, const std::vector<float>& b, int from, int to)
{
    for (int i = from; i < to; ++i)
        a[static_cast<size_t> (i)] += b[static_cast<size_t> (i)];
    return a;
}

inline std::vector<float> scaled (std::vector<float> x, float gain)
{
    for (auto& v : x)
        v *= gain;
    return x;
}
} // namespace lirra::test::deess
