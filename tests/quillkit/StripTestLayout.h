#pragma once

// Parameters shaped as a channel strip's, made with the framework's formatted
// factories as a product makes them: a decibel threshold, a percentage mix, a skewed
// ratio with its own text, on/off switches and lists of modes. For the widget cases
// that want real-looking parameters without the product.

#include "pluginframework/FormattedParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace lirra::test
{
inline juce::AudioProcessorValueTreeState::ParameterLayout stripTestLayout()
{
    namespace fmt = tvn::params::formatted;
    const auto toggle = [] (const char* id, const juce::String& name)
    { return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false); };
    const auto choice = [] (const char* id, const juce::String& name, const juce::StringArray& choices, int initial)
    { return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, initial); };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (fmt::decibels ("cpThresh", "Threshold", -60.0f, 0.0f, -18.0f),
                fmt::percent ("cpMix", "Comp Mix", 100.0f, 100.0f),
                std::make_unique<juce::AudioParameterFloat> (
                    juce::ParameterID { "cpRatio", 1 }, "Ratio",
                    juce::NormalisableRange<float> (1.0f, 10.0f, 0.01f, fmt::skewForCentre (1.0f, 10.0f, 3.0f)), 2.0f,
                    fmt::withText ([] (float ratio) { return fmt::fixed (ratio, 1) + ":1"; },
                                   [] (const juce::String& text)
                                   { return fmt::genericReading (text.upToFirstOccurrenceOf (":", false, false)); })),
                toggle ("cpAuto", "Auto Makeup"),
                toggle ("inPolarity", "Polarity Invert"),
                toggle ("bypass", "Bypass"),
                choice ("cpMode", "Comp Mode", { "Intimate", "Balanced", "Forward" }, 0),
                choice ("routing", "Routing", { "EQ > De-ess > Comp", "De-ess > EQ > Comp", "EQ > Comp > De-ess" }, 0),
                choice ("dsMode", "De-ess Mode", { "Soft", "Natural", "Focused" }, 1));
    return layout;
}
} // namespace lirra::test
