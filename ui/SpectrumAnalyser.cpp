#include "ui/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
SpectrumAnalyser::SpectrumAnalyser (SampleFifo& source)
    : tap (source),
      ring (static_cast<size_t> (size), 0.0f),
      window (static_cast<size_t> (size)),
      work (static_cast<size_t> (2 * size), 0.0f)
{
    for (int i = 0; i < size; ++i)
        window[static_cast<size_t> (i)] = static_cast<float> (
            0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));
    bins.fill (floorDb);
}

int SpectrumAnalyser::drainTap()
{
    // Bounded, so a producer that keeps pushing cannot hold the message thread.
    constexpr int maxSamplesPerPull = 4 * size;
    int arrived = 0;
    while (arrived < maxSamplesPerPull)
    {
        const int n = tap.pop (chunk.data(), chunkSize);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
        {
            const float x = chunk[static_cast<size_t> (i)];
            ring[static_cast<size_t> (writePosition)] = std::isfinite (x) ? x : 0.0f;
            writePosition = (writePosition + 1) & (size - 1);
        }
        arrived += n;
    }
    return arrived;
}

void SpectrumAnalyser::drain()
{
    drainedSamples += drainTap();
    ++drainedTicks;
}

bool SpectrumAnalyser::pull()
{
    const int arrived = drainTap() + drainedSamples;
    const int ticks = 1 + drainedTicks;
    drainedSamples = drainedTicks = 0;

    if (arrived == 0)
    {
        const float fall = decayDb * static_cast<float> (ticks);
        for (auto& b : bins)
            b = std::max (b - fall, floorDb);
        return false;
    }

    // Oldest first: the write position holds the oldest sample.
    for (int i = 0; i < size; ++i)
        work[static_cast<size_t> (i)] = ring[static_cast<size_t> ((writePosition + i) & (size - 1))]
                                        * window[static_cast<size_t> (i)];
    std::fill (work.begin() + size, work.end(), 0.0f);
    fft.performRealOnlyForwardTransform (work.data(), true);

    // A full-scale sine centred on a bin reads 0 dB: its magnitude is N/2 times the
    // window's mean of 0.5. Levels come from the power, without a square root.
    const float referenceDb = 20.0f * std::log10 (size / 4.0f);
    // A quarter of the way per tick, compounded over the ticks this pull stands for.
    const float share = ticks == 1 ? 0.25f : 1.0f - std::pow (0.75f, static_cast<float> (ticks));
    for (int k = 0; k < numBins; ++k)
    {
        const float re = work[static_cast<size_t> (2 * k)];
        const float im = work[static_cast<size_t> (2 * k + 1)];
        const float power = re * re + im * im;
        float level = power > 0.0f ? 10.0f * std::log10 (power) - referenceDb : floorDb;
        if (! std::isfinite (level) || level < floorDb)
            level = floorDb;

        auto& b = bins[static_cast<size_t> (k)];
        b = level > b ? level : b + share * (level - b);
    }
    return true;
}

float SpectrumAnalyser::peakDb (double hz, double sampleRate) const noexcept
{
    // Truncated like an index, clamped first so no conversion can overflow.
    const auto index = [] (double position)
    {
        return std::isfinite (position) ? static_cast<int> (std::clamp (position, -1.0, double (size))) : 1;
    };
    const double position = size * hz / sampleRate;
    const int lo = std::clamp (index (position), 1, numBins - 2);
    const int hi = std::clamp (1 + index (1.03 * position), lo, numBins - 1);
    return *std::max_element (bins.begin() + lo, bins.begin() + hi + 1);
}
} // namespace lirra::ui
