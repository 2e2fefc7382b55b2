#pragma once

#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"

namespace lirra
{
// The three-mode compressor. Holds everything by value (see EqSection).
class Compressor
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const CompressorSettings& newSettings) noexcept { settings = newSettings; }
    const CompressorSettings& getSettings() const noexcept { return settings; }

    // Processes n (at most 512) samples in place; publishes when `meters` is not null.
    void process (float* left, float* right, int n, MeterBlock* meters) noexcept;

private:
    double sampleRate = 48000.0;
    CompressorSettings settings;
};
} // namespace lirra
