/*
 * Maps frequencies onto a grid of semitone bands starting at 40 Hz and condenses levels over it.
 * Range levels turn their two frequencies into band indices and average the bands between as
 * energy. Empty input gives silentDb throughout.
 */
#include "smart/SemitoneBands.h"

#include <algorithm>
#include <cmath>

namespace lirra::smart
{
double bandCentreHz (int band) noexcept
{
    return 40.0 * std::pow (2.0, band / 12.0);
}

// Half a semitone below the centre, so neighbouring bands meet without a gap.
double bandLowerEdgeHz (int band) noexcept
{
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

    // Rounds to the nearest centre on the log scale: 100 Hz gives 15.86, so band 16 at about 100.8
    // Hz. Clamping before the cast keeps infinity from overflowing the int.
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
    // offset keeps the logarithm finite, at -200 dB for zero energy.
    return static_cast<float> (10.0 * std::log10 (sum / count + 1.0e-20));
}

float energyMeanDb (const std::vector<float>& valuesDb) noexcept
{
    return energyMeanDb (valuesDb.data(), static_cast<int> (valuesDb.size()));
}

float bandRangeLevel (const float* spectrumDb, int count, double loHz, double hiHz) noexcept
{
    const int lo = bandIndexOf (loHz);
    // Both end bands are included. A range starting past the spectrum, or a count of 0, leaves hi
    // below lo.
    const int hi = std::min (bandIndexOf (hiHz), count - 1);

    if (hi < lo)
        return silentDb;

    return energyMeanDb (spectrumDb + lo, hi - lo + 1);
}

float bandRangeLevel (const std::vector<float>& spectrumDb, int count, double loHz, double hiHz) noexcept
{
    return bandRangeLevel (spectrumDb.data(), std::min (count, static_cast<int> (spectrumDb.size())), loHz, hiHz);
}

float percentile (std::vector<float>& values, double q)
{
    if (values.empty())
        return silentDb;

    q = std::isnan (q) ? 0.0 : std::clamp (q, 0.0, 1.0);
    // Nearest rank, halves upwards: ten values at q = 0.5 give index 5. nth_element then partially
    // reorders the caller's vector.
    const auto index = static_cast<size_t> (std::floor (static_cast<double> (values.size() - 1) * q + 0.5));
    const auto nth = values.begin() + static_cast<std::ptrdiff_t> (index);
    std::nth_element (values.begin(), nth, values.end());
    return *nth;
}
} // namespace lirra::smart
