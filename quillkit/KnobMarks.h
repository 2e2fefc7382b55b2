#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tvn::quill
{
// What a rotary slider draws besides its value, kept in the slider's properties so the
// look and feel can read it: where the value arc starts (the position of 0 on a knob
// whose range runs from below to above 0, so 0 dB shows no arc), and the position of a
// running value that differs from the slider's own (the smart correction's), drawn as a
// second arc and marker in the palette's smart colour. Positions are 0..1.
struct KnobMarks
{
    static void setOrigin (juce::Slider& slider, float position);
    static float origin (const juce::Slider& slider);

    static void setRunning (juce::Slider& slider, std::optional<float> position);
    static std::optional<float> running (const juce::Slider& slider);

    // The value box's second text (the running value), empty for none.
    static void setRunningText (juce::Component& valueBox, const juce::String& text);
    static juce::String runningText (const juce::Component& valueBox);

    // Draws the running arc, from the value to the running position, and its marker.
    static void drawRunning (juce::Graphics& g, juce::Point<float> centre, float radius, float trackWidth,
                             float valueAngle, float runningAngle, bool enabled);
};
} // namespace tvn::quill
