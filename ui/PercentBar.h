#pragma once

#include "ui/ViewComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <memory>

namespace lirra::ui
{
// A horizontal percentage slider bound to one parameter (0..100). Clicks and
// drags set the value under the pointer in steps of 0.1 %, a double click the
// parameter's default; each press is one change gesture.
class PercentBar : public ViewComponent
{
public:
    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float labelHeight() const noexcept { return std::min (height, 14.0f); }
        float trackTop() const noexcept { return labelHeight() + (height - labelHeight() - 6.0f) / 2.0f; }
        juce::Rectangle<float> track() const noexcept { return { 0.0f, trackTop(), width, 6.0f }; }
        float xOfValue (float percent) const noexcept { return width * percent * 0.01f; }
        // The thumb (radius 5) stays inside the bar at both ends: its centre follows
        // the value from one radius in to one radius short of the end.
        static constexpr float thumbRadius = 5.0f;
        juce::Point<float> thumbCentre (float percent) const noexcept
        {
            const auto low = std::min (thumbRadius, width / 2.0f), high = std::max (width - thumbRadius, width / 2.0f);
            return { std::clamp (xOfValue (percent), low, high), trackTop() + 3.0f };
        }
        // The percentage for a pointer position: clamped to the bar, in steps of 0.1.
        float valueForX (float x) const noexcept;
    };

    // The parameter must exist in the tree; without it the bar draws 0 % and
    // ignores the mouse.
    PercentBar (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                const juce::String& label);
    ~PercentBar() override;

    float value() const noexcept { return plainValue; }
    const juce::String& label() const noexcept { return labelText; }
    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void endOpenGesture();

    juce::RangedAudioParameter* parameter = nullptr;
    juce::String labelText;
    float plainValue = 0.0f;
    bool gestureOpen = false;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PercentBar)
};
} // namespace lirra::ui
