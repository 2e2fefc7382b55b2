/*
 * Slows a slider under Shift by altering the mouse input its base class sees: drags arrive at a
 * virtual position, wheel turns with scaled deltas. The callbacks still get the real pointer.
 */
#include "quillkit/FineSlider.h"

namespace tvn::quill
{
void FineSlider::mouseDown (const juce::MouseEvent& e)
{
    virtualPosition = lastPosition = e.position;
    juce::Slider::mouseDown (e);
    if (onPointerDrag)
        onPointerDrag (e.position);
}

void FineSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto step = e.position - lastPosition;
    lastPosition = e.position;
    // Ten pixels under Shift advance the virtual pointer by one. Scaling each step, not the whole
    // offset, keeps earlier movement intact when Shift changes.
    virtualPosition += e.mods.isShiftDown() ? step * fineFactor : step;
    juce::Slider::mouseDrag (e.withNewPosition (virtualPosition));
    if (onPointerDrag)
        onPointerDrag (e.position);
}

void FineSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e.withNewPosition (virtualPosition));
    if (onPointerUp)
        onPointerUp();
}

void FineSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! e.mods.isShiftDown())
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }
    auto fine = wheel;
    fine.deltaX *= fineFactor;
    fine.deltaY *= fineFactor;
    juce::Slider::mouseWheelMove (e, fine);
}
} // namespace tvn::quill
