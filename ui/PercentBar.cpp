/*
 * Draws a percentage slider and turns mouse positions into parameter changes. The mouse handlers
 * don't touch plainValue: they hand the new value to the attachment, whose callback stores it and
 * asks for a repaint, so host automation and dragging reach the screen by the same path.
 * gestureOpen pairs each beginGesture with one endGesture across press, drag, release and
 * destruction.
 */
#include "ui/PercentBar.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

float PercentBar::Geometry::valueForX (float x) const noexcept
{
    // On a bar 300 wide, x = 100 gives 0.3333, then 333 after rounding, then 33.3 %. The lower
    // limit on width avoids dividing by zero before the bar has a size.
    const auto fraction = std::clamp (x / std::max (width, 1.0f), 0.0f, 1.0f);
    return std::round (fraction * 1000.0f) * 0.1f;
}

PercentBar::PercentBar (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                        const juce::String& label)
    : parameter (parameters.getParameter (parameterId)), labelText (label)
{
    jassert (parameter != nullptr);
    setTitle (label);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float newValue)
            {
                plainValue = newValue;
                requestRepaint();
            },
            parameters.undoManager);
        // Runs the callback once with the parameter's current value; without it the bar would show
        // 0 % until the first change.
        attachment->sendInitialUpdate();
    }
}

PercentBar::~PercentBar()
{
    // Must come before the members go, since closing the gesture needs the attachment.
    endOpenGesture();
}

void PercentBar::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = geo.width, h = geo.height;
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto lh = geo.labelHeight();
    g.setColour (palette::textDim);
    tvn::quill::drawFittedLine (g, labelText.toUpperCase(), { 0.0f, 0.0f, w, lh },
                                tvn::quill::displayFont (9.0f, tvn::quill::plainStyle, 0.28f),
                                juce::Justification::centredLeft);

    g.setColour (withAlphaByte (palette::text, 230));
    tvn::quill::drawFittedLine (g, juce::String (juce::roundToInt (plainValue)) + " %", { 0.0f, 0.0f, w, lh },
                                tvn::quill::displayFont (10.5f, tvn::quill::plainStyle, 0.1f),
                                juce::Justification::centredRight);

    const auto track = geo.track();
    g.setColour (withAlphaByte (palette::track, 204));
    g.fillRoundedRectangle (track, 3.0f);

    // The gradient spans the whole bar, not the filled part, so a given x keeps its colour as the
    // value moves.
    g.setGradientFill (juce::ColourGradient (palette::accentDeep, 0.0f, 0.0f, palette::accentLight, w, 0.0f, false));
    g.fillRoundedRectangle (track.withWidth (std::max (0.0f, geo.xOfValue (plainValue))), 3.0f);

    g.setColour (palette::text);
    const auto centre = geo.thumbCentre (plainValue);
    const auto r = Geometry::thumbRadius;
    g.fillEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
}

void PercentBar::mouseDown (const juce::MouseEvent& e)
{
    if (attachment == nullptr)
        return;
    endOpenGesture();
    attachment->beginGesture();
    gestureOpen = true;
    attachment->setValueAsPartOfGesture (geometry().valueForX (e.position.x));
}

void PercentBar::mouseDrag (const juce::MouseEvent& e)
{
    if (gestureOpen)
        attachment->setValueAsPartOfGesture (geometry().valueForX (e.position.x));
}

void PercentBar::mouseUp (const juce::MouseEvent&)
{
    endOpenGesture();
}

void PercentBar::mouseDoubleClick (const juce::MouseEvent&)
{
    if (attachment == nullptr)
        return;
    // The default is stored normalised, while the attachment takes plain values, so it is
    // converted and then snapped to a step the range allows.
    const auto& range = parameter->getNormalisableRange();
    const auto normalisedDefault = std::clamp (parameter->getDefaultValue(), 0.0f, 1.0f);
    attachment->setValueAsCompleteGesture (range.snapToLegalValue (range.convertFrom0to1 (normalisedDefault)));
}

void PercentBar::endOpenGesture()
{
    // A bar destroyed or pressed again mid-drag still closes its gesture.
    if (! gestureOpen)
        return;
    // gestureOpen is set only after mouseDown has found an attachment, so the pointer needs no
    // check here.
    gestureOpen = false;
    attachment->endGesture();
}
} // namespace lirra::ui
