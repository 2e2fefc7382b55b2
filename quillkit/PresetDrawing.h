#pragma once

#include <juce_graphics/juce_graphics.h>

// Drawing shared by the preset bar and the preset browser.
namespace tvn::quill::detail
{
// Where a line of text ended up: the right edge of its last glyph and its baseline.
struct DrawnText
{
    float right = 0.0f;
    float baseline = 0.0f;
};

// Draws the text in the area on at most `maxLines` lines, squeezing it horizontally
// down to `minimumScale` before it is cut with an ellipsis. An empty text draws
// nothing and ends at the area's left edge.
DrawnText drawSqueezedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                            const juce::Font& font, juce::Justification justification, int maxLines,
                            float minimumScale);

// Lays the text out word-wrapped to the area's width from its top-left corner and
// draws what fits in the area's height.
void drawTextBlock (juce::Graphics& g, const juce::AttributedString& text, juce::Rectangle<float> area);

// A five-pointed star of the given outer diameter, centred on the point.
juce::Path starPath (juce::Point<float> centre, float diameter);

// An open chevron around the point pointing left, right or down, stroked in the
// current colour.
enum class ChevronDirection
{
    left,
    right,
    down
};
void drawChevron (juce::Graphics& g, juce::Point<float> centre, ChevronDirection direction, float size = 7.0f);
} // namespace tvn::quill::detail
