/*
 * Paints the header from stored texts, divider positions and a title width. Each setter ignores an
 * equal value and otherwise stores it and asks for a repaint. The geometry functions are the
 * single source of positions for paint, so a part is moved by changing its function, not the
 * drawing code.
 */
#include "quillkit/QuillmereHeader.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace tvn::quill
{
namespace
{
// Shared by paint and brandRule, so the rule's start follows the text that is really drawn.
const juce::String brandName = "QUILLMERE";
}

QuillmereHeader::QuillmereHeader()
{
    setInterceptsMouseClicks (false, false);
}

void QuillmereHeader::setTitleText (const juce::String& newTitle)
{
    if (newTitle == title)
        return;
    title = newTitle;
    repaint();
}

void QuillmereHeader::setSubtitle (const juce::String& newSubtitle)
{
    if (newSubtitle == subtitle)
        return;
    subtitle = newSubtitle;
    repaint();
}

void QuillmereHeader::setDividers (std::vector<float> newDividers)
{
    if (newDividers == dividers)
        return;
    dividers = std::move (newDividers);
    repaint();
}

void QuillmereHeader::setTitleWidth (float newWidth)
{
    if (newWidth == titleWidth)
        return;
    titleWidth = newWidth;
    repaint();
}

juce::Font QuillmereHeader::brandFont() { return displayFont (10.5f, plainStyle, 0.5f); }
juce::Rectangle<float> QuillmereHeader::brandArea() { return { 34.0f, 10.0f, 200.0f, 16.0f }; }

juce::Rectangle<float> QuillmereHeader::brandRule()
{
    // Starts 14 units after the measured name: a name 96 wide puts the rule at 144 to 182. Its
    // middle, 18, is also the middle of brandArea.
    return { 34.0f + measureLine (brandName, brandFont()) + 14.0f, 17.5f, 38.0f, 1.0f };
}

// Title and subtitle share titleWidth as their limit, so setTitleWidth changes the room for both.
juce::Rectangle<float> QuillmereHeader::titleArea() const { return { 33.0f, 29.0f, titleWidth, 34.0f }; }
juce::Rectangle<float> QuillmereHeader::subtitleArea() const { return { 34.0f, 61.0f, titleWidth, 13.0f }; }
juce::Rectangle<float> QuillmereHeader::dividerAt (float x) { return { x, 40.0f, 1.0f, 23.0f }; }

void QuillmereHeader::paint (juce::Graphics& g)
{
    g.setColour (withAlphaByte (palette::text, 209));
    drawFittedLine (g, brandName, brandArea(), brandFont(), juce::Justification::centredLeft);

    g.setColour (palette::outline);
    g.fillRect (brandRule());

    g.setColour (withAlphaByte (palette::text, 235));
    // Upper case is applied only while drawing; getTitleText still returns the text as it was set.
    drawFittedLine (g, title.toUpperCase(), titleArea(), displayFont (33.0f, boldStyle, 0.04f),
                    juce::Justification::centredLeft);

    g.setColour (withAlphaByte (palette::textDim, 230));
    drawFittedLine (g, subtitle.toUpperCase(), subtitleArea(), displayFont (9.0f, plainStyle, 0.27f),
                    juce::Justification::centredLeft);

    g.setColour (withAlphaByte (palette::outline, 178));
    for (const auto x : dividers)
        g.fillRect (dividerAt (x));
}
} // namespace tvn::quill
