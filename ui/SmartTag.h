#pragma once

#include "ui/ViewComponent.h"

namespace lirra::ui
{
// One line of small text under a knob telling what the smart correction adds.
// Never takes a mouse click, so the control behind it stays usable.
class SmartTag : public ViewComponent
{
public:
    SmartTag();

    const juce::String& text() const noexcept { return tagText; }
    // Repaints only when the text differs.
    void setText (const juce::String& newText);

    void paint (juce::Graphics& g) override;

private:
    juce::String tagText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmartTag)
};
} // namespace lirra::ui
