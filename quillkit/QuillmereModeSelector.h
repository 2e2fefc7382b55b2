#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

namespace tvn::quill
{
// A row of segments, one per choice of a choice parameter; the selected one glows.
// A press on another segment selects it as one complete change gesture.
class QuillmereModeSelector : public juce::Component
{
public:
    // The bound parameter.
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    QuillmereModeSelector (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId);
    ~QuillmereModeSelector() override;

    void setFontHeight (float newHeight);
    float getFontHeight() const noexcept { return fontHeight; }

    const juce::StringArray& getChoices() const noexcept { return choices; }
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }

    // Segment i spans x from i * w / n to (i + 1) * w / n, n at least 1.
    int segmentCount() const noexcept { return std::max (1, choices.size()); }
    juce::Rectangle<float> segmentBounds (int index) const;
    // The segment under a local x, or -1 outside the width.
    int segmentAt (float x) const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

private:
    void valueChanged (float plainValue);

    juce::RangedAudioParameter* parameter = nullptr;
    juce::StringArray choices;
    int selectedIndex = 0;
    int hoveredIndex = -1;
    float fontHeight = 10.5f;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    // The names' font as last fitted, and the segment room and height it was fitted for.
    juce::Font fittedFont;
    float fittedRoom = -1.0f, fittedHeight = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereModeSelector)
};
} // namespace tvn::quill
