/*
 * Text and small shapes drawn into a caller's graphics context with plain float geometry. The two
 * text functions return early on empty text or an empty area; one squeezes glyphs into a few lines
 * and reports where they ended, the other wraps and clips a block. The star is handed back as a
 * path for the caller to paint, while the chevron is stroked here, so its colour must be set
 * beforehand.
 */
#include "quillkit/PresetDrawing.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill::detail
{
DrawnText drawSqueezedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                            const juce::Font& font, juce::Justification justification, int maxLines,
                            float minimumScale)
{
    // The starting baseline centres a line vertically: with ascent 10, descent 4 and a centre at
    // 20 it is 23, so the text would span 13 to 27.
    DrawnText drawn { area.getX(), area.getCentreY() + (font.getAscent() - font.getDescent()) / 2.0f };
    if (text.isEmpty() || area.isEmpty())
        return drawn;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification,
                          maxLines, minimumScale);
    glyphs.draw (g);

    if (const int count = glyphs.getNumGlyphs(); count > 0)
    {
        // The right edge covers all lines together, while the baseline is the last glyph's; in
        // wrapped text the two can come from different lines.
        drawn.right = glyphs.getBoundingBox (0, count, true).getRight();
        drawn.baseline = glyphs.getGlyph (count - 1).getBaselineY();
    }
    return drawn;
}

void drawTextBlock (juce::Graphics& g, const juce::AttributedString& text, juce::Rectangle<float> area)
{
    if (text.getText().isEmpty() || area.isEmpty())
        return;
    juce::TextLayout layout;
    layout.createLayout (text, area.getWidth());
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    // Growing the area to the layout's height keeps a too tall text starting at the top whatever
    // its justification; the clip cuts the overflow.
    layout.draw (g, area.withHeight (std::max (area.getHeight(), layout.getHeight())));
}

juce::Path starPath (juce::Point<float> centre, float diameter)
{
    juce::Path star;
    const auto outer = diameter / 2.0f;
    // The inner radius of a regular five-pointed star: straight edges through the points.
    const auto inner = outer * 0.381966f;
    star.addStar (centre, 5, inner, outer);
    return star;
}

void drawChevron (juce::Graphics& g, juce::Point<float> centre, ChevronDirection direction, float size)
{
    const auto half = size / 2.0f;
    // A quarter of the size each way: at 7 the chevron is 7 long and 3.5 deep.
    const auto depth = size / 4.0f;
    juce::Path chevron;
    switch (direction)
    {
        case ChevronDirection::left:
            chevron.startNewSubPath (centre.x + depth, centre.y - half);
            chevron.lineTo (centre.x - depth, centre.y);
            chevron.lineTo (centre.x + depth, centre.y + half);
            break;
        case ChevronDirection::right:
            chevron.startNewSubPath (centre.x - depth, centre.y - half);
            chevron.lineTo (centre.x + depth, centre.y);
            chevron.lineTo (centre.x - depth, centre.y + half);
            break;
        case ChevronDirection::down:
            chevron.startNewSubPath (centre.x - half, centre.y - depth);
            chevron.lineTo (centre.x, centre.y + depth);
            chevron.lineTo (centre.x + half, centre.y - depth);
            break;
    }
    g.strokePath (chevron, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace tvn::quill::detail
