/*
 * Times the compressor on about one second of synthetic stereo (512 * 94 = 48128 samples), in
 * modes 0, 1 and 2 and again in mode 1 with meters supplied. Sources, settings and the prepared
 * compressor are made before the timed loop. runChunks then restores the input on every iteration,
 * while the compressor carries its state on from one pass to the next.
 */
#include "dsp/Compressor.h"

#include "BenchCounters.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using lirra::bench::chunk;
using lirra::bench::chunks;
using lirra::bench::sampleRate;

// A voiced tone with louder phrases and pauses, so attack, release, the program-dependent
// release and the auto-makeup gate all work.
std::vector<float> testSignal (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
    std::vector<float> x (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        const int phrase = (i / 6000) % 4;
        // A phrase lasts 6000 samples, 125 ms, so the levels run 0.3, 0.8, 0.3, 0 and repeat every
        // half second. Sample 20000 gives 20000 / 6000 = 3, a pause. The level scales the noise
        // too, so pauses are exact silence.
        const float level = phrase == 3 ? 0.0f : (phrase == 1 ? 0.8f : 0.3f);
        x[static_cast<size_t> (i)] = level * (static_cast<float> (std::sin (6.283185307179586 * 220.0 * t)) + noise (rng));
    }
    return x;
}

void runCompressor (benchmark::State& state, int mode, bool publishing)
{
    const int n = chunk * chunks;
    const auto sourceL = testSignal (n, 1);
    const auto sourceR = testSignal (n, 2);

    lirra::Compressor compressor;
    compressor.prepare (sampleRate);
    lirra::CompressorSettings settings;
    settings.cpMode = mode;
    settings.cpThresh = -24.0f;
    settings.cpRatio = 4.0f;
    settings.cpAuto = true;
    settings.cpMix = 0.8f;
    compressor.setSettings (settings);
    lirra::MeterBlock meters;

    lirra::bench::runChunks (state, sourceL, sourceR, [&] (float* l, float* r, int count)
    {
        compressor.process (l, r, count, publishing ? &meters : nullptr);
    });
}

void BM_CompressorIntimate (benchmark::State& state) { runCompressor (state, 0, false); }
void BM_CompressorBalanced (benchmark::State& state) { runCompressor (state, 1, false); }
void BM_CompressorForward (benchmark::State& state) { runCompressor (state, 2, false); }
// Shares mode 1 with the Balanced run, so the gap between the two is the cost of supplying meters.
void BM_CompressorPublishing (benchmark::State& state) { runCompressor (state, 1, true); }
} // namespace

BENCHMARK (BM_CompressorIntimate)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CompressorBalanced)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CompressorForward)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CompressorPublishing)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
