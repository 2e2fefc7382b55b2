#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

namespace lirra
{
// The split-band de-esser. Holds everything by value (see EqSection).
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

private:
    double sampleRate = 48000.0;
    DeEsserSettings settings;
};
} // namespace lirra
