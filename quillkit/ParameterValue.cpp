/*
 * Looks a parameter up by its id and changes it as the host sees it, in normalised form.
 */
#include "quillkit/ParameterValue.h"

#include <cmath>

namespace tvn::quill
{
void setParameterValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                        float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (plainValue));
    // Both sides are compared after snapping, so a request landing on the current step opens no
    // empty gesture.
    if (std::abs (normalised - parameter->getValue()) < 0.000001f)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}
} // namespace tvn::quill
