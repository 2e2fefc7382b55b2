// The editor's graphs as the open editor drives them: full paints of the EQ graph
// with both spectra and every curve at the editor's size, one analyser pull, and
// one second of the EQ panel's timer at 30 frames a second. Paints go through the
// software renderer into an image, as a host without GPU drawing does.

#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/Waiting.h"
#include "ui/Graphs.h"
#include "ui/ProcessorSources.h"
#include "quillkit/Palette.h"

#include "BenchCounters.h"

#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz
constexpr int graphWidth = 968, graphHeight = 262;

struct ShownEqGraph : lirra::ui::EqGraph
{
    using lirra::ui::EqGraph::EqGraph;
    bool isShownOnScreen() const override { return true; }
};

// Milliseconds per iteration of CPU time, under the given name.
void setMsPerIteration (benchmark::State& state, const char* name)
{
    state.counters[name] = benchmark::Counter (1.0e-3 * static_cast<double> (state.iterations()),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A processor after a sung passage: a Learn result applied as the smart correction,
// a second result waiting as a recommendation, both dynamic bands on and a graph
// whose spectra are filled.
struct Scene
{
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    lirra::ui::ProcessorSources sources { processor };
    std::unique_ptr<ShownEqGraph> graph;
    std::vector<float> voice;
    size_t position = 0;
    bool ready = false;

    Scene()
    {
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        lirra::test::VoicePlan plan;
        plan.seconds = 11.0;
        plan.resonanceHz = 3150.0;
        plan.resonanceDb = 12.0f;
        if (! learn (plan))
            return;
        if (auto result = processor.learnResult())
            lirra::applyRecommendation (processor, *result);
        plan.seed = 11;
        plan.pitchLowHz = 110.0;
        plan.pitchHighHz = 190.0;
        if (! learn (plan))
            return;

        for (const auto& [id, value] : { std::pair { "b1Gain", -2.5f }, std::pair { "eqHighGain", 3.0f },
                                         std::pair { "d1On", 1.0f }, std::pair { "d2On", 1.0f },
                                         std::pair { "eqHpfOn", 1.0f }, std::pair { "eqLpfOn", 1.0f },
                                         std::pair { "intensity", 60.0f } })
            processor.setParameterPlain (id, value);

        graph = std::make_unique<ShownEqGraph> (sources);
        graph->setSize (graphWidth, graphHeight);
        graph->holdDynamicActivity (3.0f, 2.0f);
        graph->tick();
        plan.seconds = 4.0;
        plan.seed = 3;
        voice = lirra::test::vocalPassage (plan);
        for (int i = 0; i < 6; ++i)
            playTick();
        ready = graph->isSpectrumAvailable() && processor.learnResult() != nullptr
                && processor.currentCorrection().active;
    }

    bool learn (const lirra::test::VoicePlan& plan)
    {
        processor.setLearnSeconds (10.0);
        processor.startLearn();
        if (! lirra::test::waitFor ([this] { return processor.learn().capturingFlag().load(); }))
            return false;
        play (lirra::test::vocalPassage (plan));
        return lirra::test::waitFor ([this]
                                     { return processor.learnStatus() == lirra::learn::LearnStatus::ResultReady; });
    }

    void play (const std::vector<float>& x)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + blockSize <= x.size(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, x.data() + start, blockSize);
            processor.processBlock (buffer, midi);
        }
    }

    // Pushes one tick of the passage into both taps, as the audio thread would.
    void feedTaps()
    {
        if (position + samplesPerTick > voice.size())
            position = 0;
        processor.engine().preEqQueue().push (voice.data() + position, samplesPerTick);
        processor.engine().postEqQueue().push (voice.data() + position, samplesPerTick);
        position += samplesPerTick;
    }

    void playTick()
    {
        feedTaps();
        graph->tick();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void paintAt (benchmark::State& state, float scale)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError ("the scene did not build (Learn or spectra missing)");
        return;
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt (graphWidth * scale), juce::roundToInt (graphHeight * scale),
                       true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (tvn::quill::palette::background);
        g.addTransform (juce::AffineTransform::scale (scale));
        s.graph->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    setMsPerIteration (state, "msPerPaint");
}

void eqGraphPaintScale1 (benchmark::State& state) { paintAt (state, 1.0f); }
void eqGraphPaintScale2 (benchmark::State& state) { paintAt (state, 2.0f); }

// One timer tick's analysis: a tick's worth of new samples, windowed and transformed.
void analyserPull (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::SampleFifo tap (4096);
    lirra::ui::SpectrumAnalyser analyser (tap);
    lirra::test::VoicePlan plan;
    plan.seconds = 2.0;
    const auto voice = lirra::test::vocalPassage (plan);
    size_t position = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (position + samplesPerTick > voice.size())
            position = 0;
        tap.push (voice.data() + position, samplesPerTick);
        position += samplesPerTick;
        state.ResumeTiming();
        benchmark::DoNotOptimize (analyser.pull());
    }
    setMsPerIteration (state, "msPerPull");
}

