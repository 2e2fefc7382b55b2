#include "dsp/EqSection.h"

#include "BenchCounters.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace lirra;

constexpr double sampleRate = 48000.0;
constexpr int chunk = 512;

// Every filter of the section active: both pass filters, the smart high-pass,
// shelves and bells with gain, four smart bands and both dynamic bands, with a
// bell, a shelf and a smart band moving every chunk so the smoothers keep
// redesigning.
EqSettings busySettings (int step)
{
    EqSettings s;
    s.eqHpfOn = true;
    s.eqHpf = 90.0f;
    s.eqLowFreq = 180.0f;
    s.eqLowGain = -2.0f + static_cast<float> (step % 40) * 0.1f;
    s.b1Freq = 300.0f * std::pow (2.0f, static_cast<float> (step % 64) / 16.0f);
    s.b1Gain = 3.0f;
    s.b1Q = 1.4f;
    s.b2Freq = 2500.0f;
    s.b2Gain = -4.0f;
    s.b3Freq = 6000.0f;
    s.b3Gain = 2.0f;
    s.eqHighFreq = 10000.0f;
    s.eqHighGain = 1.5f;
    s.eqLpfOn = true;
    s.eqLpf = 17000.0f;
    s.smartHpfHz = 70.0f;
    s.smartBandCount = 4;
    s.smartBands[0] = { 0, 450.0f, -2.0f, 3.0f };
    s.smartBands[1] = { 1, 120.0f, 1.0f, 1.0f };
    s.smartBands[2] = { 2, 9000.0f, -1.0f, 1.0f };
    s.smartBands[3] = { 0, 3200.0f + static_cast<float> (step % 50) * 10.0f, -1.5f, 4.0f };
    s.d1On = true;
    s.d1Freq = 800.0f;
    s.d1Range = 6.0f;
    s.d2On = true;
    s.d2Freq = 3500.0f;
    s.d2Range = 6.0f;
    return s;
}

void eqSectionRealTimeFactor (benchmark::State& state)
{
    EqSection eq;
    eq.prepare (sampleRate);

    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    std::vector<float> sourceL (chunk * 64), sourceR (chunk * 64);
    for (size_t i = 0; i < sourceL.size(); ++i)
    {
        // A voice-like mix: a low tone with noise, so the dynamic bands detect and cut.
        const float tone = 0.4f * static_cast<float> (std::sin (6.283185307 * 220.0 * static_cast<double> (i) / sampleRate));
        sourceL[i] = tone + noise (rng);
        sourceR[i] = tone + noise (rng);
    }

    std::vector<float> left (chunk), right (chunk);
    int step = 0;
    MeterBlock meters;

    for (auto _ : state)
    {
        const size_t offset = static_cast<size_t> (step % 64) * chunk;
        std::copy (sourceL.begin() + static_cast<long> (offset), sourceL.begin() + static_cast<long> (offset + chunk), left.begin());
        std::copy (sourceR.begin() + static_cast<long> (offset), sourceR.begin() + static_cast<long> (offset + chunk), right.begin());

        eq.setSettings (busySettings (step++));
        eq.process (left.data(), right.data(), chunk, &meters);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    lirra::bench::setRealTimeFactor (state, static_cast<double> (chunk) / sampleRate);
}
BENCHMARK (eqSectionRealTimeFactor);
} // namespace

BENCHMARK_MAIN();
