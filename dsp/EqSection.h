#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

namespace lirra
{
// The equaliser section. Holds everything by value, so a processing chain can be
// copied (settings and running state) without allocating.
class EqSection
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const EqSettings& newSettings) noexcept { settings = newSettings; }
    const EqSettings& getSettings() const noexcept { return settings; }

    // Processes n (at most 512) samples in place. Publishes its meters when
    // `meters` is not null (the live chain only).
    void process (float* left, float* right, int n, MeterBlock* meters) noexcept;

private:
    double sampleRate = 48000.0;
    EqSettings settings;
};
} // namespace lirra
