#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/LogGlide.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

#include <cstdint>
#include <limits>

namespace lirra
{
// The split-band de-esser. The detector compares the sibilance band with the
// body of the voice (around 800 Hz) against a slowly adapting baseline, so the
// amount of de-essing follows the singer, not the recording level. Only the band
// is attenuated: out = x - band * (1 - g) * mix.
// Holds everything by value (see EqSection): a chain copy never allocates.
class DeEsser
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const DeEsserSettings& newSettings) noexcept { settings = newSettings; }
    const DeEsserSettings& getSettings() const noexcept { return settings; }

    // Processes n (at most 512) samples in place. When publishing (`meters` not
    // null) it also writes the unreduced band signal into bandLeft/bandRight.
    void process (float* left, float* right, int n, MeterBlock* meters,
                  float* bandLeft, float* bandRight) noexcept;

    // 0 "Soft", 1 "Natural", 2 "Focused"; any other value behaves as 1.
    static std::int32_t modeIndex (std::int32_t mode) noexcept { return mode == 0 || mode == 2 ? mode : 1; }

    // Lowest band frequency the section uses.
    static constexpr float minimumFrequency = 100.0f;

private:
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN(); // "not computed yet"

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

    // One run of at most 32 samples (DeEsserRun.h), for SSE2 and for AVX2.
    void runNarrow (float* l, float* r, int count, const CallShape& shape, CallTotals& totals,
                    float* bandLeft, float* bandRight) noexcept;
    void runWide (float* l, float* r, int count, const CallShape& shape, CallTotals& totals,
                  float* bandLeft, float* bandRight) noexcept;

    void designBandFilters() noexcept;
    void glideFrequency (float targetHz) noexcept;

    double sampleRate = 48000.0;
    DeEsserSettings settings;

    std::int32_t modeInUse = 1;
    float smoothedFreq = 6500.0f;
    float designedFreq = -1.0f;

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
    bool switching = false;
    bool needsInit = true;


    double bandRise = 0.0, bandFall = 0.0, bodyRise = 0.0, bodyFall = 0.0;
    double broadbandRise = 0.0, broadbandFall = 0.0, baselineRise = 0.0, baselineFall = 0.0;
    float glide = 0.0f; // per-32-sample coefficient of the frequency's log glide
    LogGlide frequencyGlide;

    // The cut's attack and release coefficients and the times they were computed for.
    double attack = 1.0, release = 1.0;
    float attackMs = nan, releaseMs = nan;
};

// Band filter of a mode at `hz` (5 Hz .. 0.49 fs): first-order high-pass for
// "Soft", band-pass Q 1.0 for "Natural", Q 1.4 for "Focused". The detector and
// the split filter share it.
BiquadCoefficients deEssBandFilter (std::int32_t mode, double sampleRate, double hz) noexcept;

// The section's response in dB at `hz` while it cuts `reductionDb`:
// 20 log10 |1 - (1 - 10^(-reduction/20)) * mix * H(hz)|, H the band filter. For
// the editor; needs no instance.
double deEssResponse (double reductionDb, double hz, double sampleRate, const DeEsserSettings& settings) noexcept;
} // namespace lirra
