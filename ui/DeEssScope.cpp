/*
 * Plots the de-esser's recent detector values, with entry 0 at the left edge and the last entry at
 * the right. Callers append to the three histories through their accessors and then call refresh,
 * which lets the pacer limit the repaints. A paint puts the live bars, curves and readout over a
 * cached layer that depends on the view's size alone. The curves share one decibel scale, while
 * the bars hang from the top on a scale of their own.
 */
#include "ui/DeEssScope.h"

#include "ui/ParameterReads.h"
#include "ui/PlotScale.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/GraphGlow.h"
#include "quillkit/Palette.h"

#include <algorithm>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

float DeEssScope::Geometry::plotWidth() const noexcept { return std::max (0.0f, width - 32.0f); }
float DeEssScope::Geometry::plotHeight() const noexcept { return std::max (0.0f, height - 48.0f); }

float DeEssScope::Geometry::yOfLevel (float db) const noexcept
{
    // The scale starts at -50 and spans 70 dB. In a view 236 high the plot is 188 high with its
    // bottom at 212, so 0 dB lies 50/70 of the way up, near y = 78.
    return bottom() - plotHeight() * clampedFraction (db, -50.0f, 70.0f);
}

juce::Rectangle<float> DeEssScope::Geometry::reductionBar (int j, float db) const noexcept
{
    // Written as a negated comparison so that NaN, which fails every comparison, also gives an
    // empty bar.
    if (! (db > 0.05f))
        return {};
    const auto dx = entrySpacing();
    // Centred on its entry and one spacing wide, so neighbours touch and the outermost bars reach
    // half a spacing beyond the plot. At 188 high, 6 dB gives 0.5 * 0.45 * 188, about 42 pixels;
    // from 12 dB on the height stays at 45 %.
    return { xOfEntry (j) - dx / 2.0f, 24.0f, dx, std::min (db / 12.0f, 1.0f) * 0.45f * plotHeight() };
}

DeEssScope::DeEssScope() = default;

juce::String DeEssScope::readoutText() const
{
    return "Reduction now " + oneDecimalText (reductions.newest()) + " dB";
}

void DeEssScope::paintStill (juce::Graphics& g) const
{
    const auto geo = geometry();
    const auto pw = geo.plotWidth();

    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);
    tvn::quill::drawViewTitle (g, "Sibilance activity", { 16.0f, 6.0f, pw, 13.0f }, juce::Justification::centredLeft, 0.7f);
    tvn::quill::drawViewLegend (g, "line = sibilance band vs voice body, dashed = adaptive threshold, bars = reduction",
                                { 16.0f, geo.bottom() + 2.0f, pw, 22.0f },
                                juce::Justification::centredLeft, 0.7f);

    const auto labelFont = tvn::quill::displayFont (9.0f, tvn::quill::plainStyle, 0.25f);
    for (int v : { -40, -20, 0, 10 })
    {
        const auto y = geo.yOfLevel (static_cast<float> (v));
        g.setColour (withAlphaByte (palette::divider, 153));
        g.fillRect (juce::Rectangle<float> (16.0f, y, pw, 0.6f));
        g.setColour (tvn::quill::withAlphaFactor (palette::textDim, tvn::quill::legibleAlpha (0.45f)));
        // Only the plus needs adding, as the number brings its own minus: the labels read -40,
        // -20, 0 and +10. Each sits just above its line.
        tvn::quill::drawFittedLine (g, (v > 0 ? "+" : "") + juce::String (v), { 18.0f, y - 12.0f, 40.0f, 11.0f },
                                    labelFont, juce::Justification::centredLeft);
    }
}

void DeEssScope::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.width <= 0.0f || geo.height <= 0.0f)
        return;

    // The still layer is cached without a key, so anything that follows the histories belongs in
    // paintLive.
    still.paint (g, *this, &DeEssScope::paintStill, &DeEssScope::paintLive);
}

void DeEssScope::paintLive (tvn::quill::Backdrop::Frame& frame) const
{
    auto& g = frame.graphics;
    const auto geo = geometry();
    const auto pw = geo.plotWidth();

    // One path for all bars: neighbours share edges, and separate fills would
    // leave light seams between them.
    juce::Path bars;
    bars.preallocateSpace (historyLength * 5);
    for (int j = 0; j < historyLength; ++j)
        if (const auto bar = geo.reductionBar (j, reductions[j]); ! bar.isEmpty())
            bars.addRectangle (bar);
    g.setColour (withAlphaByte (palette::accent, 140));
    g.fillPath (bars);

    // Level and threshold go through the same mapping, so where the two lines cross on screen
    // their values are equal. The first entry opens the path, and the loop therefore starts at 1.
    const auto pathThrough = [&geo] (const History& history)
    {
        juce::Path path;
        path.preallocateSpace (3 * historyLength);
        path.startNewSubPath (geo.xOfEntry (0), geo.yOfLevel (history[0]));
        for (int j = 1; j < historyLength; ++j)
            path.lineTo (geo.xOfEntry (j), geo.yOfLevel (history[j]));
        return path;
    };

    tvn::quill::strokeGlowGraph (frame, pathThrough (levels), withAlphaByte (palette::text, 191), 1.1f, 0.5f);

    juce::Path dashed;
    const float dashes[] = { 4.0f, 4.0f };
    // This yields the outlines of the dashes, which are then filled rather than stroked.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, pathThrough (thresholds), dashes, 2);
    g.setColour (withAlphaByte (palette::accentLight, 204));
    g.fillPath (dashed);

    // The readout shares the title's row, on the right.
    tvn::quill::drawViewTitle (g, readoutText(), { 16.0f + pw - 200.0f, 6.0f, 200.0f, 13.0f },
                               juce::Justification::centredRight, 0.9f);
}
} // namespace lirra::ui
