#pragma once

#include "dsp/Compressor.h"
#include "dsp/DeEsser.h"
#include "dsp/EqSection.h"
#include "dsp/LinearRamp.h"
#include "dsp/SampleFifo.h"

#include <cstdint>

namespace lirra
{
// Scratch memory and outputs a chain needs while it runs. Only the publishing
// (live) chain gets meters, the de-ess band buffer and the analyser queues.
struct ChainContext
{
    float* sectionDryLeft = nullptr;
    float* sectionDryRight = nullptr;
    float* mono = nullptr;

    MeterBlock* meters = nullptr; // null: do not publish
    float* bandLeft = nullptr;
    float* bandRight = nullptr;
    SampleFifo* preEqQueue = nullptr; // null: analyser off
    SampleFifo* postEqQueue = nullptr;
};

// One complete set of sections in one routing order. A plain value: copying it
// copies settings and running state without allocating.
struct ProcessingChain
{
    enum Section : int { equaliser = 0, deEsser = 1, compressor = 2 };

    EqSection eq;
    DeEsser ds;
    Compressor cp;
    LinearRamp sectionRamps[3];
    std::int32_t routing = 0;

    void prepare (double fs) noexcept;
    void reset() noexcept;
    void takeSettings (const ParameterSnapshot& s) noexcept;
    void settleRamps (const ParameterSnapshot& s) noexcept;

    // Runs the sections in this chain's routing order on n samples in place.
    void run (float* left, float* right, int n, const ChainContext& context) noexcept;

private:
    void runSection (int section, float* left, float* right, int n, const ChainContext& context) noexcept;
};
} // namespace lirra
