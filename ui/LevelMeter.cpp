/*
 * Turns linear channel levels into falling bars, held peak markers and a latched clip mark. Each
 * setLevel() call advances one channel by one step and then repaints just the areas whose picture
 * changed, by comparing the channel with a copy from before the step. geometry() supplies the
 * positions for both painting and repainting, so the two must keep using it together. Because time
 * is counted in calls, the caller's update rate sets how fast bars and peaks fall.
 */
#include "ui/LevelMeter.h"

#include "ui/PlotScale.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

float LevelMeter::Geometry::yOfLevel (float db) const noexcept
{
    // A meter lower than its readout rows gets a span of 0, which puts every level at top instead
    // of turning the scale upside down.
    const auto span = std::max (0.0f, height - top);
    return top + span - span * clampedFraction (db, floorDb, -floorDb);
}

float LevelMeter::levelDb (float linear) noexcept
{
    // The negated comparison also catches NaN, which compares false with everything. Without it a
    // NaN would stay in the ballistics.
    if (! (linear > 0.0f) || ! std::isfinite (linear))
        return floorDb;
    // 0.5 gives about -6.02 dB; 0.0001 would give -80 and is held at -60.
    return std::max (20.0f * std::log10 (linear), floorDb);
}

void LevelMeter::setLevel (int channel, float linear)
{
    if (channel < 0 || channel >= channelCount)
        return;

    auto& c = channels[static_cast<size_t> (channel)];
    const auto before = c;
    const bool wasClipped = clipped;
    const auto a = levelDb (linear);
    // This latches: later quiet levels leave the mark lit until clearClip().
    if (linear >= clipLevel && std::isfinite (linear))
        clipped = true;
    // Rises at once and falls by at most 1.2 dB a call: from -10, a level of -40 shows -11.2, and
    // a level of -5 shows -5.
    c.displayed = std::max (c.displayed - fallPerUpdateDb, a);
    if (a >= c.peak)
    {
        c.peak = a;
        c.hold = holdUpdates;
    }
    else if (--c.hold <= 0)
    {
        // After a new peak, 44 lower updates leave the marker still and the 45th starts its fall
        // of 1 dB per call. Resetting to 0 keeps the counter from running ever further negative.
        c.hold = 0;
        c.peak = std::max (c.peak - peakFallPerUpdateDb, floorDb);
    }
    repaintChanges (channel, before, wasClipped);
}

void LevelMeter::repaintChanges (int channel, const Channel& before, bool wasClipped)
{
    // Only the rows where the bar's top and the peak marker were and are now, with
    // room for the rounded corners and anti-aliased edges: the bar's colour follows
    // the height in the meter, not the level.
    const auto geo = geometry();
    const auto& c = channels[static_cast<size_t> (channel)];
    const auto x = geo.barX (channel) - 1.0f, width = geo.barWidth() + 2.0f;
    const auto rows = [&] (float y1, float y2, float above, float below)
    {
        return juce::Rectangle<float> (x, std::min (y1, y2) - above, width, std::abs (y1 - y2) + above + below)
            .getSmallestIntegerContainer()
            .getIntersection (getLocalBounds());
    };
    if (c.displayed != before.displayed)
        requestRepaint (rows (geo.yOfLevel (before.displayed), geo.yOfLevel (c.displayed), 3.0f, 3.0f));
    if (c.peak != before.peak || (c.peak > -0.5f) != (before.peak > -0.5f))
    {
        // The marker is 1.5 high and hangs down from its level, hence the larger margin below. Its
        // old and new places are repainted separately, as nothing between them changes.
        requestRepaint (rows (geo.yOfLevel (before.peak), geo.yOfLevel (before.peak), 1.0f, 2.5f));
        requestRepaint (rows (geo.yOfLevel (c.peak), geo.yOfLevel (c.peak), 1.0f, 2.5f));
    }
    if (readout && geo.top > 0.0f)
    {
        const auto text = peakText (largestHeldPeak());
        // Compares the text and not the level, so a change too small to alter the shown decimal
        // costs no repaint.
        if (text != shownPeak || clipped != wasClipped)
        {
            shownPeak = text;
            requestRepaint (juce::Rectangle<float> (0.0f, 0.0f, geo.width, geo.top).getSmallestIntegerContainer());
        }
    }
}

