#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// The value box under a rotary knob: a framed, centred value text that opens a
// text field on click (the look and feel makes one for every rotary slider).
class QuillmereParameterDisplay : public juce::Label
{
public:
    QuillmereParameterDisplay();

    void paint (juce::Graphics& g) override;

    // The knob's drag and wheel belong to the dial, not to its text.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereParameterDisplay)
};
} // namespace tvn::quill
