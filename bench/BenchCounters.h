#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace lirra::bench
{
// Every audio benchmark reports "rtf": seconds of 48 kHz stereo audio processed
// per CPU second (Google Benchmark's rates divide by CPU time).
inline void setRealTimeFactor (benchmark::State& state, double audioSecondsPerIteration)
{
    state.counters["rtf"] = benchmark::Counter (audioSecondsPerIteration * static_cast<double> (state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// Operations per CPU second, for the benchmarks that are not audio.
inline void setRate (benchmark::State& state, const char* name, double perIteration = 1.0)
{
    state.counters[name] = benchmark::Counter (perIteration * static_cast<double> (state.iterations()),
                                               benchmark::Counter::kIsRate);
}

// Milliseconds of CPU time per iteration, for the editor's paint benchmarks.
inline void setMillisecondsPerPaint (benchmark::State& state)
{
    state.counters["msPerPaint"] = benchmark::Counter (static_cast<double> (state.iterations()) / 1000.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

inline constexpr double sampleRate = 48000.0;
inline constexpr int chunk = 512;
inline constexpr int chunks = 94; // about one second of audio per iteration

// Times process (left, right, n) over a fresh copy of the sources each iteration,
// in host-sized chunks, and reports the real-time factor.
template <typename Process>
void runChunks (benchmark::State& state, const std::vector<float>& sourceL, const std::vector<float>& sourceR,
                Process&& process)
{
    std::vector<float> left (sourceL), right (sourceR);
    const int n = static_cast<int> (sourceL.size());
    for (auto _ : state)
    {
        left = sourceL;
        right = sourceR;
        for (int start = 0; start < n; start += chunk)
            process (left.data() + start, right.data() + start, std::min (chunk, n - start));
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    setRealTimeFactor (state, static_cast<double> (n) / sampleRate);
}
} // namespace lirra::bench
