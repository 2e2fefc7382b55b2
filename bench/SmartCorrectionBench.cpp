// Laying a smart correction over the snapshot, as the audio thread does once per
// host block.

#include "BenchCounters.h"
#include "smart/SmartCorrection.h"

namespace
{
lirra::smart::SmartCorrection fullCorrection()
{
    lirra::smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = 90.0f;
    c.bandCount = 4;
    c.bands[0] = { 0, 320.0f, -2.5f, 2.0f };
    c.bands[1] = { 1, 140.0f, 1.5f, 0.7f };
    c.bands[2] = { 0, 3100.0f, -1.5f, 4.0f };
    c.bands[3] = { 2, 9500.0f, 1.0f, 0.7f };
    c.dynUsed = { true, true };
    c.dynRange = { 3.0f, 2.0f };
    c.dsUsed = true;
    c.dsRange = 2.0f;
    c.cpUsed = true;
    c.cpThresh = -3.0f;
    c.cpLogRatio = 0.2f;
    return c;
}

void applySmartCorrectionCalls (benchmark::State& state)
{
    const auto correction = fullCorrection();
    lirra::ParameterSnapshot manual;
    manual.eqOn = manual.dsOn = manual.cpOn = true;
    float intensity = 0.0f;

    for (auto _ : state)
    {
        // A moving intensity, so no call can be folded into the previous one.
        intensity = intensity >= 1.0f ? 0.0f : intensity + 0.01f;
        auto merged = lirra::smart::applySmartCorrection (manual, correction, intensity);
        benchmark::DoNotOptimize (merged);
    }

    lirra::bench::setRate (state, "callsPerSecond");
}
} // namespace

BENCHMARK (applySmartCorrectionCalls);
BENCHMARK_MAIN();
