#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvn::quill
{
// Sets a parameter by plain value as one complete change gesture (begin, set
// notifying the host, end). The value is snapped to the parameter's legal values;
// nothing happens when the parameter does not exist or the normalised value would
// move by less than 0.000001.
void setParameterValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                        float plainValue);
} // namespace tvn::quill
