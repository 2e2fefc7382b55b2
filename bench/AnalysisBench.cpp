#include "BenchCounters.h"
#include "learn/Analysis.h"
#include "support/AnalysisSignals.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int feedBlock = 8192; // the Learn worker's read size

// A synthetic sung passage of the given length (phrases, pauses, sibilants).
std::vector<float> passage (double seconds)
{
    lirra::test::VoicePlan plan;
    plan.sampleRate = sampleRate;
    plan.seconds = seconds;
    plan.sibilantEvery = 1.5;
    return lirra::test::vocalPassage (plan);
}

const std::vector<float>& shortPassage()
{
    static const auto x = passage (20.0);
    return x;
}

const std::vector<float>& longPassage()
{
    static const auto x = passage (120.0);
    return x;
}

double secondsOf (const std::vector<float>& x)
{
    return static_cast<double> (x.size()) / sampleRate;
}

void feed (lirra::learn::FrameAnalyser& analyser, const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); i += feedBlock)
        analyser.push (x.data() + i, static_cast<int> (std::min<size_t> (feedBlock, x.size() - i)));
}

// Frame analysis as the Learn worker feeds it: 8192-sample blocks.
void frameAnalysis (benchmark::State& state)
{
    const auto& x = shortPassage();
    lirra::learn::FrameAnalyser analyser;
    for (auto _ : state)
    {
        analyser.prepare (sampleRate, secondsOf (x) + 1.0);
        feed (analyser, x);
        benchmark::DoNotOptimize (analyser.getNumFrames());
    }
    lirra::bench::setRealTimeFactor (state, secondsOf (x));
}

// The measurements at the end of the capture, from the frame tables alone.
void measurements (benchmark::State& state)
{
    const auto& x = shortPassage();
    lirra::learn::FrameAnalyser analyser;
    analyser.prepare (sampleRate, secondsOf (x) + 1.0);
    feed (analyser, x);
    if (! lirra::learn::measureVocal (analyser).ok)
        state.SkipWithError ("the passage did not measure");
    for (auto _ : state)
    {
        auto m = lirra::learn::measureVocal (analyser);
        benchmark::DoNotOptimize (m.ok);
    }
    lirra::bench::setRealTimeFactor (state, secondsOf (x));
}

// A whole Learn analysis of the given passage: frames, then the measurements.
void wholeAnalysis (benchmark::State& state, const std::vector<float>& x)
{
    lirra::learn::FrameAnalyser analyser;
    bool measured = true;
    for (auto _ : state)
    {
        analyser.prepare (sampleRate, secondsOf (x) + 1.0);
        feed (analyser, x);
        auto m = lirra::learn::measureVocal (analyser);
        measured = measured && m.ok;
        benchmark::DoNotOptimize (m.ok);
    }
    if (! measured)
        state.SkipWithError ("the passage did not measure");
    lirra::bench::setRealTimeFactor (state, secondsOf (x));
}

void wholeAnalysis20s (benchmark::State& state) { wholeAnalysis (state, shortPassage()); }

// The longest Learn capture: 120 s of a sung passage at 48 kHz.
void learn120s (benchmark::State& state) { wholeAnalysis (state, longPassage()); }
} // namespace

BENCHMARK (frameAnalysis)->Unit (benchmark::kMillisecond);
BENCHMARK (measurements)->Unit (benchmark::kMillisecond);
BENCHMARK (wholeAnalysis20s)->Unit (benchmark::kMillisecond);
BENCHMARK (learn120s)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
