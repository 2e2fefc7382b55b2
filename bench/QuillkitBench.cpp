// The editor's own cost: rendering the generated background artwork (done only when
// the window's size or display scale changes) and painting the whole window once
// the artwork is cached.

#include "BenchCounters.h"
#include "plugin/LirraProcessor.h"
#include "ui/LirraEditor.h"
#include "quillkit/QuillmereBackground.h"

#include <juce_events/juce_events.h>

namespace
{
void backgroundRender (benchmark::State& state, float scale)
{
    for (auto _ : state)
    {
        auto image = tvn::quill::QuillmereBackground::render (1024, 600, scale, 7);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

void editorPaint (benchmark::State& state, float scale)
{
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1024 * scale), juce::roundToInt (600 * scale), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

// The artwork painted under one tick's scattered small repaints of the Input
// panel: the rows of both meter bars and their peak marks, the chain strip's five
// activity bars and the peak caption, with the artwork cached.
void backgroundUnderScatteredRepaints (benchmark::State& state, float scale)
{
    tvn::quill::QuillmereBackground background (7);
    background.setSize (1024, 600);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1024 * scale), juce::roundToInt (600 * scale), true,
                       juce::SoftwareImageType());
    juce::RectangleList<int> areas;
    for (const auto& area : { juce::Rectangle<int> (601, 300, 12, 9), juce::Rectangle<int> (617, 296, 12, 11),
                              juce::Rectangle<int> (601, 210, 12, 4), juce::Rectangle<int> (617, 214, 12, 4),
                              juce::Rectangle<int> (650, 500, 346, 20) })
        areas.add (area);
    for (int slot = 0; slot < 5; ++slot)
        areas.add (juce::Rectangle<int> (40 + 116 * slot, 130, 80, 3));
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        background.paintEntireComponent (g, true);  // the artwork rendered once
    }
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (areas);
        background.paintEntireComponent (g, true);
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

void backgroundRenderScale1 (benchmark::State& state) { backgroundRender (state, 1.0f); }
void backgroundUnderScatteredRepaintsScale1 (benchmark::State& state) { backgroundUnderScatteredRepaints (state, 1.0f); }
void backgroundUnderScatteredRepaintsScale2 (benchmark::State& state) { backgroundUnderScatteredRepaints (state, 2.0f); }
void backgroundRenderScale2 (benchmark::State& state) { backgroundRender (state, 2.0f); }
void editorPaintScale1 (benchmark::State& state) { editorPaint (state, 1.0f); }
void editorPaintScale2 (benchmark::State& state) { editorPaint (state, 2.0f); }
} // namespace

BENCHMARK (backgroundRenderScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (backgroundRenderScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (backgroundUnderScatteredRepaintsScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (backgroundUnderScatteredRepaintsScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintScale2)->Unit (benchmark::kMillisecond);
