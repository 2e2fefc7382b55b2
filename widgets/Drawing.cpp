/*
 * Measures and draws single lines of text and the shared panel frame, title and glowing curve.
 * Titles and other fitted text go through drawFittedLine, which relies on measureLine both to
 * shrink the font and to place the line. The helpers leave their last colour and font set in the
 * graphics context, so callers set their own before drawing on.
 */
#include "widgets/Drawing.h"

#include "widgets/DisplayFont.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill
{
float measureLine (const juce::String& text, const juce::Font& font)
{
    if (text.isEmpty())
        return 0.0f;
    // Kerning is a fraction of the height: at height 10 and factor 0.3, the 3 units after the last
    // glyph are taken off, which keeps centred and right-aligned text from sitting too far left.
    return font.getStringWidthFloat (text) - font.getExtraKerningFactor() * font.getHeight();
}

void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     const juce::Font& font, juce::Justification justification)
{
    if (text.isEmpty())
        return;

    auto f = font;
    auto w = measureLine (text, f);
    if (w > area.getWidth() && w > 0.0f)
    {
        const auto height = std::clamp (area.getWidth() * f.getHeight() / w, 0.1f, 10000.0f);
        if (height != f.getHeight())
            f = f.withHeight (height);
        // Measured again because the alignment below needs the width of the shrunken line.
        w = measureLine (text, f);
    }

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() / 2.0f - w / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getX() + area.getWidth() - w;

    // Text is placed by its baseline: with ascent 8 and descent 2 in an area 20 high, it lies 13
    // below the top.
    const auto baseline = area.getY() + area.getHeight() / 2.0f + (f.getAscent() - f.getDescent()) / 2.0f;

    g.setFont (f);
    g.drawSingleLineText (text, static_cast<int> (std::lround (x)), static_cast<int> (std::lround (baseline)),
                          juce::Justification::left);
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    g.setColour (withAlphaFactor (juce::Colours::black, 0.22f * opacity));
    g.fillRoundedRectangle (area, 6.0f);

    // Inset by half a unit so the one-unit stroke stays inside the area.
    const juce::Rectangle<float> edge (area.getX() + 0.5f, area.getY() + 0.5f,
                                       std::max (0.0f, area.getWidth() - 1.0f),
                                       std::max (0.0f, area.getHeight() - 1.0f));
    g.setColour (withAlphaFactor (palette::divider, opacity));
    g.drawRoundedRectangle (edge, 6.0f, 1.0f);
}

void drawViewTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float opacity)
{
    g.setColour (withAlphaFactor (palette::textDim, opacity));
    drawFittedLine (g, text.toUpperCase(), area, displayFont (9.0f, plainStyle, 0.25f), justification);
}

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float opacity)
{
    const auto stroke = [&] (float w)
    {
        g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Widest and faintest first, so each narrower stroke lies on top. Opacity scales the two glows
    // only; the core line keeps the colour's own alpha.
    g.setColour (alphaScaled (colour, 0.07f * opacity));
    stroke (7.0f * width);
    g.setColour (alphaScaled (colour, 0.16f * opacity));
    stroke (3.0f * width);
    g.setColour (colour);
    stroke (width);
}
} // namespace tvn::quill
