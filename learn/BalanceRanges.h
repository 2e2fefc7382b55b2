#pragma once

#include "dsp/FilterDesign.h"
#include "learn/VocalMeasurements.h"

#include <array>

namespace lirra::learn
{
// A range of the long-term spectrum measured against the reference balance of
// close-miked vocals: its level is referenceDb against 500 - 1200 Hz in that balance.
struct BalanceRange
{
    double loHz, hiHz;
    float referenceDb;
    float VocalMeasurements::* deviation;  // where the measurement keeps the range's deviation
};

inline constexpr int numBalanceRanges = 6;

// 40 - 90 Hz, 90 - 200 Hz, 200 - 500 Hz, 1.2 - 2.5 kHz, 2.5 - 5 kHz, 5 - 10 kHz.
const std::array<BalanceRange, numBalanceRanges>& balanceRanges() noexcept;

// How far a filter moves a range's level, in dB: the energy mean of its power
// response over the range's semitone bands (a spectrum flat within the range).
float rangeChangeDb (const BiquadCoefficients& filter, const BalanceRange& range) noexcept;
// The same for a filter designed at `sampleRate`, over the bands below its Nyquist
// frequency (0 when none is).
float rangeChangeDb (const BiquadCoefficients& filter, const BalanceRange& range, double sampleRate) noexcept;
} // namespace lirra::learn
