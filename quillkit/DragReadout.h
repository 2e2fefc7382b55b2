#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// The value being dragged, shown in a small box beside the pointer. One lives on the
// editor's canvas, above the controls; a control finds it through its parents.
class DragReadout : public juce::Component
{
public:
    DragReadout();

    // The readout among the children of the component's parents, nearest first; null when none.
    static DragReadout* find (juce::Component& from);

    // Shows the text beside a point given in the coordinates of `from`, kept inside the parent.
    void showAt (const juce::String& text, juce::Component& from, juce::Point<float> position);
    void hideReadout();

    const juce::String& text() const noexcept { return shownText; }

    void paint (juce::Graphics& g) override;

private:
    juce::String shownText;
};
} // namespace tvn::quill
