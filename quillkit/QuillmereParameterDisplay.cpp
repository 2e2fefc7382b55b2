/*
 * Paints the value box itself instead of leaving it to the look and feel: the background and
 * outline first, then the text in one of two layouts. Normally that is the label's own text,
 * centred; when KnobMarks has a running value for this component, both values share the line.
 * While the text field is open only the box is painted. The colours are set on the component by
 * the constructor and read back through findColour.
 */
#include "quillkit/QuillmereParameterDisplay.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/KnobMarks.h"
#include "quillkit/Palette.h"

namespace tvn::quill
{
QuillmereParameterDisplay::QuillmereParameterDisplay()
{
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (0.8f);
    setKeyboardType (juce::TextInputTarget::decimalKeyboard);
    setColour (textColourId, palette::text);
    setColour (backgroundColourId, withAlphaByte (palette::background, 102));
    setColour (outlineColourId, withAlphaByte (palette::outline, 191));
    setColour (textWhenEditingColourId, palette::text);
    setColour (outlineWhenEditingColourId, palette::accent);
}

void QuillmereParameterDisplay::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The half-pixel inset centres the 1 px outline on a row of pixels instead of spreading it
    // over two, and the clamps keep a tiny box from getting a negative size.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));

    g.setColour (findColour (backgroundColourId));
    g.fillRect (r);

    const bool editing = isBeingEdited();
    g.setColour (findColour (editing ? outlineWhenEditingColourId : outlineColourId));
    juce::Path frame;
    frame.addRectangle (r);
    g.strokePath (frame, juce::PathStrokeType (1.0f));

    // The open text field is a child that shows the text itself; painting it here too would double
    // it.
    if (editing)
        return;

    g.setColour (alphaScaled (findColour (textColourId), isEnabled() ? 0.92f : 0.45f));
    // With a running value beside the manual one, both on one line, the running one in
    // the smart colour, the font shrunk until both fit.
    if (const auto running = KnobMarks::runningText (*this); running.isNotEmpty())
    {
        const auto bothFont = displayFont (12.0f, plainStyle, 0.04f);
        const auto manual = getText() + "  ", shown = "> " + running;
        const auto total = measureLine (manual + shown, bothFont);
        const auto fitted = total > w - 6.0f && total > 0.0f ? bothFont.withHeight (bothFont.getHeight() * (w - 6.0f) / total) : bothFont;
        const auto left = 0.5f * (w - measureLine (manual + shown, fitted));
        // The pair is centred as a whole and then cut where the manual part ends, so that each
        // part can have its own colour.
        const auto split = left + measureLine (manual, fitted);
        drawFittedLine (g, manual, { left, 0.0f, split - left, h }, fitted, juce::Justification::left);
        g.setColour (alphaScaled (palette::smart, isEnabled() ? 1.0f : 0.45f));
        drawFittedLine (g, shown, { split, 0.0f, w - split, h }, fitted, juce::Justification::left);
        return;
    }
    g.setFont (displayFont (13.0f, plainStyle, 0.08f));
    g.drawFittedText (getText(), juce::Rectangle<int> (0, 1, getWidth(), getHeight()), juce::Justification::centred, 1,
                      0.8f);
}

std::unique_ptr<juce::AccessibilityHandler> QuillmereParameterDisplay::createAccessibilityHandler()
{
    // The slider itself carries the value for assistive technology.
    return createIgnoredAccessibilityHandler (*this);
}
} // namespace tvn::quill
