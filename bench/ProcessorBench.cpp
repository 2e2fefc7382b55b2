// The whole plug-in as a host drives it, 48 kHz stereo. The counter "rtf" is
// seconds of audio processed per CPU second.
//
// fullChain: every module on, on a tone with noise, 512-sample host blocks.
// typicalVocal / everyModule: a sung passage with sibilants at host blocks of 16,
// 32, 64 and 512 samples. "typicalVocal" is the setting most vocals start from (input
// high-pass, two bells, a high shelf, the de-esser and the compressor);
// "everyModule" adds everything else: both pass filters, the low shelf and third
// bell, both dynamic bands and automatic makeup.

#include "dsp/LoudnessMeter.h"
#include "dsp/StripEngine.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"

#include "BenchCounters.h"

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 94; // about one second of audio per iteration

using Setting = std::vector<std::pair<const char*, float>>;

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

// Input high-pass 80 Hz; bell 300 Hz -3 dB and bell 3 kHz +2 dB, both Q 1; high
// shelf 10 kHz +2 dB; de-esser at 6 kHz; compressor -20 dB, 3:1, 10 / 100 ms,
// knee 6 dB, makeup +4 dB. Everything else at its default.
const Setting typicalVocal {
    { "inHpfOn", 1.0f }, { "inHpf", 80.0f },
    { "b1Freq", 300.0f }, { "b1Gain", -3.0f }, { "b1Q", 1.0f },
    { "b2Freq", 3000.0f }, { "b2Gain", 2.0f }, { "b2Q", 1.0f },
    { "eqHighFreq", 10000.0f }, { "eqHighGain", 2.0f },
    { "dsOn", 1.0f }, { "dsFreq", 6000.0f },
    { "cpOn", 1.0f }, { "cpThresh", -20.0f }, { "cpRatio", 3.0f }, { "cpAttack", 10.0f },
    { "cpRelease", 100.0f }, { "cpKnee", 6.0f }, { "cpAuto", 0.0f }, { "cpMakeup", 4.0f },
};

// The typical setting with everything else switched on as well: both pass filters,
// the low shelf and the third bell with gain, both dynamic bands, automatic makeup.
Setting everyModuleSetting()
{
    Setting s = typicalVocal;
    s.insert (s.end(), {
        { "eqHpfOn", 1.0f }, { "eqHpf", 70.0f }, { "eqLpfOn", 1.0f }, { "eqLpf", 18000.0f },
        { "eqLowGain", -1.5f }, { "b3Freq", 5000.0f }, { "b3Gain", -2.0f },
        { "d1On", 1.0f }, { "d1Freq", 2800.0f }, { "d2On", 1.0f }, { "d2Freq", 7000.0f },
        { "cpAuto", 1.0f },
    });
    return s;
}

// Eight seconds of a sung passage with sibilants, a different take on each side.
const juce::AudioBuffer<float>& vocal()
{
    static const juce::AudioBuffer<float> buffer = []
    {
        lirra::test::VoicePlan plan;
        plan.sampleRate = sampleRate;
        plan.seconds = 8.0;
        plan.levelDb = -16.0f;
        plan.sibilantEvery = 1.5;
        plan.sibilantDb = -20.0f;
        const auto left = lirra::test::vocalPassage (plan);
        plan.seed = 19;
        const auto right = lirra::test::vocalPassage (plan);

        juce::AudioBuffer<float> b (2, static_cast<int> (left.size()));
        b.copyFrom (0, 0, left.data(), b.getNumSamples());
        b.copyFrom (1, 0, right.data(), b.getNumSamples());
        return b;
    }();
    return buffer;
}

void runVocal (benchmark::State& state, const Setting& setting, bool levelMatch = false)
{
    const int hostBlock = static_cast<int> (state.range (0));
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    processor.prepareToPlay (sampleRate, hostBlock);
    for (const auto& [id, value] : setting)
        setPlain (processor, id, value);
    processor.setLevelMatch (levelMatch);

    const auto& source = vocal();
    const int total = source.getNumSamples() / hostBlock * hostBlock;
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        for (int start = 0; start < total; start += hostBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, source, ch, start, hostBlock);
            processor.processBlock (buffer, midi);
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    lirra::bench::setRealTimeFactor (state, total / sampleRate);
}

void typicalVocalChain (benchmark::State& state) { runVocal (state, typicalVocal); }
// The same with the level match on (it measures input and output only while on).
void typicalVocalLevelMatched (benchmark::State& state) { runVocal (state, typicalVocal, true); }

// The output loudness meter alone, on the same passage in 512-sample chunks, as its
// worker thread runs it (beside the audio thread, so not inside the chains above).
void loudnessMeter (benchmark::State& state)
{
    lirra::LoudnessMeter meter;
    meter.prepare (sampleRate);
    const auto& source = vocal();
    const int total = source.getNumSamples() / blockSize * blockSize;
    for (auto _ : state)
    {
        for (int start = 0; start < total; start += blockSize)
            meter.process (source.getReadPointer (0, start), source.getReadPointer (1, start), blockSize);
        benchmark::DoNotOptimize (meter.readings());
    }
    lirra::bench::setRealTimeFactor (state, total / sampleRate);
}
void everyModuleChain (benchmark::State& state) { runVocal (state, everyModuleSetting()); }
} // namespace

BENCHMARK (fullChain)->Unit (benchmark::kMillisecond);
BENCHMARK (typicalVocalChain)->Arg (64)->Arg (512)->Arg (32)->Arg (16)->Unit (benchmark::kMillisecond);
// What the audio thread pays for the meter inside every chain above: each chunk of
// output interleaved into the meter's queue (emptied here as its worker would).
void loudnessFeed (benchmark::State& state)
{
    lirra::SampleFifo queue (lirra::StripEngine::loudnessQueueSize);
    std::vector<float> frames (2 * blockSize);
    const auto& source = vocal();
    const int total = source.getNumSamples() / blockSize * blockSize;
    for (auto _ : state)
    {
        for (int start = 0; start < total; start += blockSize)
        {
            const float* l = source.getReadPointer (0, start);
            const float* r = source.getReadPointer (1, start);
            for (int i = 0; i < blockSize; ++i)
            {
                frames[static_cast<size_t> (2 * i)] = l[i];
                frames[static_cast<size_t> (2 * i + 1)] = r[i];
            }
            queue.push (frames.data(), 2 * blockSize);
            benchmark::DoNotOptimize (frames.data());
            if (start % (64 * blockSize) == 0)
                queue.clear(); // never full: every push copies
        }
    }
    lirra::bench::setRealTimeFactor (state, total / sampleRate);
}

BENCHMARK (typicalVocalLevelMatched)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (loudnessMeter)->Unit (benchmark::kMillisecond);
BENCHMARK (loudnessFeed)->Unit (benchmark::kMillisecond);
BENCHMARK (everyModuleChain)->Arg (64)->Arg (512)->Arg (32)->Arg (16)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
