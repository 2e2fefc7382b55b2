#pragma once

#include "dsp/Biquad.h"

// Both dynamic bands' detection over one sub-block in one form per instruction set,
// behind plain types: each file of this folder builds one set. Both forms take the
// same operations in the same order, so they give the same result bit for bit.
namespace lirra::native::dynamicband
{
constexpr int maxRun = 16; // the longest sub-block the section passes

// Follower coefficients shared by both bands of a section.
struct Followers
{
    float rise = 1.0f, fall = 1.0f, usual = 1.0f;

    // Right after the usual level is first taken the powers are still settling from
    // the onset: for a short while the usual level follows quickly, without cutting,
    // instead of keeping a misleading first value for seconds.
    float settle = 1.0f;
    int settleSamples = 0;
};

// What one band's detection reads and carries on: the band keeps it as one member,
// so a run reaches it through one pointer as a member function would.
struct State
{
    Biquad detector;

    float bandPower = 0.0f;
    float usualLevel = 0.0f;
    bool usualValid = false;
    int settleLeft = 0; // samples of fast learning left after the first measurement
    float gr = 0.0f;
    float blockMaximum = 0.0f;

    float threshold = 9.0f, rangeLimit = 0.0f;
    float attackCoefficient = 1.0f, releaseCoefficient = 1.0f;
};

// The body reference the bands compare with: its filter, its follower's power and
// where its levels (power + 1e-12 per sample) go.
struct BodyReference
{
    Biquad& filter;
    float& power;
    float* levels;
};

// The gates and the knee of the detection.
constexpr float bodyGatePower = 1.0e-6f;   // -60 dB
constexpr float bandGatePower = 3.1622777e-8f; // -75 dB
constexpr float kneeDb = 4.0f;

// Both bands over `count` (1 .. maxRun) samples of `mono`, `body` the body reference
// power plus 1e-12 for the same samples. With a body reference (the AVX2 form only),
// `body` is ignored and the reference worked out in the same loop.
using DetectBoth = void (*) (State& a, State& b, const float* mono, const float* body, int count,
                             const Followers& f, BodyReference* reference) noexcept;

// SSE2: the two detectors in one pair of double lanes (built where LIRRA_SSE2_LOOPS is).
namespace sse2 { void detectBoth (State&, State&, const float*, const float*, int, const Followers&, BodyReference*) noexcept; }

// AVX2: the two detectors and the body reference in three double lanes (built where
// LIRRA_WIDE_LOOPS is; called only where wideLoops::inUse()).
namespace avx2 { void detectBoth (State&, State&, const float*, const float*, int, const Followers&, BodyReference*) noexcept; }
} // namespace lirra::native::dynamicband
