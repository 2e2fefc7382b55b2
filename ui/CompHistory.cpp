/*
 * Turns a stream of compressor levels into a scrolling graph over a cached background. Values for
 * one tick enter through push, which replaces unusable numbers, and refresh then decides whether a
 * repaint is due. Painting has two halves: the still one depends on the view's size alone, while
 * the live one reads the stored traces and asks the source for the threshold. Both take their
 * coordinates from geometry(), so grid, bars and curves line up.
 */
#include "ui/CompHistory.h"

#include "quillkit/Widgets.h"

#include <cmath>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}
} // namespace

CompHistory::CompHistory (CompressorSource& s) : source (s)
{
}

void CompHistory::push (float inputDb, float outputDb, float reductionDb) noexcept
{
    // The three traces advance together, so index i means the same tick in each. Replacing here
    // keeps infinities, such as the level of digital silence, out of the paths; even plus infinity
    // is stored as -60.
    inputs.push (finiteOr (inputDb, -60.0f));
    outputs.push (finiteOr (outputDb, -60.0f));
    reductions.push (finiteOr (reductionDb, 0.0f));
}

void CompHistory::refresh()
{
    const auto threshold = source.heardCompressor().cp.cpThresh;
    // A moved threshold skips the pacer's question, so a dragged knob is followed at once, but the
    // pacer is still told of the repaint.
    if (threshold != shownThreshold)
        pacer.repainted();
    else if (! pacer.moved())
        return;
    shownThreshold = threshold;
    repaint();
}

CompHistoryGeometry CompHistory::geometry() const noexcept
{
    return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) };
}

void CompHistory::paintStill (juce::Graphics& g) const
{
    // The frame comes before the size test, so a view smaller than its margins still shows a
    // panel.
    drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    const auto geo = geometry();
    const float pw = geo.plotWidth, ph = geo.plotHeight;
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    drawViewTitle (g, "Dynamic envelope", { geo.left, 6.0f, pw, 13.0f }, juce::Justification::left, 0.7f);
    drawViewLegend (g, "faint = input, line = output, bars = reduction", { geo.left, geo.bottom() + 2.0f, pw, 22.0f },
                    juce::Justification::left, 0.7f);

    g.setColour (withAlphaByte (palette::divider, 153));
    for (float v : { -48.0f, -36.0f, -24.0f, -12.0f })
        g.fillRect (juce::Rectangle<float> (geo.left, geo.yOfLevel (v), pw, 0.6f));
}

void CompHistory::paint (juce::Graphics& g)
{
    // No settings key is passed, so paintStill must not draw anything that changes with the
    // histories or the source.
    still.paint (g, *this, &CompHistory::paintStill, &CompHistory::paintLive);
}

void CompHistory::paintLive (Backdrop::Frame& frame) const
{
    auto& g = frame.graphics;
    const auto geo = geometry();
    const float pw = geo.plotWidth, ph = geo.plotHeight;
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    // One path for all bars: neighbours share edges, and separate fills would
    // leave light seams between them.
    juce::Path bars;
    bars.preallocateSpace (length * 5);
    for (int i = 0; i < length; ++i)
        if (const auto bar = geo.reductionBar (i, reduction (i)); ! bar.isEmpty())
            bars.addRectangle (bar);
    g.setColour (withAlphaByte (palette::accent, 128));
    g.fillPath (bars);

    juce::Path area, inputLine, outputLine;
    // Starting and ending on the bottom edge closes the input curve into a fillable area; entry
    // 149 falls exactly on geo.right().
    area.startNewSubPath (geo.left, geo.bottom());
    for (int i = 0; i < length; ++i)
    {
        const float x = geo.xOfEntry (i);
        const float yIn = geo.yOfLevel (input (i));
        const float yOut = geo.yOfLevel (output (i));
        area.lineTo (x, yIn);
        if (i == 0)
        {
            inputLine.startNewSubPath (x, yIn);
            outputLine.startNewSubPath (x, yOut);
        }
        else
        {
            inputLine.lineTo (x, yIn);
            outputLine.lineTo (x, yOut);
        }
    }
    area.lineTo (geo.right(), geo.bottom());
    area.closeSubPath();

    g.setColour (withAlphaByte (palette::text, 15));
    g.fillPath (area);
    strokeGraph (frame, inputLine, withAlphaByte (palette::textDim, 128), 1.0f);
    strokeGlowGraph (frame, outputLine, palette::accent, 1.4f, 0.7f);

    // Read from the source, not from shownThreshold, so a repaint with another cause also shows
    // the present value.
    const float y = geo.yOfLevel (source.heardCompressor().cp.cpThresh);
    juce::Path threshold;
    threshold.startNewSubPath (geo.left, y);
    threshold.lineTo (geo.right(), y);
    const float dashes[] = { 4.0f, 4.0f };
    juce::Path dashed;
    // The dashed stroke is itself an outline, hence fillPath below; the 2 is the number of entries
    // in dashes.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, threshold, dashes, 2);
    g.setColour (withAlphaByte (palette::accentLight, 153));
    g.fillPath (dashed);
    // The label sits on a dark chip: the curves pass behind it.
    const auto label = displayFont (minimumTextHeight, plainStyle, 0.25f);
    const auto labelWidth = measureLine ("THRESHOLD", label) + 8.0f;
    fillLabelChip (g, { geo.right() - labelWidth, y - 13.0f, labelWidth, 12.0f });
    drawViewTitle (g, "threshold", { geo.right() - labelWidth, y - 13.0f, labelWidth - 4.0f, 12.0f }, juce::Justification::right, 0.6f);
}
} // namespace lirra::ui
