#pragma once

#include "dsp/KWeighting.h"

#include <array>
#include <cstdint>

namespace lirra
{
// Level match for fair comparisons: the short-term (3 s) loudness of the strip's
// input and of its processed signal before the output gain, and a slow, smooth
// output offset that brings the processed signal to the input's loudness. The
// bypassed signal is the input itself, so processed, bypassed, A and B are all
// heard at the input's loudness. Measures only while on; held through silence.
class LevelMatch
{
public:
    static constexpr float limitDb = 12.0f;
    static constexpr double smoothingSeconds = 1.0;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // One chunk of the input (before the input gain) and of the processed signal
    // (before the output gain), with the output gain in force. Returns the offset
    // in dB to add to the output gain; it glides back to 0 while off.
    float process (bool on, const float* inL, const float* inR, const float* procL, const float* procR, int n,
                   float outputDb) noexcept;

    float offsetDb() const noexcept { return offset; }

private:
    void completeStep (float outputDb) noexcept;

    static constexpr int windowSteps = 30, leastSteps = 10;

    KWeighting inWeighting, procWeighting;
    std::array<double, windowSteps> inPowers {}, procPowers {};
    double inSums[2] {}, procSums[2] {};
    int stepLength = 4800, stepFill = 0, stepIndex = 0, steps = 0;
    double sampleRate = 48000.0;
    // The glide's coefficient for chunks of glideLength samples (0: not computed yet).
    int glideLength = 0;
    float glideCoefficient = 0.0f;
    bool wasOn = false;
    float target = 0.0f, offset = 0.0f;
};
} // namespace lirra
