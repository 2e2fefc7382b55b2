#pragma once

#include "quillkit/FineSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace tvn::quill
{
// A labelled rotary knob bound to one parameter, with an editable value box below.
// When the parameter does not exist it is a plain slider with the given label.
class QuillmereRotaryKnob : public juce::Component
{
public:
    // An empty label takes the parameter's name.
    QuillmereRotaryKnob (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                         const juce::String& label = {});
    ~QuillmereRotaryKnob() override;

    juce::Slider& getSlider() noexcept { return slider; }
    FineSlider& getFineSlider() noexcept { return slider; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isAttached() const noexcept { return attachment != nullptr; }
    // The bound parameter, or null for a plain slider.
    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }

    // The value another layer runs in place of the parameter's own (the smart
    // correction's), as a plain value; none, or one that reads the same as the
    // parameter's value, shows nothing. Otherwise the knob draws a second arc and
    // marker at it and the value box, widened, shows both values.
    void setRunningValue (std::optional<float> plainValue);
    // The running value shown, or none.
    std::optional<float> shownRunningValue() const noexcept { return shownRunning; }
    // The value box (the slider's text box), or null.
    juce::Label* valueBox() const;

    static constexpr int valueBoxWidth = 68;
    static constexpr int wideValueBoxWidth = 104;

    // The slider sits under the label, which is at most this high.
    static constexpr int labelHeight = 14;
    static constexpr int labelBand = 17;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::String label;
    FineSlider slider;  // a tenth as fast with Shift
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::RangedAudioParameter* parameter = nullptr; // null when it does not exist
    bool dragging = false;                            // between the slider's drag start and end
    std::optional<float> shownRunning;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereRotaryKnob)
};
} // namespace tvn::quill
