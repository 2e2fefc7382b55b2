/*
 * Maps frequencies to a semitone scale and takes levels, edges and percentiles from spectra stored
 * on it. Levels are averaged as power and returned in dB, with silentDb standing for an empty
 * selection. The two edge searches answer different questions: one looks for a sudden drop to
 * bands that stay low, the other for the highest band still near the mean of its range.
 */
#include "learn/SemitoneBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lirra::learn
{
double bandCentreHz (int band) noexcept
{
    return 40.0 * std::pow (2.0, band / 12.0);
}

double bandLowerEdgeHz (int band) noexcept
{
    // Half a semitone is 1/24 octave, so each band's lower edge meets the upper edge of the band
    // below.
    return bandCentreHz (band) * std::pow (2.0, -1.0 / 24.0);
}

double bandUpperEdgeHz (int band) noexcept
{
    return bandCentreHz (band) * std::pow (2.0, 1.0 / 24.0);
}

int bandIndexOf (double hz) noexcept
{
    // Frequencies at or below zero (and NaN) have no logarithm: the lowest band.
    if (! (hz > 0.0))
        return 0;

    // Rounding happens on the logarithmic scale: 100 Hz gives 15.86 and so band 16. Clamping
    // before the cast keeps an infinite frequency from reaching the int conversion.
    const auto k = std::round (12.0 * std::log2 (hz / 40.0));
    return static_cast<int> (std::clamp (k, 0.0, static_cast<double> (numSemitoneBands - 1)));
}

float energyMeanDb (const float* valuesDb, int count) noexcept
{
    if (valuesDb == nullptr || count <= 0)
        return silentDb;

    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += std::pow (10.0, valuesDb[i] / 10.0);

    // Averaging power lets loud bands dominate: 0 and -20 dB give about -3 dB, not -10. The tiny
    // addend keeps the logarithm finite when the power is zero.
    return static_cast<float> (10.0 * std::log10 (sum / count + 1.0e-20));
}

float energyMeanDb (const std::vector<float>& valuesDb) noexcept
{
    return energyMeanDb (valuesDb.data(), static_cast<int> (valuesDb.size()));
}

float bandRangeLevel (const float* spectrumDb, int count, double loHz, double hiHz) noexcept
{
    const int lo = bandIndexOf (loHz);
    // Only the upper end is cut to the existing bands, so a range wholly beyond them leaves hi
    // below lo and reads as silent.
    const int hi = std::min (bandIndexOf (hiHz), count - 1);

    if (hi < lo)
        return silentDb;

    return energyMeanDb (spectrumDb + lo, hi - lo + 1);
}

float bandRangeLevel (const std::vector<float>& spectrumDb, int count, double loHz, double hiHz) noexcept
{
    return bandRangeLevel (spectrumDb.data(), std::min (count, static_cast<int> (spectrumDb.size())), loHz, hiHz);
}

BandSpan heldBands (const std::vector<float>& spectrumDb, int count)
{
    count = std::min (count, static_cast<int> (spectrumDb.size()));
    BandSpan span { 0, count - 1 };
    constexpr float edgeDropDb = 30.0f;
    constexpr int inside = 4;
    const auto at = [&spectrumDb] (int b) { return spectrumDb[static_cast<size_t> (b)]; };

    // From the top: the highest band above which everything lies far below it.
    float above = -std::numeric_limits<float>::infinity();
    // `above` is the loudest band over e, `low` the quietest of e and up to three bands beneath
    // it. With -45 as the quietest inside, everything above must be at -75 or lower; one louder
    // band further up rules the edge out.
    for (int e = count - 2; e >= 0; --e)
    {
        above = std::max (above, at (e + 1));
        float low = at (e);
        for (int b = std::max (e - inside + 1, 0); b < e; ++b)
            low = std::min (low, at (b));
        if (above <= low - edgeDropDb)
        {
            span.last = e;
            break;
        }
    }

    // From the bottom, the same below the lowest band.
    float below = -std::numeric_limits<float>::infinity();
    // Stopping at span.last keeps the empty bands above the upper edge out of `low`, where they
    // would hide a lower edge.
    for (int e = 1; e <= span.last; ++e)
    {
        below = std::max (below, at (e - 1));
        float low = at (e);
        for (int b = e + 1; b < std::min (e + inside, span.last + 1); ++b)
            low = std::min (low, at (b));
        if (below <= low - edgeDropDb)
        {
            span.first = e;
            break;
        }
    }
    return span;
}

int topHeldBand (const float* levelsDb, int count, double loHz, double hiHz, float fallDb) noexcept
{
    static const auto centres = []
    {
        std::array<double, numSemitoneBands> c {};
        for (int k = 0; k < numSemitoneBands; ++k)
            c[static_cast<size_t> (k)] = bandCentreHz (k);
        return c;
    }();

    count = std::min (count, numSemitoneBands);
    double sum = 0.0;
    int bands = 0, first = -1, top = -1;
    for (int k = 0; k < count; ++k)
    {
        const double centre = centres[static_cast<size_t> (k)];
        if (centre < loHz || centre > hiHz)
            continue;
        sum += std::pow (10.0, levelsDb[k] / 10.0);
        ++bands;
        first = first < 0 ? k : first;
        top = k;
    }
    if (bands == 0)
        return -1;

    const double floorDb = 10.0 * std::log10 (sum / bands + 1.0e-20) - fallDb;
    // The lowest band of the range is the fallback and is not tested against the floor.
    for (int k = top; k > first; --k)
        if (levelsDb[k] >= floorDb)
            return k;
    return first;
}

float percentile (std::vector<float>& values, double q)
{
    if (values.empty())
        return silentDb;

    // NaN passes through clamp and cannot be converted to an index, so it is treated as 0.
    q = std::isnan (q) ? 0.0 : std::clamp (q, 0.0, 1.0);
    // For ten values, q = 0.5 picks index 5 and q = 0.95 picks index 9, the largest.
    const auto index = static_cast<size_t> (std::floor (static_cast<double> (values.size() - 1) * q + 0.5));
    const auto nth = values.begin() + static_cast<std::ptrdiff_t> (index);
    std::nth_element (values.begin(), nth, values.end());
    return *nth;
}
} // namespace lirra::learn
