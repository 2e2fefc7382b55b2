#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace lirra
{
class LirraEditor;
}

namespace lirra::ui
{
// The editor's one tooltip window, a child of the editor drawn by its look and feel.
// A control that sets its own tooltip keeps it; every other control gets its text from
// the tooltip table, found through the control itself or the nearest parent that has
// one (a knob's slider and value box show the knob's text). No tip shows while a mouse
// button is held.
class EditorTooltips : public juce::TooltipWindow
{
public:
    static constexpr int delayMs = 700;

    explicit EditorTooltips (juce::Component& editor);

    using TextAt = std::function<juce::String (juce::Point<float> localPosition)>;
    void add (juce::Component& control, const juce::String& key);
    void add (juce::Component& control, TextAt text);

    // Registers every control of the editor.
    void addControlsOf (LirraEditor& editor);

    // The text for a point of a component (in its own coordinates).
    juce::String textFor (juce::Component& component, juce::Point<float> localPosition) const;

    juce::String getTipFor (juce::Component& component) override;

private:
    std::map<const juce::Component*, TextAt> texts;
};
} // namespace lirra::ui
