#pragma once

#include <cmath>

namespace lirra
{
// Coefficient of a one-pole smoother with a time constant in seconds, advanced
// once every `samplesPerStep` samples: 1 - exp (-step / (fs * seconds)).
inline double onePole (double fs, double seconds, double samplesPerStep = 1.0) noexcept
{
    return 1.0 - std::exp (-samplesPerStep / (fs * seconds));
}

// The same for a time in ms, per sample; an instant follower when the time is not positive.
inline double onePoleMs (double ms, double fs) noexcept
{
    return ms > 0.0 ? onePole (fs, ms * 0.001) : 1.0; // fs * (ms * 0.001) == ms * 0.001 * fs exactly
}
} // namespace lirra
