/*
 * Draws one line of text in the display font, centred in the component's bounds, with font height
 * and letter spacing fixed at construction.
 */
#include "widgets/QuillmereCaption.h"

#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/Palette.h"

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
    // An equal colour returns early, so a caller may pass the same one repeatedly without causing
    // a repaint.
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

void QuillmereCaption::paint (juce::Graphics& g)
{
    g.setColour (colour);
    drawFittedLine (g, text, getLocalBounds().toFloat(), displayFont (fontHeight, plainStyle, kerning),
                    juce::Justification::centred);
}
} // namespace tvn::quill
