/*
 * Keeps a knob's extra display state in the properties of the component itself and draws the
 * running value's arc and marker. Code that holds only the slider or value box can therefore read
 * the state back, with no shared table to maintain. Stored positions are proportions from 0 to 1,
 * whereas drawRunning takes angles its caller has already worked out.
 */
#include "quillkit/KnobMarks.h"

#include "quillkit/Palette.h"

#include <cmath>

namespace tvn::quill
{
namespace
{
const juce::Identifier originId ("knobArcOrigin"), runningId ("knobRunning"), runningTextId ("knobRunningText");

juce::Path arcPath (juce::Point<float> c, float radius, float from, float to)
{
    juce::Path p;
    // Ordering the angles lets the running value lie on either side of the knob's value.
    p.addCentredArc (c.x, c.y, radius, radius, 0.0f, std::min (from, to), std::max (from, to), true);
    return p;
}
} // namespace

void KnobMarks::setOrigin (juce::Slider& slider, float position)
{
    slider.getProperties().set (originId, juce::jlimit (0.0f, 1.0f, position));
}

float KnobMarks::origin (const juce::Slider& slider)
{
    const auto* v = slider.getProperties().getVarPointer (originId);
    // A slider that was never given an origin reads as 0.
    return v != nullptr ? static_cast<float> (*v) : 0.0f;
}

void KnobMarks::setRunning (juce::Slider& slider, std::optional<float> position)
{
    const auto before = running (slider);
    // An empty or non-finite position removes the property, so NaN never reaches the drawing
    // through it.
    if (position && std::isfinite (*position))
        slider.getProperties().set (runningId, juce::jlimit (0.0f, 1.0f, *position));
    else
        slider.getProperties().remove (runningId);
    // Compares what is stored after limiting: 1.2 following 1.0 is kept as 1.0 again and causes no
    // repaint.
    if (running (slider) != before)
        slider.repaint();
}

std::optional<float> KnobMarks::running (const juce::Slider& slider)
{
    if (const auto* v = slider.getProperties().getVarPointer (runningId))
        return static_cast<float> (*v);
    // Empty differs from 0, which is a valid running position.
    return std::nullopt;
}

void KnobMarks::setRunningText (juce::Component& valueBox, const juce::String& text)
{
    // An absent text reads as empty, so clearing a box that has none stops here without a repaint.
    if (runningText (valueBox) == text)
        return;
    if (text.isEmpty())
        valueBox.getProperties().remove (runningTextId);
    else
        valueBox.getProperties().set (runningTextId, text);
    valueBox.repaint();
}

juce::String KnobMarks::runningText (const juce::Component& valueBox)
{
    const auto* v = valueBox.getProperties().getVarPointer (runningTextId);
    return v != nullptr ? v->toString() : juce::String();
}

void KnobMarks::drawRunning (juce::Graphics& g, juce::Point<float> centre, float radius, float trackWidth,
                             float valueAngle, float runningAngle, bool enabled)
{
    const auto c = enabled ? palette::smart : lightened (palette::track, 0.8333333f);
    const juce::PathStrokeType stroke (trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (withAlphaByte (c, 200));
    g.strokePath (arcPath (centre, radius, valueAngle, runningAngle), stroke);

    // The marker: a dot on the track at the running value, ringed so it reads over either arc.
    const auto p = centre.getPointOnCircumference (radius, runningAngle);
    // A track 3 wide gives a dot of 7.2; at 2 wide the 4.8 is raised to 5 so the marker stays
    // visible.
    const auto d = std::max (2.4f * trackWidth, 5.0f);
    g.setColour (palette::background);
    // This larger disc must come before the dot, which covers all but a one-pixel rim of it.
    g.fillEllipse (p.x - 0.5f * d - 1.0f, p.y - 0.5f * d - 1.0f, d + 2.0f, d + 2.0f);
    g.setColour (c);
    g.fillEllipse (p.x - 0.5f * d, p.y - 0.5f * d, d, d);
}
} // namespace tvn::quill
