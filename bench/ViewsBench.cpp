// Paint cost of the small views at the editor's sizes, with full histories and
// a de-ess band view reading a real processor: milliseconds per paint at display
// scale 1 and, for the large views, 2.

#include "plugin/LirraProcessor.h"
#include "ui/ProcessorSources.h"
#include "ui/Views.h"
#include "quillkit/QuillmereBackground.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
// CPU milliseconds per paint.
void setMsPerPaint (benchmark::State& state)
{
    state.counters["msPerPaint"] = benchmark::Counter (static_cast<double> (state.iterations()) / 1000.0,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Paints the view into an image at the display scale given as the benchmark's
// argument (1 when none), after one paint that is not timed.
void paintLoop (benchmark::State& state, juce::Component& view)
{
    const auto scale = state.range (0) > 0 ? static_cast<float> (state.range (0)) : 1.0f;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (view.getWidth() * scale),
                       juce::roundToInt (view.getHeight() * scale), true, juce::SoftwareImageType());
    const auto paintOnce = [&]
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelData());
    };
    paintOnce();  // what is rendered once and cached (artwork, backdrops) is left out
    for (auto _ : state)
        paintOnce();
    setMsPerPaint (state);
}

// A moving level between -40 and -6 dB, as a voice gives the histories.
float level (int i) { return -23.0f + 17.0f * std::sin (0.21f * static_cast<float> (i)); }

void chainStrip (benchmark::State& state)
{
    lirra::LirraProcessor processor;
    lirra::ui::ChainStrip strip;
    strip.setSize (552, 50);
    lirra::ui::refreshChainStrip (strip, processor.effectiveParamsForDisplay(), processor.parameterState(),
                                  { -12.0f, -10.0f, 3.0f, 4.5f }, lirra::ui::eqPanel);
    paintLoop (state, strip);
}

void levelMeter (benchmark::State& state)
{
    lirra::ui::LevelMeter meter;
    meter.setSize (26, 408);
    meter.setLevel (0, 0.3f);
    meter.setLevel (1, 0.25f);
    paintLoop (state, meter);
}

void reductionMeter (benchmark::State& state)
{
    lirra::ui::ReductionMeter meter (12.0f);
    meter.setSize (12, 390);
    meter.setReduction (4.0f);
    paintLoop (state, meter);
}

void inputScope (benchmark::State& state)
{
    lirra::ui::InputScope scope;
    scope.setSize (560, 408);
    for (int i = 0; i < lirra::ui::InputScope::historyLength; ++i)
    {
        scope.peakHistory().push (level (i) + 6.0f);
        scope.rmsHistory().push (level (i));
    }
    paintLoop (state, scope);
}

// The scope as the editor shows it: over the window's artwork, so its static layers
// come from the cached backdrop and its glow is blended straight into the frame.
void inputScopeOverArtwork (benchmark::State& state)
{
    juce::Component root;
    root.setSize (620, 460);
    tvn::quill::QuillmereBackground artwork (7);
    artwork.setBounds (root.getLocalBounds());
    root.addAndMakeVisible (artwork);
    lirra::ui::InputScope scope;
    scope.setBounds (30, 26, 560, 408);
    root.addAndMakeVisible (scope);
    // Peaks as jagged as a voice's, 9 dB either way from one entry to the next.
    for (int i = 0; i < lirra::ui::InputScope::historyLength; ++i)
    {
        scope.peakHistory().push (level (i) + 6.0f + 1.5f * static_cast<float> ((i * 7919) % 13 - 6));
        scope.rmsHistory().push (level (i));
    }
    paintLoop (state, scope);
}

void deEssScope (benchmark::State& state)
{
    lirra::ui::DeEssScope scope;
    scope.setSize (560, 236);
    for (int i = 0; i < lirra::ui::DeEssScope::historyLength; ++i)
    {
        scope.levelHistory().push (level (i) + 15.0f);
        scope.thresholdHistory().push (4.0f);
        scope.reductionHistory().push (std::max (0.0f, level (i) + 12.0f));
    }
    paintLoop (state, scope);
}

void deEssBandView (benchmark::State& state)
{
    lirra::LirraProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    lirra::ui::ProcessorSources sources (processor);
    lirra::ui::DeEssBandView view (sources);
    view.setSize (560, 128);
    view.setLiveReduction (4.0f);
    paintLoop (state, view);
    processor.releaseResources();
}

// The Output panel's loudness view with a full short-term history, a peak over the
// ceiling and its hold.
void loudnessView (benchmark::State& state)
{
    lirra::ui::LoudnessView view;
    view.setSize (234, 278);
    for (int i = 0; i < lirra::ui::LoudnessView::historyLength; ++i)
    {
        lirra::ui::LoudnessView::Figures f;
        f.momentary = level (i) + 4.0f;
        f.shortTerm = level (i / 8) * 0.3f - 12.0f;
        f.integrated = -16.2f;
        f.range = 5.3f;
        f.truePeakDb = -0.4f;
        f.recentTruePeakDb = level (i) * 0.2f - 2.0f;
        view.update (f, true);
    }
    paintLoop (state, view);
}

void percentBar (benchmark::State& state)
{
    lirra::LirraProcessor processor;
    lirra::ui::PercentBar bar (processor.parameterState(), "intensity", "Intensity");
    bar.setSize (180, 30);
    paintLoop (state, bar);
}

void bandPicker (benchmark::State& state)
{
    lirra::ui::SegmentPicker picker ({ "HP", "Low", "B1", "B2", "B3", "High", "LP", "Dyn 1", "Dyn 2" });
    picker.setSize (640, 24);
    picker.setSelectedItem (2);
    paintLoop (state, picker);
}
} // namespace

BENCHMARK (chainStrip)->Arg (1);
BENCHMARK (levelMeter)->Arg (1);
BENCHMARK (reductionMeter)->Arg (1);
BENCHMARK (inputScope)->Arg (1)->Arg (2);
BENCHMARK (inputScopeOverArtwork)->Arg (1)->Arg (2);
BENCHMARK (deEssScope)->Arg (1)->Arg (2);
BENCHMARK (deEssBandView)->Arg (1)->Arg (2);
BENCHMARK (loudnessView)->Arg (1)->Arg (2);
BENCHMARK (percentBar)->Arg (1);
BENCHMARK (bandPicker)->Arg (1);
