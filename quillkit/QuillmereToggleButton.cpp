/*
 * Shows one on/off parameter as a framed button and flips it on a click. The state runs in a
 * circle: a click sends the new value through the attachment, and the attachment's callback sets
 * the flag that paint reads. Changes from the host or from undo arrive by that same callback, so
 * the button follows them too.
 */
#include "quillkit/QuillmereToggleButton.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

namespace tvn::quill
{
QuillmereToggleButton::QuillmereToggleButton (juce::AudioProcessorValueTreeState& parameters,
                                              const juce::String& parameterId, const juce::String& givenLabel)
    : parameter (parameters.getParameter (parameterId))
{
    // The editor builds toggles only for its own parameters.
    jassert (parameter != nullptr);
    label = (givenLabel.isNotEmpty() || parameter == nullptr ? givenLabel : parameter->getName (32)).toUpperCase();
    setTitle (label);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Without a parameter the attachment stays null; the button is still drawn, as off, and
    // mouseUp ignores its clicks.
    if (parameter == nullptr)
        return;

    attachment = std::make_unique<juce::ParameterAttachment> (
        *parameter,
        [this] (float value)
        {
            // The parameter's value arrives as a float, so the halfway point splits it: 0 is off
            // and 1 is on.
            on = value >= 0.5f;
            repaint();
        },
        parameters.undoManager);
    // Runs the callback once with the present value; without it the button would keep its default
    // state until the parameter next changed.
    attachment->sendInitialUpdate();
}

QuillmereToggleButton::~QuillmereToggleButton()
{
    // The attachment goes first, so its callback cannot reach a button whose other members are
    // already being destroyed.
    attachment.reset();
}

void QuillmereToggleButton::setFontHeight (float newHeight)
{
    if (newHeight == fontHeight)
        return;
    fontHeight = newHeight;
    repaint();
}

void QuillmereToggleButton::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));

    g.setColour (on ? withAlphaByte (palette::accent, 51)
                    : withAlphaFactor (juce::Colours::black, hovered ? 0.15f : 0.25f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (on ? palette::accent : withAlphaByte (palette::outline, hovered ? 255 : 217));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    g.setColour (on ? palette::accentLight : palette::textDim);
    drawFittedLine (g, label, { 0.5f, 1.0f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f) },
                    displayFont (fontHeight, plainStyle, 0.22f), juce::Justification::centred);
}

void QuillmereToggleButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QuillmereToggleButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void QuillmereToggleButton::mouseUp (const juce::MouseEvent& e)
{
    if (attachment == nullptr || ! getLocalBounds().toFloat().contains (e.position))
        return;
    // The flag is left alone here and changes when the attachment calls back. A complete gesture
    // includes its own start and end, so the host sees the click as one finished edit.
    attachment->setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}
} // namespace tvn::quill
