/*
 * Draws the loudness panel: five figures, a short-term history curve and a true peak bar with a
 * ceiling. The update function takes one set of figures per tick, advances the peak hold and the
 * ring of history values, and asks for repaints of only the areas whose picture changed. Painting
 * is split in two: a still part that depends on the size alone and a live part that reads the
 * figures. Both parts and the repaint areas take their geometry from the same box functions and
 * row constants, so a layout change has to reach all of them.
 */
#include "ui/LoudnessView.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace
{
namespace palette = tvn::quill::palette;
constexpr float inset = 14.0f, titleHeight = 14.0f, rowHeight = 18.0f;
constexpr int rows = 5;

// Any non-finite value, NaN and infinities alike, becomes the floor, so coordinates computed from
// the result stay finite.
float visible (float v, float floor) { return std::isfinite (v) ? std::max (v, floor) : floor; }
} // namespace

LoudnessView::LoudnessView()
{
    history.fill (floorLufs);
    addAndMakeVisible (resetControl);
    addAndMakeVisible (ceilingControl);
    resetControl.onClick = [this]
    {
        // The view clears its own state first, so the callback already finds it empty.
        reset();
        if (onReset)
            onReset();
    };
    ceilingControl.onClick = [this]
    {
        // Steps to the next entry of the list and wraps from the last to the first. The match is
        // exact, so a ceiling that is not in the list also leads to the first entry.
        const auto at = std::find (ceilings.begin(), ceilings.end(), ceiling);
        const auto next = at == ceilings.end() || at + 1 == ceilings.end() ? ceilings.front() : *(at + 1);
        setCeilingDb (next);
        if (onCeilingChanged)
            onCeilingChanged (next);
    };
}

juce::String LoudnessView::figureText (float value)
{
    // The limit itself counts as silent: -70.0 gives "-INF", while -69.9 is printed as a number.
    return std::isfinite (value) && value > -70.0f ? juce::String (value, 1) : juce::String ("-INF");
}

// Sets the ceiling without calling onCeilingChanged; only a click on the control reports a change,
// so an owner can set the value without hearing it back.
void LoudnessView::setCeilingDb (float db)
{
    ceiling = db;
    ceilingControl.setText ("Ceiling " + juce::String (db, 1));
    // Judged from the held peak for the moment; the next update decides again from the largest
    // peak since the reset.
    over = hold > ceiling;
    requestRepaint();
}

void LoudnessView::reset()
{
    history.fill (floorLufs);
    written = 0;
    // Minus infinity lets the next finite peak replace the hold at once, and keeps the tick from
    // being drawn until then.
    hold = -HUGE_VALF;
    holdAge = 0;
    over = false;
    figures = {};
    requestRepaint();
}

void LoudnessView::update (const Figures& f, bool shown)
{
    // The hold keeps the largest recent peak for two seconds, then follows.
    if (f.recentTruePeakDb >= hold || ++holdAge > holdTicks)
    {
        hold = std::isfinite (f.recentTruePeakDb) ? f.recentTruePeakDb : -HUGE_VALF;
        holdAge = 0;
    }
    // Over the ceiling stays lit until a reset: the largest peak since then passed it.
    over = std::isfinite (f.truePeakDb) && f.truePeakDb > ceiling;

    // The value is floored before it is stored, so silence draws along the bottom of the curve and
    // no NaN gets into the path.
    history[static_cast<size_t> (written % historyLength)] = visible (f.shortTerm, floorLufs);
    ++written;

    // The order is that of the labels in paintStill and the values in paintLive; index 2 has to
    // stay the integrated figure and the last one the true peak.
    const float newRow[rows] = { f.momentary, f.shortTerm, f.integrated, f.range, f.truePeakDb };
    const float oldRow[rows] = { figures.momentary, figures.shortTerm, figures.integrated, figures.range, figures.truePeakDb };
    std::array<bool, rows> rowChanged {};
    for (int i = 0; i < rows; ++i)
        rowChanged[static_cast<size_t> (i)] = figureText (newRow[i]) != figureText (oldRow[i]);
    // Compared with the previous figures, so this has to run before they are overwritten below.
    // Differences up to 0.05 dB are not worth a repaint.
    const bool barChanged = std::abs (visible (f.recentTruePeakDb, barFloorDb) - visible (figures.recentTruePeakDb, barFloorDb)) > 0.05f
                            || hold != shownHold || over != shownOver;
    const bool integratedMoved = rowChanged[2];
    figures = f;
    // A hidden view stops here, after hold, history and figures have been recorded, so the curve
    // has no gap when the view is shown again.
    if (! shown)
        return;

    // A row is repainted when its text changes: -14.12 and -14.14 both read "-14.1" and cost
    // nothing. The true peak row also follows the over state, which changes its colour even when
    // the text stays.
    for (int i = 0; i < rows; ++i)
        if (rowChanged[static_cast<size_t> (i)] || (i == rows - 1 && over != shownOver))
            requestRepaint (rowArea (i));
    if (barChanged)
        requestRepaint (barArea());
    shownHold = hold;
    shownOver = over;
    // The history moves every tick while there is something to show; the integrated
    // line over it is drawn at once when its figure changed.
    if (integratedMoved)
    {
        pacer.repainted();
        requestRepaint (historyArea());
    }
    else if (std::isfinite (f.shortTerm) && pacer.moved())
    {
        requestRepaint (historyArea());
    }
}

