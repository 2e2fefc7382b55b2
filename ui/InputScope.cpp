/*
 * Draws the peak and RMS histories as a scrolling plot in two layers. paint hands both to the
 * Backdrop: paintStill draws the frame, texts and grid, and paintLive the levels over them. Both
 * take their positions from Geometry, so grid and levels share one scale. Entries are read by age,
 * so each push moves the picture one step to the left.
 */
#include "ui/InputScope.h"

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

// Margins are 16 px on each side and 24 px above and below the plot.
float InputScope::Geometry::plotWidth() const noexcept { return std::max (0.0f, width - 32.0f); }
float InputScope::Geometry::plotHeight() const noexcept { return std::max (0.0f, height - 48.0f); }

float InputScope::Geometry::yOfLevel (float db) const noexcept
{
    // The last argument is the span above -60, not the upper end of the range, so 0 dB reaches the
    // full height.
    return bottom() - plotHeight() * clampedFraction (db, -60.0f, 60.0f);
}

float InputScope::Geometry::xOfEntry (int i) const noexcept
{
    // Dividing by one less than the length puts the newest entry exactly on the right edge: at a
    // width of 430 the plot is 398 px and the 200 entries lie 2 px apart.
    return 16.0f + static_cast<float> (i) * plotWidth() / static_cast<float> (historyLength - 1);
}

InputScope::InputScope() = default;

void InputScope::paintStill (juce::Graphics& g) const
{
    const auto geo = geometry();
    const auto pw = geo.plotWidth();

    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);
    tvn::quill::drawViewTitle (g, "Input level", { 16.0f, 6.0f, pw, 13.0f }, juce::Justification::centredLeft, 0.7f);
    tvn::quill::drawViewLegend (g, "line = peak, fill = RMS (after input gain, polarity and high-pass)",
                                { 16.0f, geo.bottom() + 2.0f, pw, 22.0f }, juce::Justification::centredLeft, 0.7f);

    const auto labelFont = tvn::quill::displayFont (9.0f, tvn::quill::plainStyle, 0.25f);
    for (int v : { -48, -36, -24, -18, -12, -6 })
    {
        const auto y = geo.yOfLevel (static_cast<float> (v));
        g.setColour (withAlphaByte (palette::divider, 153));
        g.fillRect (juce::Rectangle<float> (16.0f, y, pw, 0.6f));
        g.setColour (tvn::quill::withAlphaFactor (palette::textDim, tvn::quill::legibleAlpha (0.45f)));
        // The 11 px box starts 12 px above the grid line, so the number sits just over its line.
        tvn::quill::drawFittedLine (g, juce::String (v), { 18.0f, y - 12.0f, 30.0f, 11.0f }, labelFont,
                                    juce::Justification::centredLeft);
    }
}

void InputScope::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.width <= 0.0f || geo.height <= 0.0f)
        return;

    still.paint (g, *this, &InputScope::paintStill, &InputScope::paintLive);
}

void InputScope::paintLive (tvn::quill::Backdrop::Frame& frame) const
{
    auto& g = frame.graphics;
    const auto geo = geometry();
    const auto pw = geo.plotWidth();
    const auto b = geo.bottom();

    juce::Path area;
    // A path point takes three values, a marker and x and y. The two baseline points, the entries
    // and the closing marker fit in this space, so the path need not grow while it is built.
    area.preallocateSpace (3 * (historyLength + 3));
    // Starting and ending on the bottom edge makes the closed shape fill down from the levels to
    // the baseline.
    area.startNewSubPath (geo.xOfEntry (0), b);
    for (int i = 0; i < historyLength; ++i)
        area.lineTo (geo.xOfEntry (i), geo.yOfLevel (rmsLevels[i]));
    area.lineTo (16.0f + pw, b);
    area.closeSubPath();
    g.setColour (withAlphaByte (palette::accent, 41));
    g.fillPath (area);

    juce::Path line;
    line.preallocateSpace (3 * (historyLength + 1));
    line.startNewSubPath (geo.xOfEntry (0), geo.yOfLevel (peaks[0]));
    for (int i = 1; i < historyLength; ++i)
        line.lineTo (geo.xOfEntry (i), geo.yOfLevel (peaks[i]));
    // Stroked after the fill so that the peak line stays visible over it.
    tvn::quill::strokeGlowGraph (frame, line, palette::accent, 1.3f, 0.6f);

    g.setColour (withAlphaByte (palette::accentLight, 178));
    // The 0 dBFS line, at the y that yOfLevel gives for 0; drawn last, it lies over the levels.
    g.fillRect (juce::Rectangle<float> (16.0f, 24.0f, pw, 1.0f));
}
} // namespace lirra::ui
