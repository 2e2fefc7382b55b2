#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/ParamSmoother.h"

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
struct DynamicFollowers
{
    float rise = 1.0f, fall = 1.0f, usual = 1.0f;

    // Right after the usual level is first taken the powers are still settling from
    // the onset: for a short while the usual level follows quickly, without cutting,
    // instead of keeping a misleading first value for seconds.
    float settle = 1.0f;
    int settleSamples = 0;
};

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
    bool isClear() const noexcept { return ! (gr != 0.0f || usualValid || bandPower != 0.0f); }

    // Detection over one sub-block: `mono` is the section's input (left + right) / 2,
    // `body` the body reference power plus 1e-12 for the same samples. The levels are
    // compared in the power domain so that only the relative level needs a logarithm.
    // At most maxDetectBlock samples per call. `second` (may be null) is a second
    // band listening to the same input; the two are independent.
    static void detect (DynamicBand& first, DynamicBand* second, const float* mono, const float* body,
                        int n, const DynamicFollowers& f) noexcept;
    static constexpr int maxDetectBlock = 16;

    // The body reference the bands compare with: its filter, its follower's power and
    // where its levels (power + 1e-12 per sample) go.
    struct BodyReference
    {
        Biquad& filter;
        float& power;
        float* levels;
    };

    // detect for both bands, the body reference worked out in the same loop as their
    // detectors. Only where the wide loops are in use; otherwise returns false and
    // does nothing.
    static bool detectWithBody (DynamicBand& first, DynamicBand& second, BodyReference& reference,
                                const float* mono, int n, const DynamicFollowers& f) noexcept;

    LinearRamp& onOffRamp() noexcept { return ramp; }

    // The cut filter, for the section's filter pass.
    Biquad& cutSection() noexcept { return cutFilter; }

    // After the section's samples: clears non-finite or negligible detector values
    // and flushes the filters.
    void finishBlock() noexcept;

    void clearBlockMaximum() noexcept { blockMaximum = 0.0f; }
    float getBlockMaximum() const noexcept { return blockMaximum; }
    float getReduction() const noexcept { return gr; }
    bool hasUsualLevel() const noexcept { return usualValid; }

private:
    struct Detection;

    // Both bands in shared lanes (DynamicBandRun.h), for SSE2 and for AVX2.
    // With a body reference (wide build only), `body` is ignored and its levels used.
    static void detectBothNarrow (Detection& a, Detection& b, DynamicBand& first, DynamicBand& second,
                                  const float* mono, const float* body, int n, const DynamicFollowers& f,
                                  BodyReference* reference) noexcept;
    static void detectBothWide (Detection& a, Detection& b, DynamicBand& first, DynamicBand& second,
                                const float* mono, const float* body, int n, const DynamicFollowers& f,
                                BodyReference* reference) noexcept;
    static void decideBothNarrow (Detection& a, Detection& b, const float* levels, const float* rel, const float* body,
                                  int n, const DynamicFollowers& f) noexcept;
    static void decideBothWide (Detection& a, Detection& b, const float* levels, const float* rel, const float* body,
                                int n, const DynamicFollowers& f) noexcept;

    // The detector's excess goes through a 4 dB soft knee.
    static constexpr float kneeDb = 4.0f;

    void clearDetection() noexcept;

    static constexpr float bodyGatePower = 1.0e-6f;
    static constexpr float bandGatePower = 3.1622777e-8f;

    double sampleRate = 48000.0;
    LinearRamp ramp;
    ParamSmoother smoother;
    Biquad detector, cutFilter;
    float designedFreq = -1.0f, designedQ = -1.0f, designedGr = -1.0f;

    float bandPower = 0.0f;
    float usualLevel = 0.0f;
    bool usualValid = false;
    int settleLeft = 0; // samples of fast learning left after the first measurement
    float gr = 0.0f;
    float blockMaximum = 0.0f;

    float threshold = 9.0f, rangeLimit = 0.0f;
    float attackCoefficient = 1.0f, releaseCoefficient = 1.0f;
    float attackMs = -1.0f, releaseMs = -1.0f; // the times the coefficients were computed for
};
} // namespace lirra
