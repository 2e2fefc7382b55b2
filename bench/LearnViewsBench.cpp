// Painting and polling the Learn bar and panel as the editor shows them, with a
// real processor in each state: milliseconds per paint at scale 1 (software
// renderer, children included), and timer ticks per second.

#include "BenchCounters.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "ui/LearnBar.h"
#include "ui/LearnPanel.h"
#include "ui/ProcessorSources.h"

#include <chrono>
#include <memory>
#include <thread>

namespace
{
using lirra::learn::LearnStatus;

// Milliseconds of CPU time per iteration.
void setMsPerPaint (benchmark::State& state)
{
    // Since kIsRate divides by CPU seconds and kInvert flips the result, counting thousandths of
    // an iteration yields milliseconds: 200 paints in 0.5 s give 0.2 / 0.5 = 0.4, inverted to 2.5
    // ms.
    state.counters["msPerPaint"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-3,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<lirra::LirraProcessor> preparedProcessor()
{
    auto p = std::make_unique<lirra::LirraProcessor>();
    p->setPlayConfigDetails (2, 2, lirra::bench::sampleRate, lirra::bench::chunk);
    p->prepareToPlay (lirra::bench::sampleRate, lirra::bench::chunk);
    return p;
}

// Polls every 5 ms and gives up after 6000 sleeps, about 30 s. The condition is evaluated again
// for the return value, which catches a change during the last sleep, so it must stay true once
// met and have no side effects.
template <typename Condition>
bool waitUntil (Condition condition)
{
    for (int i = 0; i < 6000 && ! condition(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return condition();
}

// A processor whose Learn engine holds the proposals of 6 s of singing.
std::unique_ptr<lirra::LirraProcessor> processorWithProposals()
{
    auto p = preparedProcessor();
    p->startLearn();
    // Audio goes in only once the capture flag is up, so that the start of the passage is not
    // played before the capture runs. A timeout here or below yields null, which the caller must
    // check.
    if (! waitUntil ([&] { return p->learn().capturingFlag().load(); }))
        return nullptr;

    lirra::test::VoicePlan plan;
    plan.seconds = 6.0;
    plan.sibilantEvery = 1.7;
    const auto signal = lirra::test::vocalPassage (plan);
    juce::AudioBuffer<float> buffer (2, lirra::bench::chunk);
    juce::MidiBuffer midi;
    // Only whole chunks are played; a shorter remainder is dropped. The buffer is refilled for
    // each call because processBlock works in place.
    for (size_t start = 0; start + lirra::bench::chunk <= signal.size(); start += lirra::bench::chunk)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, signal.data() + start, lirra::bench::chunk);
        p->processBlock (buffer, midi);
    }
    if (! waitUntil ([&] { return p->learn().captureQueue().available() == 0; }))
        return nullptr;
    // An empty queue shows that the last samples were taken out, not that their reader is done
    // with them, hence the short pause before stopping.
    std::this_thread::sleep_for (std::chrono::milliseconds (40));
    p->stopLearn();
    if (! waitUntil ([&] { return p->learnStatus() == LearnStatus::ResultReady; }))
        return nullptr;
    return p;
}

void paintLoop (benchmark::State& state, juce::Component& c)
{
    // The image is created once, outside the timed loop, while the Graphics context and the black
    // fill are part of every measured paint.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        c.paintEntireComponent (g, true);
    }
    setMsPerPaint (state);
}

// state.range(0): 0 Ready, 1 Busy (waiting for audio), 2 proposals.
std::unique_ptr<lirra::LirraProcessor> processorFor (int which)
{
    // Only this case can return null.
    if (which == 2)
        return processorWithProposals();
    auto p = preparedProcessor();
    if (which == 1)
    {
        // No audio is fed after the start, so the engine is left waiting for input.
        p->startLearn();
        waitUntil ([&] { return p->learnStatus() == LearnStatus::Busy; });
    }
    return p;
}

void learnPanelPaint (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the panel, its sources and the processor
    // they refer to.
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = processorFor (static_cast<int> (state.range (0)));
    if (p == nullptr)
        return state.SkipWithError ("no Learn result");
    lirra::ui::ProcessorSources sources (*p);
    lirra::ui::LearnPanel panel (sources);
    panel.setSize (968, 410);
    paintLoop (state, panel);
}

// What a change of state costs on screen: new texts laid out, then painted.
void learnPanelRelayoutAndPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = preparedProcessor();
    lirra::ui::ProcessorSources sources (*p);
    lirra::ui::LearnPanel panel (sources);
    panel.setSize (968, 410);
    juce::Image image (juce::Image::ARGB, 968, 410, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        // Called directly because setSize with an unchanged size would not trigger resized, and no
        // layout would be measured.
        panel.resized();
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        panel.paintEntireComponent (g, true);
    }
    setMsPerPaint (state);
}

void learnBarPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // State 1: Learn started with no audio arriving.
    auto p = processorFor (1);
    lirra::ui::ProcessorSources sources (*p);
    lirra::ui::LearnBar bar (sources);
    bar.setSize (404, 58);
    paintLoop (state, bar);
}

// One timer tick of each view during a capture, with nothing new to show.
void learnTimerTicks (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto p = processorFor (1);
    lirra::ui::ProcessorSources sources (*p);
    lirra::ui::LearnBar bar (sources);
    lirra::ui::LearnPanel panel (sources);
    bar.setSize (404, 58);
    panel.setSize (968, 410);
    for (auto _ : state)
    {
        // The ticks are called by hand, as no message loop runs here to fire timers. One iteration
        // covers both views, so the rate counts pairs of calls.
        bar.tick();
        panel.refresh();
    }
    lirra::bench::setRate (state, "callsPerSecond");
}
} // namespace

// The arguments are the states that processorFor knows: 0, 1 and 2.
BENCHMARK (learnPanelPaint)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (learnPanelRelayoutAndPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (learnBarPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (learnTimerTicks);
BENCHMARK_MAIN();
