/*
 * Times the de-esser on about one second of synthetic stereo, once with meters and two band
 * buffers supplied and once with null for all three. Signal, settings and setup are shared, so the
 * two results differ only by those optional outputs. The input is restored on every iteration, but
 * the de-esser keeps its state between them.
 */
#include "dsp/DeEsser.h"

#include "BenchCounters.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using lirra::bench::chunk;
using lirra::bench::chunks;
using lirra::bench::sampleRate;

// A voiced tone with bursts of noise, so the detector, the baseline and the cut all work.
std::vector<float> testSignal (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        // Every fourth segment of 4800 samples, 100 ms, is a burst: sample 15000 gives 15000 /
        // 4800 = 3. Noise is drawn only there, so the two seeds make the channels differ in the
        // bursts alone.
        const bool burst = (i / 4800) % 4 == 3;
        x[static_cast<size_t> (i)] = 0.3f * static_cast<float> (std::sin (6.283185307179586 * 200.0 * t))
                                   + (burst ? noise (rng) : 0.0f);
    }
    return x;
}

void runDeEsser (benchmark::State& state, bool publishing)
{
    const int n = chunk * chunks;
    const auto sourceL = testSignal (n, 1);
    const auto sourceR = testSignal (n, 2);
    // One chunk long, the largest count runChunks passes.
    std::vector<float> bandL (chunk), bandR (chunk);

    lirra::DeEsser deEsser;
    deEsser.prepare (sampleRate);
    lirra::DeEsserSettings settings;
    settings.dsSens = 0.8f;
    settings.dsRange = 12.0f;
    deEsser.setSettings (settings);
    lirra::MeterBlock meters;

    lirra::bench::runChunks (state, sourceL, sourceR, [&] (float* l, float* r, int count)
    {
        if (publishing)
            deEsser.process (l, r, count, &meters, bandL.data(), bandR.data());
        else
            deEsser.process (l, r, count, nullptr, nullptr, nullptr);
    });
}

void deEsserLive (benchmark::State& state) { runDeEsser (state, true); }
void deEsserFading (benchmark::State& state) { runDeEsser (state, false); }
} // namespace

BENCHMARK (deEsserLive)->Unit (benchmark::kMillisecond);
BENCHMARK (deEsserFading)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
