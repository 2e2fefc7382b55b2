#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/LogGlide.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/native/DeEsserKernels.h"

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

    // The run form for this processor (none in a build without SSE2).
    static native::deesser::Run chooseRun() noexcept;

    void designBandFilters() noexcept;
    void glideFrequency (float targetHz) noexcept;

    double sampleRate = 48000.0;
    DeEsserSettings settings;

    std::int32_t modeInUse = 1;
    float smoothedFreq = 6500.0f;
    float designedFreq = -1.0f;

    // What the runs read and carry on: filters, followers, baseline, cut and fade.
    native::deesser::State state;
    native::deesser::Run runKernel = chooseRun(); // chosen again at prepare
    bool switching = false;
    bool needsInit = true;

    float glide = 0.0f; // per-32-sample coefficient of the frequency's log glide
    LogGlide frequencyGlide;

    // The times the cut's attack and release coefficients were computed for.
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
