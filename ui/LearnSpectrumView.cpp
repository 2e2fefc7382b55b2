/*
 * Draws a take's spectrum over its target on a logarithmic frequency axis and a linear dB axis.
 * show() stores the two inputs and asks for a repaint; paint() maps bands and ranges through xOf()
 * and yOf(), which both derive from plot(), so grid, curves and bars stay aligned at whatever size
 * the view has. The take is shifted by its own mid-range level, while the target is drawn at its
 * stored levels.
 */
#include "ui/LearnSpectrumView.h"

#include "learn/BalanceRanges.h"
#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;

const juce::Colour LearnSpectrumView::takeColour = palette::accentLight;
const juce::Colour LearnSpectrumView::targetColour = palette::smart;

namespace
{
constexpr float labelHeight = 10.0f;
constexpr float leftMargin = 44.0f, bottomMargin = 16.0f, topMargin = 30.0f, rightMargin = 8.0f;
} // namespace

void LearnSpectrumView::show (const std::vector<float>& takeSpectrumDb, std::shared_ptr<const learn::ReferenceProfile> reference)
{
    // The spectrum is compared by value but the reference by pointer, so a new profile object
    // counts as a change even with equal contents.
    if (takeSpectrumDb == takeDb && reference == target)
        return;
    takeDb = takeSpectrumDb;
    target = std::move (reference);
    requestRepaint();
}

juce::Rectangle<float> LearnSpectrumView::plot() const noexcept
{
    return getLocalBounds().toFloat().withTrimmedLeft (leftMargin).withTrimmedRight (rightMargin)
        .withTrimmedTop (topMargin).withTrimmedBottom (bottomMargin);
}

// Equal frequency ratios take equal widths: 40 Hz lies on the left edge, 16000 Hz on the right and
// 800 Hz, their geometric mean, halfway. The frequency must be above 0.
float LearnSpectrumView::xOf (double hz) const noexcept
{
    const auto p = plot();
    return p.getX() + p.getWidth() * static_cast<float> (std::log (hz / loHz) / std::log (hiHz / loHz));
}

// 15 dB is the top edge, -45 dB the bottom and -15 dB the middle. Nothing is clamped here, so
// callers limit or clip what falls outside.
float LearnSpectrumView::yOf (double db) const noexcept
{
    const auto p = plot();
    return p.getY() + p.getHeight() * static_cast<float> ((topDb - db) / (topDb - bottomDb));
}

float LearnSpectrumView::takeOffsetDb() const noexcept
{
    return learn::bandRangeLevel (takeDb, static_cast<int> (takeDb.size()), 500.0, 1200.0);
}

void LearnSpectrumView::paint (juce::Graphics& g)
{
    const auto p = plot();
    const auto font = tvn::quill::displayFont (labelHeight);
    g.setFont (font);

    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        g.setColour (palette::divider);
        g.drawVerticalLine (juce::roundToInt (xOf (hz)), p.getY(), p.getBottom());
        g.setColour (palette::textDim);
        g.drawText (learn::formatHz (hz), juce::Rectangle<float> (xOf (hz) - 30.0f, p.getBottom() + 3.0f, 60.0f, 12.0f),
                    juce::Justification::centred);
    }
    for (double db : { 0.0, -20.0, -40.0 })
    {
        g.setColour (palette::divider);
        g.drawHorizontalLine (juce::roundToInt (yOf (db)), p.getX(), p.getRight());
        g.setColour (palette::textDim);
        g.drawText (juce::String (juce::roundToInt (db)) + " dB", juce::Rectangle<float> (0.0f, yOf (db) - 6.0f, leftMargin - 6.0f, 12.0f),
                    juce::Justification::centredRight);
    }

    // The legend above the plot, each line in its curve's colour.
    g.setColour (takeColour);
    g.drawText ("take (voice without sibilants)", juce::Rectangle<float> (p.getX(), 0.0f, p.getWidth(), 13.0f),
                juce::Justification::centredLeft);
    g.setColour (targetColour);
    g.drawText (target != nullptr ? target->name + ", bars: its ranges" : juce::String ("bars: the built-in balance"),
                juce::Rectangle<float> (p.getX(), 14.0f, p.getWidth(), 13.0f), juce::Justification::centredLeft);

    g.saveState();
    // Curves may leave the plot, so they are clipped to it; the saved state lifts the clip again
    // at the end.
    g.reduceClipRegion (p.toNearestInt());
    auto line = [this] (const std::vector<float>& levels, float offset)
    {
        juce::Path path;
        for (size_t b = 0; b < levels.size(); ++b)
        {
            const auto x = xOf (learn::bandCentreHz (static_cast<int> (b)));
            // Very low bands stop 5 dB under the plot: a band at -70 with an offset of -10 gives
            // -60 and is drawn at -50, out of sight below the clip edge.
            const auto y = yOf (std::max (static_cast<double> (levels[b] - offset), bottomDb - 5.0));
            b == 0 ? path.startNewSubPath (x, y) : path.lineTo (x, y);
        }
        return path;
    };

    g.setColour (targetColour);
    if (target != nullptr)
        g.strokePath (line (target->spectrumDb, 0.0f), juce::PathStrokeType (2.0f));
    const auto& ranges = learn::balanceRanges();
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        // The profile's rangeHeld and rangeDb are indexed like balanceRanges(), so their order
        // must agree. A range not held gets no bar.
        if (target != nullptr && ! target->rangeHeld[i])
            continue;
        const double level = target != nullptr ? target->rangeDb[i] : ranges[i].referenceDb;
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (xOf (ranges[i].loHz), yOf (level) - 2.0f, xOf (ranges[i].hiHz),
                                                                 yOf (level) + 2.0f));
    }
    g.setColour (takeColour);
    // Drawn last, so the take stays visible where it crosses the target.
    g.strokePath (line (takeDb, takeOffsetDb()), juce::PathStrokeType (2.0f));
    g.restoreState();
}
} // namespace lirra::ui
