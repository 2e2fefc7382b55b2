/*
 * Measures and draws single lines of text, and builds the editor's frames, titles, legends, chips
 * and glowing curves on top of that. Titles and legends end in drawFittedLine, which relies on
 * measureLine both for shrinking and for alignment. Nothing is kept between calls; each helper
 * sets the colours it needs on the graphics context, except drawFittedLine, which draws in the
 * colour its caller has set.
 */
#include "quillkit/Drawing.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill
{
float measureLine (const juce::String& text, const juce::Font& font)
{
    if (text.isEmpty())
        return 0.0f;
    // Extra kerning is a fraction of the font height and follows each glyph, the last included: at
    // height 12 and 0.06 the 0.72 trailing it would push centred text off the middle.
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
        // Alignment below needs the width at the new height.
        w = measureLine (text, f);
    }

    auto x = area.getX();
    if (justification.testFlags (juce::Justification::horizontallyCentred))
        x = area.getX() + area.getWidth() / 2.0f - w / 2.0f;
    else if (justification.testFlags (juce::Justification::right))
        x = area.getX() + area.getWidth() - w;

    // Centres the span from ascent to descent: with a middle at 20, ascent 9 and descent 3 the
    // baseline is 23 and the text covers 14 to 26.
    const auto baseline = area.getY() + area.getHeight() / 2.0f + (f.getAscent() - f.getDescent()) / 2.0f;

    g.setFont (f);
    // Left justification here because x already includes the requested one; the call takes whole
    // pixels, hence the rounding.
    g.drawSingleLineText (text, static_cast<int> (std::lround (x)), static_cast<int> (std::lround (baseline)),
                          juce::Justification::left);
}

float legibleAlpha (float opacity) noexcept
{
    // Runs from 0.85 at an opacity of 0.5 or less up to 1 at full opacity.
    return 0.7f + 0.3f * std::clamp (opacity, 0.5f, 1.0f);
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<float> area, float opacity)
{
    // The faint dark fill over the opaque base, in one fill.
    g.setColour (palette::background.overlaidWith (withAlphaFactor (juce::Colours::black, 0.22f * opacity))
                     .withAlpha (alphaByte (opacity)));
    g.fillRoundedRectangle (area, 6.0f);

    // The half-pixel inset puts the one-pixel outline on pixel centres, inside the filled area;
    // the limits keep a tiny area from giving a negative size.
    const juce::Rectangle<float> edge (area.getX() + 0.5f, area.getY() + 0.5f,
                                       std::max (0.0f, area.getWidth() - 1.0f),
                                       std::max (0.0f, area.getHeight() - 1.0f));
    g.setColour (withAlphaFactor (palette::divider, opacity));
    g.drawRoundedRectangle (edge, 6.0f, 1.0f);
}

void drawViewTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    juce::Justification justification, float opacity)
{
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (opacity)));
    drawFittedLine (g, text.toUpperCase(), area, displayFont (minimumTextHeight, plainStyle, 0.25f), justification);
}

void drawViewLegend (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, float opacity)
{
    static constexpr float lineHeight = 11.0f;
    const auto font = displayFont (minimumTextHeight, plainStyle, 0.25f);
    // An area 25 high holds two lines; one lower than a single line still gets one.
    const auto maxLines = std::max (1, static_cast<int> (area.getHeight() / lineHeight));
    juce::StringArray parts;
    parts.addTokens (text.toUpperCase(), ",", {});
    // The parts lose their surrounding spaces because the joins below put ", " back themselves.
    parts.trim();

    // Greedy: each line takes parts while they fit the width.
    juce::StringArray lines;
    for (const auto& part : parts)
    {
        // Once there are more lines than the area holds, joining stops, since the surplus is
        // merged below anyway.
        if (! lines.isEmpty() && lines.size() <= maxLines)
        {
            const auto joined = lines[lines.size() - 1] + ", " + part;
            if (measureLine (joined, font) <= area.getWidth())
            {
                lines.set (lines.size() - 1, joined);
                continue;
            }
        }
        lines.add (part);
    }
    // Folds surplus lines into the last allowed one: with two lines allowed, A, B, C, D becomes
    // "A" and "B, C, D", which drawFittedLine then shrinks if it is too wide.
    while (lines.size() > maxLines)
    {
        lines.set (maxLines - 1, lines[maxLines - 1] + ", " + lines[maxLines]);
        lines.remove (maxLines);
    }
    for (int i = 0; i < lines.size(); ++i)
    {
        g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (opacity)));
        // Restores the comma at each break, so the legend still reads as one list.
        drawFittedLine (g, lines[i] + (i < lines.size() - 1 ? "," : ""),
                        { area.getX(), area.getY() + lineHeight * static_cast<float> (i), area.getWidth(), lineHeight },
                        font, justification);
    }
}

void fillLabelChip (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (withAlphaByte (palette::background, 230));
    g.fillRoundedRectangle (area, 3.0f);
}

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float opacity)
{
    const auto stroke = [&] (float w)
    {
        g.strokePath (path, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Widest and faintest goes first, so the curve ends up on top; a width of 2 gives strokes of
    // 14, 6 and 2. The opacity scales the glows only, while the curve keeps its colour's own
    // alpha.
    g.setColour (alphaScaled (colour, 0.07f * opacity));
    stroke (7.0f * width);
    g.setColour (alphaScaled (colour, 0.16f * opacity));
    stroke (3.0f * width);
    g.setColour (colour);
    stroke (width);
}
} // namespace tvn::quill
