#pragma once

#include <vector>

namespace lirra::learn
{
// The semitone band scale of the Learn analysis: band k is centred on
// 40 * 2^(k / 12) Hz (40 Hz to about 16.2 kHz) and spans half a semitone each side.
constexpr int numSemitoneBands = 105;
constexpr float silentDb = -120.0f;

double bandCentreHz (int band) noexcept;
double bandLowerEdgeHz (int band) noexcept;
double bandUpperEdgeHz (int band) noexcept;

// Nearest band of a frequency, clamped to 0 ... 104.
int bandIndexOf (double hz) noexcept;

// 10 log10 of the mean power of a list of dB values; -120 for an empty list.
float energyMeanDb (const float* valuesDb, int count) noexcept;
float energyMeanDb (const std::vector<float>& valuesDb) noexcept;

// Energy mean of the spectrum entries from band lo to band hi (limited to the
// `count` existing bands); -120 when that range is empty.
float bandRangeLevel (const float* spectrumDb, int count, double loHz, double hiHz) noexcept;
float bandRangeLevel (const std::vector<float>& spectrumDb, int count, double loHz, double hiHz) noexcept;

// The bands a recording holds, first ... last of the `count` existing bands: without
// the empty bands beyond a band edge, where the long-term spectrum falls at once
// by 30 dB or more below the four bands inside the edge and stays down.
struct BandSpan
{
    int first = 0, last = -1;
};
BandSpan heldBands (const std::vector<float>& spectrumDb, int count);

// The highest of the first `count` bands centred within loHz ... hiHz whose level
// stays within fallDb of the energy mean of those bands: where a spectrum that
// rolls off above a band edge stops holding its sound. -1 when no band lies
// within the range.
int topHeldBand (const float* levelsDb, int count, double loHz, double hiHz, float fallDb) noexcept;

// The element at index floor((n - 1) q + 0.5) of the ascending list, q clamped
// to 0 ... 1; -120 for an empty list. A selection, so the list is reordered.
float percentile (std::vector<float>& values, double q);
inline float percentile (std::vector<float>&& values, double q) { return percentile (values, q); }
} // namespace lirra::learn
