#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace lirra::tools
{
// One "ID=VALUE" setting from the command line, in the parameter's own unit (dB, Hz,
// ms, percent, ratio; switches 0/1 or off/on; choices by index or by name). Values
// are plain decimal numbers, optionally followed by that unit ("-3", "-3 dB",
// "8000Hz", "8 kHz", "4:1", "70%").
struct ParameterAssignment
{
    juce::String id;
    float value = 0.0f;  // plain value, inside the parameter's range
};

// Reads "ID=VALUE" against the parameters of the tree. An unknown identifier, an
// unreadable value or one outside the parameter's range gives no assignment and a
// one-line reason in `error`.
std::optional<ParameterAssignment> parseAssignment (const juce::String& text,
                                                    juce::AudioProcessorValueTreeState& state,
                                                    juce::String& error);

// Sets the parameter as a host would (normalised value, host notified).
void applyAssignment (const ParameterAssignment& assignment, juce::AudioProcessorValueTreeState& state);

// The unit suffix of a parameter's value text ("dB", "Hz", "ms", "%", ":1" or empty).
juce::String unitOf (const juce::RangedAudioParameter& parameter);

// "1 to 10:1", "-24 to 24 dB", "0 or 1 (off/on)", "0 to 2 (0 Soft, 1 Natural, 2 Focused)".
juce::String allowedValues (const juce::RangedAudioParameter& parameter);

// A number in its shortest plain form ("0.3", "20000", "-24").
juce::String plainNumber (float value);
} // namespace lirra::tools
