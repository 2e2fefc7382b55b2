#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tvn::quill
{
// A small framed text button. Owners set the click callback, the active flag (drawn
// as selected) and the bare flag (text only, no frame). It never takes the keyboard
// focus, so clicking it leaves the focus where the user was typing. A button without
// text (an arrow its owner draws) says what it does through its tooltip.
class QuillmereTextButton : public juce::Component,
                            public juce::SettableTooltipClient
{
public:
    explicit QuillmereTextButton (const juce::String& text = {}, float fontHeight = 10.0f);

    // Called on a release inside the button while it is enabled; may be empty.
    std::function<void()> onClick;

    // Replaces the text and the accessible title; repaints when the text changes.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    void setBare (bool shouldBeBare);
    bool isBare() const noexcept { return bare; }

    void setFontHeight (float newHeight);
    float getFontHeight() const noexcept { return fontHeight; }

    bool isHovered() const noexcept { return hovered; }

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void enablementChanged() override { repaint(); }

private:
    juce::String text;
    float fontHeight;
    bool hovered = false;
    bool active = false;
    bool bare = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereTextButton)
};
} // namespace tvn::quill
