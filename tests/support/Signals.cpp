/*
 * Generates test signals and measures them. The measurements cover samples from the first index up
 * to but excluding the second, with endOf resolving that end. An empty range measures as zero.
 */
#include "support/Signals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace lirra::test
{
namespace
{
int endOf (const std::vector<float>& x, int to)
{
    // A negative end means the whole signal, and one past the size is cut back to it.
    return to < 0 ? static_cast<int> (x.size()) : std::min (to, static_cast<int> (x.size()));
}

constexpr double twoPi = 6.283185307179586;
} // namespace

std::vector<float> sine (double hz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    // Phase comes from the index rather than a running sum, so rounding errors don't build up.
    for (int i = 0; i < numSamples; ++i)
        out[static_cast<size_t> (i)] = amplitude * static_cast<float> (std::sin (twoPi * hz * i / sampleRate));
    return out;
}

std::vector<float> whiteNoise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& v : out)
        v = dist (rng);
    return out;
}

float peak (const std::vector<float>& x, int from, int to)
{
    float p = 0.0f;
    for (int i = from; i < endOf (x, to); ++i)
        p = std::max (p, std::abs (x[static_cast<size_t> (i)]));
    return p;
}

float rms (const std::vector<float>& x, int from, int to)
{
    const int end = endOf (x, to);
    double sum = 0.0;
    for (int i = from; i < end; ++i)
        sum += static_cast<double> (x[static_cast<size_t> (i)]) * x[static_cast<size_t> (i)];
    return end > from ? static_cast<float> (std::sqrt (sum / (end - from))) : 0.0f;
}

double toDb (double gain)
{
    // The floor turns silence into -240 dB instead of minus infinity.
    return 20.0 * std::log10 (std::max (gain, 1e-12));
}

float largestStep (const std::vector<float>& x, int from, int to)
{
    float step = 0.0f;
    // Starts at 1 because each sample is compared with the one before; from 100, the step out of
    // sample 99 is included.
    for (int i = std::max (from, 1); i < endOf (x, to); ++i)
        step = std::max (step, std::abs (x[static_cast<size_t> (i)] - x[static_cast<size_t> (i - 1)]));
    return step;
}

double amplitudeAt (const std::vector<float>& x, double hz, double sampleRate, int from, int to)
{
    const int end = endOf (x, to);
    // Correlating with both cosine and sine makes the result independent of phase. Over whole
    // cycles, a 0.5 sine across 480 samples sums to 120, and 2 * 120 / 480 gives back 0.5.
    double re = 0.0, im = 0.0;
    for (int i = from; i < end; ++i)
    {
        const double phase = twoPi * hz * i / sampleRate;
        re += x[static_cast<size_t> (i)] * std::cos (phase);
        im += x[static_cast<size_t> (i)] * std::sin (phase);
    }
    return 2.0 * std::sqrt (re * re + im * im) / std::max (end - from, 1);
}
// The caller keeps position between blocks so the loop continues seamlessly. It must start below
// the size of a non-empty source; with size 3, position 2 wraps to 0.
void fillLooped (const std::vector<float>& source, std::size_t& position, float* left, float* right, int n)
{
    for (int i = 0; i < n; ++i)
    {
        left[i] = right[i] = source[position];
        position = (position + 1) % source.size();
    }
}
} // namespace lirra::test
