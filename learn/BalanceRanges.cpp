/*
 * Holds the fixed table of spectrum ranges and works out how many dB a filter shifts one of them,
 * by averaging its power response over the range's semitone bands.
 */
#include "learn/BalanceRanges.h"

#include "learn/SemitoneBands.h"

#include <cmath>

namespace lirra::learn
{
namespace
{
// The rate the responses are evaluated at: well above every range.
constexpr double responseRate = 48000.0;
} // namespace

const std::array<BalanceRange, numBalanceRanges>& balanceRanges() noexcept
{
    // 500 - 1200 Hz has no row because the other levels are measured against it.
    static const std::array<BalanceRange, numBalanceRanges> ranges { {
        { 40.0, 90.0, -14.0f, &VocalMeasurements::balanceSub },
        { 90.0, 200.0, -4.0f, &VocalMeasurements::balanceLow },
        { 200.0, 500.0, 0.0f, &VocalMeasurements::balanceLowMid },
        { 1200.0, 2500.0, -7.0f, &VocalMeasurements::balancePresence },
        { 2500.0, 5000.0, -10.0f, &VocalMeasurements::balanceUpperMid },
        { 5000.0, 10000.0, -13.0f, &VocalMeasurements::balanceHigh },
    } };
    return ranges;
}

float rangeChangeDb (const BiquadCoefficients& filter, const BalanceRange& range) noexcept
{
    // Holds only for coefficients designed at 48 kHz; others need the overload below.
    return rangeChangeDb (filter, range, responseRate);
}

float rangeChangeDb (const BiquadCoefficients& filter, const BalanceRange& range, double sampleRate) noexcept
{
    const int lo = bandIndexOf (range.loHz), hi = bandIndexOf (range.hiHz);
    double sum = 0.0;
    int count = 0;
    // Averages power, not dB: +6 dB on half the bands and 0 dB on the rest gives about +4 dB, not
    // +3.
    for (int b = lo; b <= hi && bandCentreHz (b) < 0.5 * sampleRate; ++b, ++count)
        sum += std::pow (10.0, magnitudeDb (filter, bandCentreHz (b), sampleRate) / 10.0);
    return count > 0 ? static_cast<float> (10.0 * std::log10 (sum / count)) : 0.0f;
}
} // namespace lirra::learn
