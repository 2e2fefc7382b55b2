// The whole editor's own cost: one step of its 33 ms timer with every view fed
// (every published meter value moving, a smart correction applied, every module
// on), per panel; and whole-window paints of the panels at display scale 1 and 2,
// through the software renderer into an image, with the artwork already cached.

#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "ui/LirraEditor.h"

#include "BenchCounters.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
// One block is 512 / 48000 s, about 10.7 ms of audio.
constexpr int blockSize = 512;

void setMsPer (benchmark::State& state, const char* name)
{
    // The rate flag divides by CPU time and the invert flag takes the reciprocal, which leaves
    // milliseconds per iteration: 2000 iterations in 0.5 s give 2 / 0.5 = 4, inverted 0.25 ms.
    state.counters[name] = benchmark::Counter (1.0e-3 * static_cast<double> (state.iterations()),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A processor that has played a sung passage with everything on and a correction
// applied, and an editor open on it.
struct Scene
{
    // Declared first, so JUCE is initialised before the processor and editor exist and shut down
    // only after both are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    // Declared after the processor it is built on, so it is destroyed before it.
    std::unique_ptr<lirra::LirraEditor> editor;
    float phase = 0.0f;

    Scene()
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        for (const auto& [id, value] : { std::pair { "inHpfOn", 1.0f }, std::pair { "d1On", 1.0f },
                                         std::pair { "d2On", 1.0f }, std::pair { "cpAuto", 1.0f },
                                         std::pair { "eqHpfOn", 1.0f }, std::pair { "b2Gain", -3.0f } })
            processor.setParameterPlain (id, value);

        lirra::smart::SmartCorrection correction;
        correction.active = true;
        correction.hpfHz = 95.0f;
        correction.bandCount = 2;
        correction.bands[0] = lirra::SmartBand { 0, 320.0f, -2.5f, 1.4f };
        correction.bands[1] = lirra::SmartBand { 2, 9000.0f, 1.5f, 0.7f };
        correction.dynUsed = { true, true };
        correction.dynRange = { 2.0f, 1.5f };
        correction.dsUsed = correction.cpUsed = true;
        correction.dsRange = 1.5f;
        correction.cpThresh = -3.0f;
        // The ratio is held as a natural logarithm: 1.5 becomes about 0.405.
        correction.cpLogRatio = std::log (1.5f);
        lirra::smart::CorrectionReport report;
        report.titles = { "Tame low-mid build-up", "Add air", "Firmer compression" };
        processor.setSmartCorrection (correction, report);

        lirra::test::VoicePlan plan;
        plan.seconds = 3.0;
        plan.sibilantEvery = 0.9;
        const auto voice = lirra::test::vocalPassage (plan);
        editor = std::make_unique<lirra::LirraEditor> (processor);
        editor->setVisible (true);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int sinceTick = 0;
        // Only whole blocks are played; a tail shorter than 512 samples is dropped. A passage of
        // 144000 samples would give 281 blocks and leave 128 unplayed.
        for (size_t start = 0; start + blockSize <= voice.size(); start += blockSize)
        {
            // The mono voice goes to both channels, copied afresh for each block because
            // processBlock overwrites the buffer in place.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, voice.data() + start, blockSize);
            processor.processBlock (buffer, midi);
            // 1584 samples are 33 ms at 48 kHz. The remainder is carried over, so ticks keep that
            // average: the first comes after four blocks (2048, 464 left), the next after three
            // more (2000, 416 left). A block is shorter than a tick, so one tick per block is
            // enough.
            if ((sinceTick += blockSize) >= 1584)
            {
                sinceTick -= 1584;
                editor->tick();
            }
        }
    }

    // What the engine publishes over 33 ms of a voice: every field moves.
    void publish()
    {
        using lirra::MeterBlock;
        auto& m = processor.engine().meters();
        // A full cycle takes about 17 calls (2 pi / 0.37), and the level below swings between 0.1
        // and 0.5.
        phase += 0.37f;
        const auto level = 0.3f + 0.2f * std::sin (phase);
        for (auto* field : { &m.inPeakL, &m.inPeakR, &m.outPeakL, &m.outPeakR, &m.compInPeak, &m.compOutPeak })
            MeterBlock::raise (*field, level);
        MeterBlock::raise (m.inRms, 0.5f * level);
        MeterBlock::raise (m.dynGr1, 2.0f + std::sin (phase));
        MeterBlock::raise (m.dynGr2, 1.0f + std::cos (phase));
        MeterBlock::raise (m.deEssReduction, 3.0f + 2.0f * std::sin (phase));
        MeterBlock::raise (m.compGr, 4.0f + 2.0f * std::cos (phase));
        // Runs from -14 to -2, so it passes above the -4 threshold for part of each cycle.
        MeterBlock::store (m.deEssLevel, -8.0f + 6.0f * std::sin (phase));
        MeterBlock::store (m.deEssThreshold, -4.0f);
        MeterBlock::store (m.compLevel, -20.0f + 6.0f * std::sin (phase));
        MeterBlock::store (m.compAutoMakeup, 2.4f);
    }
};

Scene& scene()
{
    // Built on the first call and then shared by every benchmark run, so the panel and phase carry
    // over; each benchmark therefore selects its own panel first.
    static Scene s;
    return s;
}

void editorTick (benchmark::State& state)
{
    auto& s = scene();
    s.editor->showPanel (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        // Stands in for the audio engine, so no processBlock time enters the result; the cost of
        // these few writes does.
        s.publish();
        s.editor->tick();
    }
    setMsPer (state, "msPerTick");
}

void editorPaint (benchmark::State& state)
{
    auto& s = scene();
    s.editor->showPanel (static_cast<int> (state.range (0)));
    const auto scale = static_cast<float> (state.range (1));
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1024 * scale), juce::roundToInt (600 * scale), true);
    {
        // This warm-up paint stays outside the timed loop, which would otherwise include the
        // one-time artwork rendering.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        s.editor->paintEntireComponent (g, true);  // renders the artwork at this scale once
    }
    for (auto _ : state)
    {
        // A new context for each paint, since addTransform accumulates: reusing one at scale 2
        // would draw the second paint at 4.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        s.editor->paintEntireComponent (g, true);
        // Reading a pixel makes the result of the paint observable. The position lies inside the
        // image at both scales.
        benchmark::DoNotOptimize (image.getPixelAt (512, 300));
    }
    lirra::bench::setMillisecondsPerPaint (state);
}
} // namespace

// Panels: 0 Input, 1 EQ, 2 De-ess, 3 Compress, 4 Output, 5 Learn.
BENCHMARK (editorTick)->ArgName ("panel")->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);
// Each pair is panel, then scale; only EQ and Compress are also painted at scale 2, into a 2048 x
// 1200 image.
BENCHMARK (editorPaint)->ArgNames ({ "panel", "scale" })
    ->Args ({ 0, 1 })->Args ({ 1, 1 })->Args ({ 1, 2 })->Args ({ 2, 1 })->Args ({ 3, 1 })->Args ({ 3, 2 })
    ->Args ({ 4, 1 })->Args ({ 5, 1 })
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
