/*
 * Draws a text button from its enabled, active, bare and hovered flags and reports a click when
 * the mouse is released inside it. The setters return early when nothing changes, so owners can
 * call them on every refresh without causing repaints. The button does not change its own active
 * flag on a click; that is left to the owner.
 */
#include "quillkit/QuillmereTextButton.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>

namespace tvn::quill
{
QuillmereTextButton::QuillmereTextButton (const juce::String& initialText, float height)
    : text (initialText), fontHeight (height)
{
    setTitle (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Two settings are needed: the first keeps the button from holding the focus, the second stops
    // a click on it from moving the focus at all.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void QuillmereTextButton::setText (const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    setTitle (text);
    repaint();
}

void QuillmereTextButton::setActive (bool shouldBeActive)
{
    if (shouldBeActive == active)
        return;
    active = shouldBeActive;
    repaint();
}

void QuillmereTextButton::setBare (bool shouldBeBare)
{
    if (shouldBeBare == bare)
        return;
    bare = shouldBeBare;
    repaint();
}

void QuillmereTextButton::setFontHeight (float newHeight)
{
    if (newHeight == fontHeight)
        return;
    fontHeight = newHeight;
    repaint();
}

void QuillmereTextButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The half-pixel inset puts the 1 px outline on whole pixels: a button of 80 by 20 gets a
    // frame of 79 by 19. The sizes are held at 0 for a button without bounds.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
    const bool enabled = isEnabled();

    if (! bare)
    {
        g.setColour (active ? withAlphaByte (palette::accent, 51)
                            : withAlphaFactor (juce::Colours::black, hovered ? 0.15f : 0.25f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (active ? palette::accent
                            : withAlphaByte (palette::outline, ! enabled ? 102 : (hovered ? 255 : 217)));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
    }

    // The order sets the priority: disabled hides the active colour, and active hides the hover
    // colour.
    if (! enabled)
        g.setColour (palette::muted);  // unavailable: quieter than any enabled text, still 4:1
    else if (active)
        g.setColour (palette::accentLight);
    else if (hovered)
        g.setColour (palette::text);
    else
        g.setColour (palette::textDim);

    drawFittedLine (g, text, { 3.5f, 1.0f, std::max (0.0f, w - 7.0f), std::max (0.0f, h - 1.0f) },
                    displayFont (fontHeight, plainStyle, 0.22f), juce::Justification::centred);
}

void QuillmereTextButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QuillmereTextButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void QuillmereTextButton::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, wherever the pointer is by then,
    // so dragging off the button before letting go cancels the click.
    if (! getLocalBounds().toFloat().contains (e.position))
        return;
    if (isEnabled() && onClick != nullptr)
        onClick();
}
} // namespace tvn::quill
