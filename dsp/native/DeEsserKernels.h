#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"

// The de-esser's work on one run of samples in one form per instruction set, behind
// plain types: each file of this folder builds one set. Both forms take the same
// operations in the same order, so they give the same result bit for bit.
namespace lirra::native::deesser
{
constexpr int maxRun = 32; // the longest run the section passes

// What the runs read and carry on: the section keeps it as one member, so a run
// reaches it through one pointer as a member function would.
struct State
{
    Biquad detector; // mono
    Biquad split;    // per channel, same coefficients as the detector
    Biquad body;     // mono, band-pass 800 Hz

    // Follower and baseline state in double: the baseline's 1.5 s coefficient is
    // about 1e-5, below what a float dB value can resolve in small steps.
    double bandPower = 0.0, bodyPower = 0.0, broadbandPower = 0.0;
    double baseline = 0.0;
    bool baselineValid = false;
    double reduction = 0.0;

    LinearRamp modeFade;

    double bandRise = 0.0, bandFall = 0.0, bodyRise = 0.0, bodyFall = 0.0;
    double broadbandRise = 0.0, broadbandFall = 0.0, baselineRise = 0.0, baselineFall = 0.0;

    // The cut's attack and release coefficients.
    double attack = 1.0, release = 1.0;
};

// What a call's runs share: the mode's shape and the settings in the section's units.
struct CallShape
{
    float knee, strength, offset, rangeLimit, mix;
};

// What the runs hand to the meters.
struct CallTotals
{
    float blockMax, level, threshold;
};

// One run of `count` (1 .. maxRun) samples of both channels in place, the mode
// fixed; when bandLeft is not null, the unreduced split band goes to bandLeft and
// bandRight.
using Run = void (*) (State& state, float* left, float* right, int count, const CallShape& shape,
                      CallTotals& totals, float* bandLeft, float* bandRight) noexcept;

// SSE2: the detector and body filter side by side in two double lanes (built where
// LIRRA_SSE2_LOOPS is).
namespace sse2 { void run (State&, float*, float*, int, const CallShape&, CallTotals&, float*, float*) noexcept; }

// AVX2: the detector, the body filter and both split channels in four double lanes
// (built where LIRRA_WIDE_LOOPS is; called only where wideLoops::inUse()).
namespace avx2 { void run (State&, float*, float*, int, const CallShape&, CallTotals&, float*, float*) noexcept; }
} // namespace lirra::native::deesser
