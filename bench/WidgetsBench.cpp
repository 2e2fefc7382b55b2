// The editor's own cost: rendering the generated background artwork (done only when
// the window's size or display scale changes) and painting the whole window once
// the artwork is cached.

#include "BenchCounters.h"
#include "plugin/LirraProcessor.h"
#include "ui/LirraEditor.h"
#include "widgets/QuillmereBackground.h"

#include <juce_events/juce_events.h>

namespace
{
// Times one full render of the artwork per iteration at the 1024 x 600 window size; no editor or
// processor takes part, so the figure is the artwork's alone.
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
    // Declared before the editor, which is built on it, so that it is destroyed after the editor.
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    // At scale 2 the target is 2048 x 1200 pixels, while the editor still paints in its own units.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1024 * scale), juce::roundToInt (600 * scale), true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        // A new Graphics each time starts without a transform. One kept across iterations would
        // multiply the scale: 2, then 4, then 8.
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor.paintEntireComponent (g, true);
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

void backgroundRenderScale1 (benchmark::State& state) { backgroundRender (state, 1.0f); }
void backgroundRenderScale2 (benchmark::State& state) { backgroundRender (state, 2.0f); }
void editorPaintScale1 (benchmark::State& state) { editorPaint (state, 1.0f); }
void editorPaintScale2 (benchmark::State& state) { editorPaint (state, 2.0f); }
} // namespace

BENCHMARK (backgroundRenderScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (backgroundRenderScale2)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintScale1)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintScale2)->Unit (benchmark::kMillisecond);
