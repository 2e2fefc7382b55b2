// The whole plug-in as a host drives it: every module on, 48 kHz stereo, 512-sample
// host blocks. The counter "rtf" is seconds of audio processed per CPU second.

#include "plugin/LirraProcessor.h"

#include "BenchCounters.h"

#include <cmath>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 94; // about one second of audio per iteration

void setPlain (lirra::LirraProcessor& p, const char* id, float value)
{
    auto* param = p.parameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void fullChain (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    for (const char* id : { "inHpfOn", "eqOn", "eqHpfOn", "eqLpfOn", "d1On", "d2On", "dsOn", "cpOn", "cpAuto" })
        setPlain (processor, id, 1.0f);
    setPlain (processor, "b1Gain", 3.0f);
    setPlain (processor, "b2Gain", -4.0f);
    setPlain (processor, "b3Gain", 2.0f);
    setPlain (processor, "eqLowGain", -2.0f);
    setPlain (processor, "eqHighGain", 3.0f);
    setPlain (processor, "cpThresh", -30.0f);
    setPlain (processor, "cpRatio", 4.0f);

    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-0.1f, 0.1f);
    juce::AudioBuffer<float> source (2, blockSize * blocks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (ch, i, 0.3f * std::sin (0.03f * static_cast<float> (i)) + noise (rng));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, b * blockSize, blockSize);
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    lirra::bench::setRealTimeFactor (state, blocks * blockSize / sampleRate);
}
} // namespace

BENCHMARK (fullChain)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
