#pragma once

#include "dsp/FilterDesign.h"

namespace lirra
{
// The loudness weighting of broadcast meters: a high shelf of about +4 dB above
// 1.5 kHz (the head's effect) followed by a second-order high-pass near 38 Hz.
// Designed from the analogue prototypes, so every sample rate gets the curve that
// the published 48 kHz coefficients sample.
namespace kweighting
{
    BiquadCoefficients shelf (double sampleRate) noexcept;
    BiquadCoefficients highPass (double sampleRate) noexcept;

    // Loudness of a weighted mean square summed over channels: -0.691 + 10 log10 (z).
    double loudnessOf (double power) noexcept;
    double powerOf (double loudness) noexcept;
} // namespace kweighting

// Two channels through both stages, double-precision state.
class KWeighting
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Adds the weighted squares of n samples to sums[0] (left) and sums[1] (right);
    // right may be null for one channel.
    void accumulate (const float* left, const float* right, int n, double* sums) noexcept;

private:
    BiquadCoefficients a, b;
    double s[2][4] {};
};
} // namespace lirra
