#pragma once

#include <benchmark/benchmark.h>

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
} // namespace lirra::bench