juce::String LevelMeter::peakText (float peakDb)
{
    const auto shown = displayableOneDecimal (peakDb);
    if (! std::isfinite (peakDb) || shown <= floorDb + 0.1f)
        return "-INF";
    return (shown > 0.0f ? "+" : "") + juce::String (shown, 1);
}

void LevelMeter::setReadoutShown (bool shown)
{
    if (shown == readout)
        return;
    readout = shown;
    // Without the readout there is no clip mark to clear, so clicks pass through to what lies
    // behind.
    setInterceptsMouseClicks (readout, false);
    requestRepaint();
}

void LevelMeter::clearClip()
{
    if (! clipped)
        return;
    clipped = false;
    requestRepaint();
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    clearClip();
}

float LevelMeter::largestDisplayedLevel() const noexcept
{
    return std::max (channels[0].displayed, channels[1].displayed);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = geo.width, h = geo.height;
    if (w <= 0.0f || h <= 0.0f)
        return;

    if (readout)
    {
        const auto font = tvn::quill::displayFont (tvn::quill::minimumTextHeight, tvn::quill::plainStyle, 0.05f);
        const auto clipBox = geo.clipRow().reduced (0.5f);
        if (clipped)
        {
            g.setColour (tvn::quill::darkened (palette::accentDeep, 0.75f));
            g.fillRoundedRectangle (clipBox, 2.0f);
            g.setColour (palette::accentLight);
            g.drawRoundedRectangle (clipBox, 2.0f, 1.0f);
            g.setColour (palette::text);
        }
        else
        {
            g.setColour (withAlphaByte (palette::outline, 178));
            g.drawRoundedRectangle (clipBox, 2.0f, 1.0f);
            g.setColour (tvn::quill::withAlphaFactor (palette::textDim, tvn::quill::legibleAlpha (0.5f)));
        }
        tvn::quill::drawFittedLine (g, "CLIP", clipBox, font, juce::Justification::centred);
        g.setColour (palette::text);
        tvn::quill::drawFittedLine (g, peakText (largestHeldPeak()), geo.peakRow(), font, juce::Justification::centred);
    }

    const auto bw = geo.barWidth();
    const auto top = geo.top;
    // Anchored to the meter's height and not to the bar's top. Tying it to the level would
    // recolour the whole bar on each change, and repaintChanges() would then leave stale rows.
    const juce::ColourGradient barFill (palette::accentDeep, 0.0f, h, palette::accentLight, 0.0f, top, false);
    for (int i = 0; i < channelCount; ++i)
    {
        const auto x = geo.barX (i);
        const auto& c = channels[static_cast<size_t> (i)];

        g.setColour (withAlphaByte (juce::Colours::black, 89));
        g.fillRoundedRectangle (x, top, bw, h - top, 2.0f);

        const auto barTop = geo.yOfLevel (c.displayed);
        g.setGradientFill (barFill);
        g.fillRoundedRectangle (x, barTop, bw, std::max (0.0f, h - barTop), 2.0f);

        g.setColour (c.peak > -0.5f ? juce::Colours::white : withAlphaByte (palette::text, 204));
        g.fillRect (juce::Rectangle<float> (x, geo.yOfLevel (c.peak), bw, 1.5f));
    }

    g.setColour (palette::divider);
    for (float mark : { -6.0f, -12.0f, -24.0f, -48.0f })
        g.fillRect (juce::Rectangle<float> (0.0f, geo.yOfLevel (mark), w, 0.6f));
}
} // namespace lirra::ui
