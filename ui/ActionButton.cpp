/*
 * Draws a framed text button and reports clicks through onClick. Setters and mouse events only
 * store state and request a repaint; paint works out the colours from the enabled, lit and hovered
 * states each time. A click does not change the lit state, which is left to the owner through
 * setLit.
 */
#include "ui/ActionButton.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaFactor;

ActionButton::ActionButton (const juce::String& text) : buttonText (text)
{
    setTitle (text);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void ActionButton::setText (const juce::String& newText)
{
    // Setting the same text again costs no repaint, so an owner may call this on each refresh.
    if (newText == buttonText)
        return;
    buttonText = newText;
    setTitle (newText);
    requestRepaint();
}

void ActionButton::setLit (bool shouldBeLit)
{
    if (shouldBeLit == lit)
        return;
    lit = shouldBeLit;
    requestRepaint();
}

void ActionButton::setFontHeight (float height)
{
    if (height == textHeight)
        return;
    textHeight = height;
    requestRepaint();
}

void ActionButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto enabled = isEnabled();
    const auto shownLit = lit && enabled;
    // Inset by half a pixel so that the one-pixel outline, centred on this edge, fills whole
    // pixels and is not cut off.
    const juce::Rectangle<float> r (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    // Hovering strengthens the accent fill of a lit button but weakens the black fill of an unlit
    // one.
    g.setColour (shownLit ? withAlphaFactor (palette::accent, hovered ? 0.32f : 0.22f)
                          : withAlphaFactor (juce::Colours::black, hovered ? 0.12f : 0.25f));
    g.fillRoundedRectangle (r, 4.0f);

    // Disabled wins over both other states: a lit button that is disabled gets the divider outline
    // and muted text.
    const auto active = enabled && (shownLit || hovered);
    g.setColour (! enabled ? palette::divider : active ? palette::accent : palette::outline);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setColour (! enabled ? palette::muted : active ? palette::accentLight : palette::textDim);
    tvn::quill::drawFittedLine (g, buttonText.toUpperCase(), { 0.5f, 1.0f, w - 1.0f, h - 1.0f },
                                tvn::quill::displayFont (textHeight, tvn::quill::plainStyle, 0.22f),
                                juce::Justification::centred);
}

void ActionButton::mouseUp (const juce::MouseEvent& e)
{
    // A press released outside the button cancels the click.
    if (isEnabled() && getLocalBounds().toFloat().contains (e.position) && onClick != nullptr)
        onClick();
}

void ActionButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    requestRepaint();
}

void ActionButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    requestRepaint();
}

void ActionButton::enablementChanged()
{
    // The colours depend on isEnabled, so a change must redraw even though no field here has
    // changed.
    requestRepaint();
}
} // namespace lirra::ui
