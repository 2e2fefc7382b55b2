#pragma once

#include "dsp/Biquad.h"
#include "dsp/OnePole.h"

#include <limits>

// The compressor's work on one chunk in one form per instruction set, behind plain
// types: each file of this folder builds one set. Both forms take the same
// operations in the same order, so they give the same result bit for bit.
namespace lirra::native::compressor
{
constexpr int maxChunk = 512; // the longest chunk the engine passes

// A one-pole coefficient for the last time asked: times that hold cost no
// exponential per chunk or run.
struct TimeCoefficient
{
    double ms = std::numeric_limits<double>::quiet_NaN();
    double coefficient = 1.0;

    double at (double timeMs, double sampleRate) noexcept
    {
        if (! (timeMs == ms))
        {
            ms = timeMs;
            coefficient = onePoleMs (timeMs, sampleRate);
        }
        return coefficient;
    }
};

// What the runs read and carry on: the section keeps it as one member, so a run
// reaches it through one pointer as a member function would.
struct State
{
    double sampleRate = 48000.0;
    TimeCoefficient releaseTime;

    Biquad sidechain;

    float meanSquare = 0.0f;
    float peakEnvelope = 0.0f;

    // Gain smoothing runs in double: with coefficients down to ~1e-6 (3 s at 192 kHz)
    // a float state would stall short of its target by tenths of a dB.
    double gr = 0.0;
    double grAverage = 0.0;
    double autoAverage = 0.0;
    double autoMakeup = 0.0;
    double smoothedMakeup = 0.0;

    double grAverageCoeff = 1.0;
    double autoAverageCoeff = 1.0;
    double autoMakeupCoeff = 1.0;
    double makeupCoeff = 1.0;
};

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
    float releaseMs;
};

// What the runs hand to the meters.
struct CallTotals
{
    double blockMax;
    float level;
    float inPeak = 0.0f, outPeak = 0.0f; // the largest |x| in and out, NaN passed over
};

// One chunk of `n` (at most maxChunk) samples of both channels, in place.
using Run = void (*) (State& state, float* left, float* right, int n, const CallShape& shape,
                      CallTotals& totals) noexcept;

// SSE2: four samples at a time (built where LIRRA_SSE2_LOOPS is).
namespace sse2 { void run (State&, float*, float*, int, const CallShape&, CallTotals&) noexcept; }

// AVX2: the logarithms, the static curve and the blend eight samples at a time
// (built where LIRRA_WIDE_LOOPS is; called only where wideLoops::inUse()).
namespace avx2 { void run (State&, float*, float*, int, const CallShape&, CallTotals&) noexcept; }
} // namespace lirra::native::compressor
