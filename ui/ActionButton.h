#pragma once

#include "ui/ViewComponent.h"

#include <functional>

namespace lirra::ui
{
// A framed text button with a "lit" state set by its owner.
class ActionButton : public ViewComponent
{
public:
    explicit ActionButton (const juce::String& text);

    std::function<void()> onClick;

    const juce::String& text() const noexcept { return buttonText; }
    // Replaces the text and the accessible title; repaints when the text differs.
    void setText (const juce::String& newText);

    bool isLit() const noexcept { return lit; }
    void setLit (bool shouldBeLit);

    bool isHovered() const noexcept { return hovered; }

    float fontHeight() const noexcept { return textHeight; }
    void setFontHeight (float height);

    // Lit is only shown while the button (and its parents) are enabled.
    bool isShownLit() const { return lit && isEnabled(); }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void enablementChanged() override;

private:
    juce::String buttonText;
    bool hovered = false;
    bool lit = false;
    float textHeight = 9.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActionButton)
};
} // namespace lirra::ui
