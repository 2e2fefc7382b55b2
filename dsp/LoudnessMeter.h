#pragma once

#include "dsp/KWeighting.h"
#include "dsp/LoudnessHistogram.h"
#include "dsp/TruePeak.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace lirra
{
// Programme loudness as broadcast meters read it: momentary (400 ms) and
// short-term (3 s) loudness every 100 ms, integrated loudness over gated 400 ms
// blocks (absolute gate -70 LUFS, relative gate -10 LU), loudness range over the
// short-term values (gate -20 LU, 10th to 95th percentile), and the true peak.
// One or two channels. Allocates only on construction; process is real-time safe.
class LoudnessMeter
{
public:
    struct Readings
    {
        double momentary = -HUGE_VAL, shortTerm = -HUGE_VAL, integrated = -HUGE_VAL;
        double range = 0.0;
        double maxMomentary = -HUGE_VAL, maxShortTerm = -HUGE_VAL;
        float truePeak = 0.0f; // linear, largest since reset
        double seconds = 0.0;  // measured so far
    };

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Measures n samples; right is null for one channel. True when at least one
    // 100 ms step completed (the loudness readings moved).
    bool process (const float* left, const float* right, int n) noexcept;

    // Largest true peak of the samples given to the last process call, linear.
    float lastTruePeak() const noexcept { return recentPeak; }

    const Readings& readings() const noexcept { return values; }

private:
    void completeStep() noexcept;

    static constexpr int shortTermSteps = 30, momentarySteps = 4;

    KWeighting weighting;
    std::array<TruePeak, 2> peaks;
    LoudnessHistogram blocks, shortTerms;

    double sampleRate = 48000.0;
    int stepLength = 4800, stepFill = 0;
    double stepSums[2] {};
    std::array<double, shortTermSteps> stepPowers {};
    int stepIndex = 0;
    std::int64_t steps = 0, samples = 0;
    float recentPeak = 0.0f;
    Readings values;
};
} // namespace lirra
