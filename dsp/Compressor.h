#pragma once

#include "dsp/Biquad.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

#include <limits>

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
    float getGainReduction() const noexcept { return static_cast<float> (gr); }
    float getAutoAverage() const noexcept { return static_cast<float> (autoAverage); }
    float getAutoMakeup() const noexcept { return static_cast<float> (autoMakeup); }
    float getBlockMaxGr() const noexcept { return blockMaxGr; }
    float getDetectorLevel() const noexcept { return latestLevel; }

private:
    // What a call's runs share: the mode's timing and the settings in the section's units.
    struct CallShape
    {
        float msCoeff;
        double attackCoeff;
        float threshold, ratio, knee, mix;
        double manualMakeup;
        bool autoOn;
        float u, peakCoeff;
        double releaseSpread;
    };

    // What the runs hand to the meters.
    struct CallTotals
    {
        double blockMax;
        float level;
        float inPeak = 0.0f, outPeak = 0.0f; // the largest |x| in and out, NaN passed over
    };

    // One chunk (CompressorRun.h), for SSE2 and for AVX2.
    void runNarrow (float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept;
    void runWide (float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept;

    // A one-pole coefficient for the last time asked: times that hold cost no
    // exponential per chunk or run.
    struct TimeCoefficient
    {
        double ms = std::numeric_limits<double>::quiet_NaN();
        double coefficient = 1.0;
    };
    double onePoleFor (TimeCoefficient& memo, double ms) const noexcept;

    double sampleRate = 48000.0;
    CompressorSettings settings;
    TimeCoefficient rmsTime, attackTime, releaseTime;

    Biquad sidechain;
    float designedScHz = -1.0f;

    float meanSquare = 0.0f;
    float peakEnvelope = 0.0f;

    // Gain smoothing runs in double: with coefficients down to ~1e-6 (3 s at 192 kHz)
    // a float state would stall short of its target by tenths of a dB.
    double gr = 0.0;
    double grAverage = 0.0;
    double autoAverage = 0.0;
    double autoMakeup = 0.0;
    double smoothedMakeup = 0.0;

    float blockMaxGr = 0.0f;
    float latestLevel = -120.0f;
    bool firstRun = true;

    double peakReleaseCoeff = 1.0;
    double grAverageCoeff = 1.0;
    double autoAverageCoeff = 1.0;
    double autoMakeupCoeff = 1.0;
    double makeupCoeff = 1.0;
};
} // namespace lirra
