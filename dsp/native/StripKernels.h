#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"

#include <cmath>

// The strip's input and output stages over runs of samples, in SSE2, behind plain
// types; the plain per-sample form stays in the engine.
namespace lirra::native::strip
{
// out = y + (dry - y) * b with y = gain * x; fully bypassed is the exact input,
// not a rounded crossfade. Returns whether the sample is finite.
inline bool outputSample (float x, float dry, float gain, float b, float& out) noexcept
{
    const float y = gain * x;
    out = b >= 1.0f ? dry : y + (dry - y) * b;
    return std::isfinite (out);
}

namespace sse2
{
// Nothing moving (at least 4 samples): the gain, the high-pass mixed in by `mix`
// (when above 0), the peaks and the power sum in one loop, so that the rest works
// beside the filter's chain of steps. The same operations in the same order as the
// separate passes.
void steadyInput (Biquad& hpf, float* l, float* r, int count, float steadyValue, float mix, float& peakL,
                  float& peakR, double& powerSum) noexcept;

// Both channels times the gain of each sample, or times `steadyValue` where `gains`
// is null.
void applyGains (float* l, float* r, int count, const float* gains, float steadyValue) noexcept;

// Adds the mean power of both channels to `powerSum`, in the order of the samples.
void addPowers (const float* l, const float* r, int count, double& powerSum) noexcept;

// The output stage over a chunk: gain smoothing towards `outputTarget`, the bypass
// crossfade with the dry input, the limit of +-8, the peaks and the interleaved
// frames for the loudness meter. `valid` is cleared where an output is not finite.
void mixOutput (float* left, float* right, const float* inL, const float* inR, float* frames, int n,
                float& outputGain, float outputTarget, float gainCoefficient, LinearRamp& bypassRamp, float& peakL,
                float& peakR, bool& valid) noexcept;
} // namespace sse2
} // namespace lirra::native::strip
