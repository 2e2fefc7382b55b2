#pragma once

#include "learn/Recommendation.h"

#include <cstddef>

namespace lirra::learn
{
// Loudness of a capture rendered as Apply would leave it.
struct LoudnessAfter
{
    bool measured = false;       // false when nothing rose above the loudness gates
    double integratedLufs = 0.0;
    float truePeakDb = 0.0f;     // dBTP
};

// Renders a capture with the included proposals of a recommendation applied at
// intensity 100 % and the Output at 0 dB, and measures it. Given by the owner of the
// Learn engine with each capture (it knows the knobs); called on the Learn worker
// after the analysis, then by whoever holds the result when the choice of
// proposals changes. Keeps no state between calls.
class AppliedLoudness
{
public:
    virtual ~AppliedLoudness() = default;
    virtual LoudnessAfter measure (const Recommendation& recommendation, const float* mono, size_t count,
                                   double sampleRate) const = 0;
};
} // namespace lirra::learn
