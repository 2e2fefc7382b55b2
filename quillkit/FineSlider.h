#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tvn::quill
{
// A slider that moves a tenth as fast while Shift is held, in a drag (from the point
// where Shift went down, so nothing jumps when it is pressed or let go mid-drag) and
// under the wheel. It reports where the pointer is while a drag runs, so its owner
// can show the value beside it.
class FineSlider : public juce::Slider
{
public:
    static constexpr float fineFactor = 0.1f;

    // The pointer, in this slider's coordinates, on the press and every drag step.
    std::function<void (juce::Point<float>)> onPointerDrag;
    // The press is released (or the drag otherwise ends).
    std::function<void()> onPointerUp;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    // Where the slider believes the pointer is: it follows the real one's steps, a
    // tenth of each while Shift is held.
    juce::Point<float> virtualPosition, lastPosition;
};
} // namespace tvn::quill
