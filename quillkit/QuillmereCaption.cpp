/*
 * Draws a centred caption that ignores the mouse and breaks into two lines when it is too wide and
 * the box is tall enough. The setters repaint only on a real change, and the line break is worked
 * out afresh at each paint, so a resize needs no extra bookkeeping.
 */
#include "quillkit/QuillmereCaption.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <cstdlib>

namespace tvn::quill
{
QuillmereCaption::QuillmereCaption (const juce::String& initialText, float height, float letterSpacing)
    : text (initialText), fontHeight (height), kerning (letterSpacing), colour (withAlphaByte (palette::text, 219))
{
    setInterceptsMouseClicks (false, false);
}

void QuillmereCaption::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void QuillmereCaption::setTextColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

void QuillmereCaption::paint (juce::Graphics& g)
{
    g.setColour (colour);
    const auto font = displayFont (fontHeight, plainStyle, kerning);
    const auto area = getLocalBounds().toFloat();
    // A text too wide for one line goes onto two, split at the space nearest its
    // middle, when the box has room for them; otherwise it is fitted to the width.
    const auto lineHeight = fontHeight + 2.0f;
    // With a font height of 12 each line takes 14, so the box must be at least 28 high.
    if (measureLine (text, font) > area.getWidth() && area.getHeight() >= 2.0f * lineHeight)
    {
        int split = -1;
        // Ties keep the earlier space. "Low Cut Filter" has 14 characters and spaces at 3 and 7,
        // so it splits at 7. Without a space the text falls through to the single fitted line.
        for (int at = text.indexOfChar (' '); at > 0; at = text.indexOfChar (at + 1, ' '))
            if (split < 0 || std::abs (at - text.length() / 2) < std::abs (split - text.length() / 2))
                split = at;
        if (split > 0)
        {
            // Centres the pair of lines: in a box 40 high with lines of 14 they cover 6 to 20 and
            // 20 to 34.
            const auto top = area.getCentreY() - lineHeight;
            drawFittedLine (g, text.substring (0, split).trim(), area.withY (top).withHeight (lineHeight), font,
                            juce::Justification::centred);
            drawFittedLine (g, text.substring (split).trim(), area.withY (top + lineHeight).withHeight (lineHeight), font,
                            juce::Justification::centred);
            return;
        }
    }
    drawFittedLine (g, text, area, font, juce::Justification::centred);
}
} // namespace tvn::quill
