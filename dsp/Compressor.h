#pragma once

#include "dsp/Biquad.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/native/CompressorKernels.h"

namespace lirra
{
// The three-mode compressor: stereo-linked feed-forward, a blended peak/RMS
// detector on a high-passed sidechain, soft knee, program-dependent release,
// automatic makeup and a parallel mix. Holds everything by value (see EqSection).
class Compressor
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const CompressorSettings& newSettings) noexcept { settings = newSettings; }
    const CompressorSettings& getSettings() const noexcept { return settings; }

    // Processes n (at most 512) samples in place; publishes when `meters` is not null,
    // with the peaks of its input and output (the larger channel's).
    void process (float* left, float* right, int n, MeterBlock* meters) noexcept;

    // Static curve, all in dB: the gain change (zero or negative) for a detector
    // level. Shared with the editor's curve, so it needs no instance.
    static float gainChange (float level, float threshold, float ratio, float knee) noexcept
    {
        const float x = level - threshold;
        const float slope = 1.0f / (ratio > 1.0f ? ratio : 1.0f) - 1.0f;

        if (knee > 0.0f && (x < 0.0f ? -x : x) <= knee * 0.5f)
        {
            const float k = x + knee * 0.5f;
            return slope * k * k / (2.0f * knee);
        }

        return x > 0.0f ? slope * x : 0.0f;
    }

    // Running values, for the meters and for inspection.
    float getGainReduction() const noexcept { return static_cast<float> (state.gr); }
    float getAutoAverage() const noexcept { return static_cast<float> (state.autoAverage); }
    float getAutoMakeup() const noexcept { return static_cast<float> (state.autoMakeup); }
    float getBlockMaxGr() const noexcept { return blockMaxGr; }
    float getDetectorLevel() const noexcept { return latestLevel; }

private:
    // The run form for this processor (none in a build without SSE2).
    static native::compressor::Run chooseRun() noexcept;

    using TimeCoefficient = native::compressor::TimeCoefficient;
    double onePoleFor (TimeCoefficient& memo, double ms) noexcept; // at the section's rate

    CompressorSettings settings;
    TimeCoefficient rmsTime, attackTime;

    // What the runs read and carry on: the rate, the sidechain, the followers, the
    // gain smoothing and its coefficients.
    native::compressor::State state;
    native::compressor::Run runKernel = chooseRun(); // chosen again at prepare

    float designedScHz = -1.0f;
    float blockMaxGr = 0.0f;
    float latestLevel = -120.0f;
    bool firstRun = true;

    double peakReleaseCoeff = 1.0;
};
} // namespace lirra
