#include "smart/Analysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double seconds = 20.0;

// A sung line: harmonics of a gliding pitch at syllable rate, in phrases of
// 3 s with 0.8 s pauses, over a low noise floor.
const std::vector<float>& passage()
{
    static const std::vector<float> x = []
    {
        constexpr double twoPi = 6.283185307179586;
        std::vector<float> out (static_cast<size_t> (seconds * sampleRate));
        std::mt19937 rng (3);
        std::normal_distribution<float> noise (0.0f, 0.0001f);
        double phase = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = static_cast<double> (i) / sampleRate;
            const double f0 = 200.0 - 50.0 * std::cos (twoPi * t / 3.1);
            phase = std::fmod (phase + twoPi * f0 / sampleRate, twoPi * 64.0);
            double voice = 0.0;
            for (int h = 1; h * f0 < 8000.0; ++h)
                voice += std::sin (h * phase) / h;
            const double syllable = 0.2 + 0.8 * (0.5 - 0.5 * std::cos (twoPi * 4.0 * t));
            const bool inPhrase = std::fmod (t, 3.8) < 3.0;
            out[i] = static_cast<float> (inPhrase ? 0.1 * voice * syllable : 0.0) + noise (rng);
        }
        return out;
    }();
    return x;
}

void setRealTimeFactor (benchmark::State& state)
{
    state.counters["realTimeFactor"] = benchmark::Counter (seconds * static_cast<double> (state.iterations()),
                                                           benchmark::Counter::kIsRate);
}

// Frame analysis as the Learn worker feeds it: 8192-sample blocks.
void frameAnalysis (benchmark::State& state)
{
    const auto& x = passage();
    lirra::smart::FrameAnalyser analyser;
    for (auto _ : state)
    {
        analyser.prepare (sampleRate, seconds + 1.0);
        for (size_t i = 0; i < x.size(); i += 8192)
            analyser.push (x.data() + i, static_cast<int> (std::min<size_t> (8192, x.size() - i)));
        benchmark::DoNotOptimize (analyser.getNumFrames());
    }
    setRealTimeFactor (state);
}

// The measurements at the end of the capture, from the frame tables alone.
void measurements (benchmark::State& state)
{
    const auto& x = passage();
    lirra::smart::FrameAnalyser analyser;
    analyser.prepare (sampleRate, seconds + 1.0);
    analyser.push (x.data(), static_cast<int> (x.size()));
    if (! lirra::smart::measureVocal (analyser).ok)
        state.SkipWithError ("the passage did not measure");
    for (auto _ : state)
    {
        auto m = lirra::smart::measureVocal (analyser);
        benchmark::DoNotOptimize (m.ok);
    }
    setRealTimeFactor (state);
}

// Both: the whole analysis of 20 s of 48 kHz audio.
void wholeAnalysis (benchmark::State& state)
{
    const auto& x = passage();
    lirra::smart::FrameAnalyser analyser;
    for (auto _ : state)
    {
        analyser.prepare (sampleRate, seconds + 1.0);
        analyser.push (x.data(), static_cast<int> (x.size()));
        auto m = lirra::smart::measureVocal (analyser);
        benchmark::DoNotOptimize (m.ok);
    }
    setRealTimeFactor (state);
}
} // namespace

BENCHMARK (frameAnalysis)->Unit (benchmark::kMillisecond);
BENCHMARK (measurements)->Unit (benchmark::kMillisecond);
BENCHMARK (wholeAnalysis)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
