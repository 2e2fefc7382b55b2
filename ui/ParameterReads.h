#pragma once

#include "ui/PlotScale.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lirra::ui
{
// Reads of the parameter tree for the texts the views build. An unknown id is a
// programming error: it asserts, and reads as 0 (off, empty text) in a release build.
inline float parameterValue (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* value = parameters.getRawParameterValue (id);
    jassert (value != nullptr);
    return value != nullptr ? value->load() : 0.0f;
}

inline bool parameterIsOn (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    return parameterValue (parameters, id) >= 0.5f;
}

inline juce::String parameterText (const juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* parameter = parameters.getParameter (id);
    jassert (parameter != nullptr);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

// A value with one decimal, as displayableOneDecimal rounds it.
inline juce::String oneDecimalText (float value)
{
    return juce::String (displayableOneDecimal (value), 1);
}
} // namespace lirra::ui