juce::Rectangle<int> LoudnessView::rowArea (int row) const
{
    const float y = inset + titleHeight + 6.0f + static_cast<float> (row) * rowHeight;
    return juce::Rectangle<float> (inset, y, static_cast<float> (getWidth()) - 2.0f * inset, rowHeight)
        .expanded (1.0f)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> LoudnessView::historyArea() const
{
    // The margin takes in the half of the curve's stroke that falls outside the box.
    return historyBox().expanded (2.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> LoudnessView::barArea() const
{
    const auto bar = barBox();
    // From the "OVER" text above it to the hold's tick and the ceiling's mark below.
    return juce::Rectangle<float> (0.0f, bar.getY() - 16.0f, static_cast<float> (getWidth()), bar.getHeight() + 22.0f)
        .getSmallestIntegerContainer();
}

juce::Rectangle<float> LoudnessView::historyBox() const
{
    // The rows end 132 pixels down, gap included, and 74 are kept below for the bar and the
    // buttons: a view 300 high leaves a box of 94. Below 206 the height stays at zero instead of
    // turning negative.
    const float top = inset + titleHeight + 6.0f + rows * rowHeight + 8.0f;
    return { inset, top, static_cast<float> (getWidth()) - 2.0f * inset, std::max (0.0f, static_cast<float> (getHeight()) - top - 74.0f) };
}

juce::Rectangle<float> LoudnessView::barBox() const
{
    const auto h = historyBox();
    return { inset, h.getBottom() + 22.0f, h.getWidth(), 10.0f };
}

void LoudnessView::resized()
{
    // With the history box open, the bar ends 42 pixels above the bottom edge, which leaves room
    // for the ceiling mark before the buttons begin at 30.
    const int y = getHeight() - 30;
    resetControl.setBounds (getWidth() - static_cast<int> (inset) - 54, y, 54, 20);
    ceilingControl.setBounds (static_cast<int> (inset), y, 86, 20);
}

// Nothing here may read the figures, the hold or the ceiling; what changes between updates belongs
// in paintLive.
void LoudnessView::paintStill (juce::Graphics& g) const
{
    namespace q = tvn::quill;
    const float w = static_cast<float> (getWidth()) - 2.0f * inset;
    q::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);
    q::drawViewTitle (g, "Loudness", { inset, inset, w, titleHeight }, juce::Justification::centredLeft, 0.7f);

    const auto labelFont = q::displayFont (9.5f, q::plainStyle, 0.3f);
    static const char* const labels[rows] = { "Momentary", "Short-term", "Integrated", "Range", "True peak" };
    float y = inset + titleHeight + 6.0f;
    for (int i = 0; i < rows; ++i, y += rowHeight)
    {
        g.setColour (palette::divider);
        g.fillRect (juce::Rectangle<float> (inset, y + rowHeight - 1.0f, w, 0.6f));
        g.setColour (palette::textDim);
        q::drawFittedLine (g, juce::String (labels[i]).toUpperCase(), { inset, y, w * 0.5f, rowHeight }, labelFont,
                           juce::Justification::centredLeft);
    }

    const auto box = historyBox();
    // A box this flat is left out, here and in paintLive by the same test.
    if (box.getHeight() > 4.0f)
    {
        g.setColour (palette::divider);
        for (float grid = -12.0f; grid > floorLufs; grid -= 12.0f)
        {
            // The same mapping as yOf in paintLive, so the grid lines agree with the curve.
            const float t = (grid - floorLufs) / (topLufs - floorLufs);
            g.fillRect (juce::Rectangle<float> (box.getX(), box.getBottom() - t * box.getHeight(), box.getWidth(), 0.6f));
        }
        g.setColour (palette::outline);
        g.drawRect (box, 0.6f);
    }

    const auto bar = barBox();
    g.setColour (palette::textDim);
    q::drawFittedLine (g, "TRUE PEAK", { bar.getX(), bar.getY() - 15.0f, bar.getWidth() * 0.5f, 12.0f },
                       q::displayFont (q::minimumTextHeight, q::plainStyle, 0.2f), juce::Justification::centredLeft);
    g.setColour (palette::track);
    g.fillRect (bar);
}

void LoudnessView::paint (juce::Graphics& g)
{
    still.paint (g, *this, &LoudnessView::paintStill, &LoudnessView::paintLive);
}

void LoudnessView::paintLive (tvn::quill::Backdrop::Frame& frame) const
{
    namespace q = tvn::quill;
    auto& g = frame.graphics;
    const float w = static_cast<float> (getWidth()) - 2.0f * inset;

    // The five figures.
    const auto valueFont = q::displayFont (13.0f, q::plainStyle, 0.02f);
    const std::array<juce::String, rows> values { {
        figureText (figures.momentary) + " LUFS",
        figureText (figures.shortTerm) + " LUFS",
        figureText (figures.integrated) + " LUFS",
        figureText (figures.range) + " LU",
        figureText (figures.truePeakDb) + " dBTP",
    } };
    float y = inset + titleHeight + 6.0f;
    for (int i = 0; i < rows; ++i, y += rowHeight)
    {
        const juce::Rectangle<float> area (inset + w * 0.5f, y, w * 0.5f, rowHeight);
        // A repaint often covers only a few rows, so text outside the clip is skipped.
        if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            continue;
        g.setColour (i == rows - 1 && over ? palette::accentLight : q::withAlphaByte (palette::text, 230));
        q::drawFittedLine (g, values[static_cast<size_t> (i)], area, valueFont, juce::Justification::centredRight);
    }

    // Short-term history, oldest on the left, with the integrated figure as a line.
    const auto box = historyBox();
    if (box.getHeight() > 4.0f && g.clipRegionIntersects (historyArea()))
    {
        const auto yOf = [&] (float lufs)
        {
            // Clamping keeps the curve and the integrated line inside the box for values beyond
            // its range.
            const float t = (std::clamp (lufs, floorLufs, topLufs) - floorLufs) / (topLufs - floorLufs);
            return box.getBottom() - t * box.getHeight();
        };

        // Once the ring is full, the oldest value sits where the next one will be written. With
        // three more writes than the ring holds, first is 3 and the walk starts at slot 3, ending
        // at slot 2, the newest.
        const int count = std::min (written, historyLength);
        if (count > 1)
        {
            juce::Path curve;
            const float step = box.getWidth() / static_cast<float> (historyLength - 1);
            const int first = written - count;
            for (int k = 0; k < count; ++k)
            {
                const float v = history[static_cast<size_t> ((first + k) % historyLength)];
                // Counted back from the right edge, so a partly filled history grows leftwards
                // from there and a full one spans the box exactly.
                const float x = box.getRight() - static_cast<float> (count - 1 - k) * step;
                if (k == 0)
                    curve.startNewSubPath (x, yOf (v));
                else
                    curve.lineTo (x, yOf (v));
            }
            g.setColour (palette::accent);
            g.strokePath (curve, juce::PathStrokeType (1.4f));
        }
        if (std::isfinite (figures.integrated))
        {
            g.setColour (q::withAlphaByte (palette::accentLight, 150));
            g.fillRect (juce::Rectangle<float> (box.getX(), yOf (figures.integrated) - 0.5f, box.getWidth(), 1.0f));
        }
        g.setColour (palette::textDim);
        q::drawFittedLine (g, "SHORT-TERM, 10 S", { box.getX() + 4.0f, box.getY() + 2.0f, box.getWidth() - 8.0f, 12.0f },
                           q::displayFont (q::minimumTextHeight, q::plainStyle, 0.2f), juce::Justification::centredLeft);
    }

    // True peak: the recent peak as a bar, the hold as a tick, the ceiling as a mark.
    if (! g.clipRegionIntersects (barArea()))
        return;
    const auto bar = barBox();
    const auto xOf = [&] (float db)
    {
        return bar.getX() + (std::clamp (db, barFloorDb, barTopDb) - barFloorDb) / (barTopDb - barFloorDb) * bar.getWidth();
    };
    // This text takes the right half of the line; the left half holds the "TRUE PEAK" label of the
    // still part.
    if (over)
    {
        g.setColour (palette::accentLight);
        q::drawFittedLine (g, "OVER " + juce::String (ceiling, 1) + " DBTP", { bar.getCentreX(), bar.getY() - 15.0f, bar.getWidth() * 0.5f, 12.0f },
                           q::displayFont (q::minimumTextHeight, q::plainStyle, 0.2f), juce::Justification::centredRight);
    }
    const float recent = visible (figures.recentTruePeakDb, barFloorDb);
    const float ceilingX = xOf (ceiling);
    g.setColour (palette::accentDeep);
    // The fill is split at the ceiling. With the bar starting at x = 10, the ceiling at 70 and the
    // peak at 80, this part is 60 wide and the brighter part after it 10.
    g.fillRect (juce::Rectangle<float> (bar.getX(), bar.getY(), std::min (xOf (recent), ceilingX) - bar.getX(), bar.getHeight()));
    if (xOf (recent) > ceilingX)
    {
        g.setColour (palette::accentLight);
        g.fillRect (juce::Rectangle<float> (ceilingX, bar.getY(), xOf (recent) - ceilingX, bar.getHeight()));
    }
    if (std::isfinite (hold) && hold > barFloorDb)
    {
        g.setColour (palette::text);
        g.fillRect (juce::Rectangle<float> (xOf (hold) - 1.0f, bar.getY() - 2.0f, 2.0f, bar.getHeight() + 4.0f));
    }
    // Drawn last, so the mark stays visible over the fill and the hold tick.
    g.setColour (over ? palette::accentLight : palette::textDim);
    g.fillRect (juce::Rectangle<float> (ceilingX - 0.75f, bar.getY() - 4.0f, 1.5f, bar.getHeight() + 8.0f));
}
} // namespace lirra::ui
