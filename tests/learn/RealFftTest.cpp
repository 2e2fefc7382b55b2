// The analyser's real FFT against the discrete Fourier transform computed term by
// term, and against the framework's real-only transforms, whose layout and scaling
// it keeps.

#include "learn/RealFft.h"
#include "support/Signals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace lirra::learn
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279;

// Largest difference relative to the largest magnitude.
double relativeError (const std::vector<float>& a, const std::vector<double>& b)
{
    double worst = 0.0, largest = 0.0;
    for (size_t i = 0; i < b.size(); ++i)
    {
        worst = std::max (worst, std::abs (a[i] - b[i]));
        largest = std::max (largest, std::abs (b[i]));
    }
    return worst / largest;
}

TEST (RealFft, ForwardAndInverseAreTheDiscreteFourierTransform)
{
    for (const int order : { 2, 3, 5, 10, 12, 13 })
    {
        const int n = 1 << order;
        RealFft fft;
        fft.prepare (order);
        const auto x = test::whiteNoise (n, 0.5f, static_cast<unsigned> (order));

        // X[k] = sum of x[j] e^(-2 pi i jk / n), unscaled, bins 0 ... n/2 as (re, im).
        std::vector<double> spectrum (static_cast<size_t> (n + 2));
        for (int k = 0; k <= n / 2; ++k)
        {
            std::complex<double> sum;
            for (int j = 0; j < n; ++j)
                sum += static_cast<double> (x[static_cast<size_t> (j)]) * std::polar (1.0, -2.0 * pi * j * k / n);
            spectrum[static_cast<size_t> (2 * k)] = sum.real();
            spectrum[static_cast<size_t> (2 * k + 1)] = sum.imag();
        }

        std::vector<float> data (x);
        data.resize (static_cast<size_t> (n + 2));
        fft.forward (data.data());
        EXPECT_LT (relativeError (data, spectrum), 1.0e-6) << "forward, order " << order;

        // Back again: the inverse of the exact spectrum, scaled by 1/n, is x.
        std::vector<float> back (spectrum.begin(), spectrum.end());
        fft.inverse (back.data());
        back.resize (static_cast<size_t> (n));
        EXPECT_LT (relativeError (back, std::vector<double> (x.begin(), x.end())), 1.0e-6) << "inverse, order " << order;
    }
}

TEST (RealFft, KeepsTheFrameworksLayoutAndScaling)
{
    // A power spectrum, mirrored for the framework's inverse: the analyser's
    // autocorrelation, whose scale its silence test reads.
    for (const int order : { 12, 13 })
    {
        const int n = 1 << order;
        RealFft fft;
        fft.prepare (order);
        juce::dsp::FFT reference (order);
        const auto x = test::whiteNoise (n, 0.3f, 5);

        std::vector<float> ours (static_cast<size_t> (2 * n)), theirs (static_cast<size_t> (2 * n));
        std::copy (x.begin(), x.end(), ours.begin());
        std::copy (x.begin(), x.end(), theirs.begin());
        fft.forward (ours.data());
        reference.performRealOnlyForwardTransform (theirs.data(), true);
        EXPECT_LT (relativeError (ours, std::vector<double> (theirs.begin(), theirs.begin() + n + 2)), 1.0e-6);

        std::vector<float> power (static_cast<size_t> (2 * n), 0.0f), mirrored (static_cast<size_t> (2 * n), 0.0f);
        for (int k = 0; k <= n / 2; ++k)
        {
            const float re = theirs[static_cast<size_t> (2 * k)], im = theirs[static_cast<size_t> (2 * k + 1)];
            power[static_cast<size_t> (2 * k)] = mirrored[static_cast<size_t> (2 * k)] = re * re + im * im;
        }
        for (int k = n / 2 + 1; k < n; ++k)
            mirrored[static_cast<size_t> (2 * k)] = mirrored[static_cast<size_t> (2 * (n - k))];
        fft.inverse (power.data());
        reference.performRealOnlyInverseTransform (mirrored.data());
        EXPECT_LT (relativeError (std::vector<float> (power.begin(), power.begin() + n),
                                  std::vector<double> (mirrored.begin(), mirrored.begin() + n)), 1.0e-6);
    }
}
} // namespace
} // namespace lirra::learn
