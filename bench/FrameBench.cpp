// The engine frame alone: input gain, polarity, input high-pass, output gain and
// the safety stage, with every section off.

#include "BenchCounters.h"
#include "dsp/StripEngine.h"

#include <cmath>
#include <random>
#include <vector>

namespace
{
using lirra::bench::chunk;
using lirra::bench::chunks;
using lirra::bench::sampleRate;

// The two benchmarks below run this same body and differ only in the high-pass flag, so the gap
// between their results is the cost of the input high-pass.
void runFrame (benchmark::State& state, bool inputHighPass)
{
    // The fixed seed gives both benchmarks, and every repeat, the same noise.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    const int n = chunk * chunks;
    std::vector<float> sourceL (static_cast<size_t> (n)), sourceR (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
    {
        const float tone = 0.3f * std::sin (0.03f * static_cast<float> (i));
        sourceL[static_cast<size_t> (i)] = tone + noise (rng);
        // The tone is common to both sides but the noise is drawn anew, so left and right differ.
        sourceR[static_cast<size_t> (i)] = tone + noise (rng);
    }

    lirra::StripEngine engine;
    engine.prepare (sampleRate);
    lirra::ParameterSnapshot s;
    s.eqOn = s.dsOn = s.cpOn = false;
    s.inGain = 3.0f;
    s.inHpfOn = inputHighPass;
    s.inHpf = 100.0f;
    s.output = -1.0f;
    // Prepared and set once before timing starts, so the measured part holds processing alone and
    // the engine's state carries on from chunk to chunk.
    engine.setSnapshot (s);

    lirra::bench::runChunks (state, sourceL, sourceR, [&] (float* l, float* r, int count)
    {
        engine.process (l, r, count);
    });
}

void frameWithInputHighPass (benchmark::State& state) { runFrame (state, true); }
void frameGainsOnly (benchmark::State& state) { runFrame (state, false); }
} // namespace

BENCHMARK (frameWithInputHighPass)->Unit (benchmark::kMicrosecond);
BENCHMARK (frameGainsOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
