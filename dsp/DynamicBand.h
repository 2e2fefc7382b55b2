#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/ParamSmoother.h"
#include "dsp/native/DynamicBandKernels.h"

#include <cstddef>
#include <cstdint>

namespace lirra
{
// The settings of one dynamic band, taken from the equaliser group.
struct DynamicBandSettings
{
    bool on = false;
    float freq = 1000.0f, q = 3.0f, range = 4.0f, sens = 0.5f, attack = 5.0f, release = 120.0f;
};
static_assert (offsetof (DynamicBandSettings, release) == offsetof (DynamicBandSettings, freq) + 5 * sizeof (float),
               "the six values follow each other");

// Follower coefficients shared by both bands of a section.
using DynamicFollowers = native::dynamicband::Followers;

// A bell that cuts only when its band jumps above its usual level relative to the
// body of the voice. Detection is mono; the cut filter runs per channel.
class DynamicBand
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Once per sub-block: ramp target, glide of frequency and Q, detector and cut
    // redesign. Returns whether it changed anything.
    bool updateCoefficients (const DynamicBandSettings& s, float c16, bool snapAll) noexcept;

    // Once per sub-block after the coefficient update: detector constants. Returns
    // whether the band is active (on, or still fading out); an inactive band is cleared.
    bool beginSubBlock (const DynamicBandSettings& s) noexcept;

    // Nothing learnt or cutting: an inactive band has nothing left to clear.
    bool isClear() const noexcept { return ! (state.gr != 0.0f || state.usualValid || state.bandPower != 0.0f); }

    // Detection over one sub-block: `mono` is the section's input (left + right) / 2,
    // `body` the body reference power plus 1e-12 for the same samples. The levels are
    // compared in the power domain so that only the relative level needs a logarithm.
    // At most maxDetectBlock samples per call. `second` (may be null) is a second
    // band listening to the same input; the two are independent.
    static void detect (DynamicBand& first, DynamicBand* second, const float* mono, const float* body,
                        int n, const DynamicFollowers& f) noexcept;
    static constexpr int maxDetectBlock = native::dynamicband::maxRun;

    // The body reference the bands compare with: its filter, its follower's power and
    // where its levels (power + 1e-12 per sample) go.
    using BodyReference = native::dynamicband::BodyReference;

    // detect for both bands, the body reference worked out in the same loop as their
    // detectors. Only where the wide loops were in use at prepare; otherwise returns
    // false and does nothing.
    static bool detectWithBody (DynamicBand& first, DynamicBand& second, BodyReference& reference,
                                const float* mono, int n, const DynamicFollowers& f) noexcept;

    LinearRamp& onOffRamp() noexcept { return ramp; }

    // The cut filter, for the section's filter pass.
    Biquad& cutSection() noexcept { return cutFilter; }

    // After the section's samples: clears non-finite or negligible detector values
    // and flushes the filters.
    void finishBlock() noexcept;

    void clearBlockMaximum() noexcept { state.blockMaximum = 0.0f; }
    float getBlockMaximum() const noexcept { return state.blockMaximum; }
    float getReduction() const noexcept { return state.gr; }
    bool hasUsualLevel() const noexcept { return state.usualValid; }

private:
    struct Detection;

    void clearDetection() noexcept;

    // The two-band run forms for this processor: both bands, and both with the body
    // reference (none in a build without them).
    static native::dynamicband::DetectBoth chooseBothRun() noexcept;
    static native::dynamicband::DetectBoth chooseBodyRun() noexcept;

    double sampleRate = 48000.0;
    LinearRamp ramp;
    ParamSmoother smoother;
    Biquad cutFilter;
    float designedFreq = -1.0f, designedQ = -1.0f, designedGr = -1.0f;

    native::dynamicband::State state; // the detector and its running values
    native::dynamicband::DetectBoth bothRun = chooseBothRun(); // chosen again at prepare
    native::dynamicband::DetectBoth bodyRun = chooseBodyRun();
    float attackMs = -1.0f, releaseMs = -1.0f; // the times the coefficients were computed for
};
} // namespace lirra
