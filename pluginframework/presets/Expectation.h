#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace tvn::presets
{
// What a preset reader checks a file against.
struct Expectation
{
    juce::String product;                     // expected product identifier
    juce::AudioProcessor* processor = nullptr; // whose parameters may be set

    // Whether a stored parameter is taken; empty takes every parameter.
    std::function<bool (const juce::String& parameterId)> accept;

    // Optional check of the extras tree; sets the message when it refuses.
    std::function<bool (const juce::ValueTree& extras, juce::String& message)> validateExtras;
};
} // namespace tvn::presets
