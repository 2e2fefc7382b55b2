/*
 * Draws a hairline with the version right-aligned beneath it and two pieces of brand text on the
 * left. Changing the version triggers a repaint, and paint works out every position afresh from
 * the current size.
 */
#include "quillkit/QuillmereFooter.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cmath>

namespace tvn::quill
{
QuillmereFooter::QuillmereFooter()
{
    setInterceptsMouseClicks (false, false);
}

void QuillmereFooter::setVersionText (const juce::String& newVersion)
{
    if (newVersion == version)
        return;
    version = newVersion;
    repaint();
}

void QuillmereFooter::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    // The text band starts 4 units down; a footer lower than that gets an empty band, not a
    // negative one.
    const auto th = std::max (0.0f, static_cast<float> (getHeight()) - 4.0f);

    g.setColour (palette::divider);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w, 1.0f));

    const auto quiet = withAlphaFactor (palette::textDim, legibleAlpha (0.7f));
    g.setColour (quiet);
    drawFittedLine (g, "v" + version, { 0.0f, 4.0f, w, th }, displayFont (10.0f, plainStyle, 0.2f),
                    juce::Justification::centredRight);

    const auto brandFont = displayFont (9.0f, plainStyle, 0.5f);
    // Centres the glyphs on the band: at height 22 the middle is 13, so an ascent of 7 and a
    // descent of 2 put the baseline at 15.5, rounded to 16.
    const auto baseline = static_cast<int> (std::lround (4.0f + th / 2.0f
                                                         + (brandFont.getAscent() - brandFont.getDescent()) / 2.0f));
    g.setFont (brandFont);
    g.drawSingleLineText ("QUILLMERE", 0, baseline);

    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.6f)));
    g.setFont (displayFont (9.5f, italicStyle, 0.04f));
    g.drawSingleLineText ("by Torvane", static_cast<int> (std::lround (measureLine ("QUILLMERE", brandFont) + 7.0f)),
                          baseline);
}
} // namespace tvn::quill
