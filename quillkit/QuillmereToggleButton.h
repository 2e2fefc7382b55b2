#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tvn::quill
{
// A labelled on/off switch bound to a parameter; a release inside it flips the
// parameter as one complete change gesture.
class QuillmereToggleButton : public juce::Component
{
public:
    // The bound parameter.
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    // An empty label takes the parameter's name.
    QuillmereToggleButton (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                           const juce::String& label = {});
    ~QuillmereToggleButton() override;

    void setFontHeight (float newHeight);
    float getFontHeight() const noexcept { return fontHeight; }

    const juce::String& getLabel() const noexcept { return label; }
    bool isOn() const noexcept { return on; }
    bool isHovered() const noexcept { return hovered; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

private:
    juce::RangedAudioParameter* parameter = nullptr;
    juce::String label;
    bool on = false;
    bool hovered = false;
    float fontHeight = 9.5f;
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereToggleButton)
};
} // namespace tvn::quill
