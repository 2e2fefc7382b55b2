/*
 * Sorts blocks into loudness bins, so gated means and percentiles come from the bins alone. add()
 * fills a bin and the running totals; gateBin() turns the mean of those totals into a starting
 * bin, and gatedLoudness() and range() walk from there to the highest bin used. The lowest and
 * highest used bins bound the walks and must stay in step with the counts.
 */
#include "dsp/LoudnessHistogram.h"

#include "dsp/KWeighting.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr int binCount = static_cast<int> ((LoudnessHistogram::ceilingLufs - LoudnessHistogram::floorLufs)
                                           * LoudnessHistogram::binsPerLu);
} // namespace

LoudnessHistogram::LoudnessHistogram()
    : counts (binCount, 0u), powers (binCount, 0.0), lowest (binCount), highest (-1)
{
}

void LoudnessHistogram::clear() noexcept
{
    // Only the bins that were used.
    for (int i = lowest; i <= highest; ++i)
    {
        counts[static_cast<size_t> (i)] = 0u;
        powers[static_cast<size_t> (i)] = 0.0;
    }
    total = 0;
    totalPower = 0.0;
    // An empty span: loops from lowest to highest run zero times, and the first add() sets both
    // ends to its own bin.
    lowest = binCount;
    highest = -1;
}

int LoudnessHistogram::binOf (double loudness) const noexcept
{
    // -23 LUFS gives (-23 + 70) * 100 = bin 4700. Clamping before the cast keeps the value in int
    // range; loudness from +20 up shares the last bin, 8999.
    const double position = std::floor ((loudness - floorLufs) * binsPerLu);
    return static_cast<int> (std::clamp (position, 0.0, static_cast<double> (binCount - 1)));
}

void LoudnessHistogram::add (double loudness, double power) noexcept
{
    // Negated so that a NaN loudness is dropped too, before it reaches the totals.
    if (! (loudness > floorLufs))
        return;

    const int bin = binOf (loudness);
    counts[static_cast<size_t> (bin)] += 1u;
    powers[static_cast<size_t> (bin)] += power;
    total += 1;
    totalPower += power;
    lowest = std::min (lowest, bin);
    highest = std::max (highest, bin);
}

// Needs total > 0, which both callers check first. A mean of -20 with a gate of 10 LU starts at
// -30, bin 4000.
int LoudnessHistogram::gateBin (double gateLu) const noexcept
{
    const double gate = kweighting::loudnessOf (totalPower / static_cast<double> (total)) - gateLu;
    return gate <= floorLufs ? lowest : std::max (lowest, binOf (gate));
}

double LoudnessHistogram::gatedLoudness (double gateLu) const noexcept
{
    if (total == 0)
        return -HUGE_VAL;

    double power = 0.0;
    std::uint64_t count = 0;
    for (int i = gateBin (gateLu); i <= highest; ++i)
    {
        power += powers[static_cast<size_t> (i)];
        count += counts[static_cast<size_t> (i)];
    }
    return count > 0 ? kweighting::loudnessOf (power / static_cast<double> (count)) : -HUGE_VAL;
}

double LoudnessHistogram::range (double gateLu, double lowPercent, double highPercent) const noexcept
{
    if (total == 0)
        return 0.0;

    const int from = gateBin (gateLu);
    std::uint64_t count = 0;
    for (int i = from; i <= highest; ++i)
        count += counts[static_cast<size_t> (i)];
    if (count == 0)
        return 0.0;

    // The lowest bin whose cumulative count reaches the low share, and the highest
    // bin above which less than the high share's complement lies.
    const auto lowTarget = static_cast<std::uint64_t> (lowPercent * 0.01 * static_cast<double> (count) + 0.5);
    // With 100 blocks, 10 and 95 percent look for the bins holding the 10th and the 95th block
    // from below.
    const auto highTarget = static_cast<std::uint64_t> (highPercent * 0.01 * static_cast<double> (count) + 0.5);
    int low = from, high = highest;
    std::uint64_t n = 0;
    for (int i = from; i <= highest; ++i)
    {
        n += counts[static_cast<size_t> (i)];
        if (n >= lowTarget)
        {
            low = i;
            break;
        }
    }
    n = count;
    for (int i = highest; i >= from; --i)
    {
        // n is now the number of blocks below bin i.
        n -= counts[static_cast<size_t> (i)];
        if (n < highTarget)
        {
            high = i;
            break;
        }
    }
    return std::max (0, high - low) / binsPerLu;
}
} // namespace lirra