// One second of the open EQ panel while a voice plays: 30 timer ticks, each
// pulling both analysers with a tick of new samples and repainting what the tick
// asked for (with the spectra moving and nothing else, the plot on every second
// tick). "corePercent" is the CPU time of that second as a percentage of one core.
void eqPanelAt30Fps (benchmark::State& state, float scale)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError ("the scene did not build (Learn or spectra missing)");
        return;
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt (graphWidth * scale), juce::roundToInt (graphHeight * scale),
                       true, juce::SoftwareImageType());
    int painted = s.graph->repaintCount();
    for (auto _ : state)
    {
        for (int frame = 0; frame < 30; ++frame)
        {
            s.playTick();
            if (s.graph->repaintCount() == painted)
                continue;
            painted = s.graph->repaintCount();
            // What the window would repaint: the area the tick asked for.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (s.graph->lastRepaintArea());
            g.fillAll (tvn::quill::palette::background);
            s.graph->paintEntireComponent (g, true);
        }
        benchmark::ClobberMemory();
    }
    state.counters["corePercent"] = benchmark::Counter (0.01 * static_cast<double> (state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same second with the playback stopped, once the spectra have faded: the
// ticks find nothing new to draw.
void eqPanelStoppedAt30Fps (benchmark::State& state)
{
    auto& s = scene();
    if (! s.ready)
    {
        state.SkipWithError ("the scene did not build (Learn or spectra missing)");
        return;
    }
    for (int i = 0; i < 120; ++i)
        s.graph->tick();
    juce::Image image (juce::Image::ARGB, graphWidth, graphHeight, true, juce::SoftwareImageType());
    int painted = s.graph->repaintCount();
    for (auto _ : state)
    {
        for (int frame = 0; frame < 30; ++frame)
        {
            s.graph->tick();
            if (s.graph->repaintCount() == painted)
                continue;
            painted = s.graph->repaintCount();
            juce::Graphics g (image);
            g.reduceClipRegion (s.graph->lastRepaintArea());
            g.fillAll (tvn::quill::palette::background);
            s.graph->paintEntireComponent (g, true);
        }
        benchmark::ClobberMemory();
    }
    state.counters["corePercent"] = benchmark::Counter (0.01 * static_cast<double> (state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void eqPanelAt30FpsScale1 (benchmark::State& state) { eqPanelAt30Fps (state, 1.0f); }
void eqPanelAt30FpsScale2 (benchmark::State& state) { eqPanelAt30Fps (state, 2.0f); }
} // namespace

BENCHMARK (eqGraphPaintScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (eqGraphPaintScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (analyserPull)->Unit (benchmark::kMicrosecond);
BENCHMARK (eqPanelAt30FpsScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (eqPanelAt30FpsScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (eqPanelStoppedAt30Fps)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
