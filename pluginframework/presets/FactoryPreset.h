#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace tvn::presets
{
// One built-in preset: its texts and the plain values it sets. Parameters it does not
// list are set to their defaults when it is applied.
struct FactoryPreset
{
    FactoryPreset() = default;
    FactoryPreset (juce::String name, juce::String category,
                   juce::String description, juce::String intendedUse);

    // The listed value for the identifier (first pair wins), or null when not listed.
    const float* find (const juce::String& parameterId) const noexcept;

    // Chainable setters; each appends its pairs in the order of its arguments.
    FactoryPreset& set (const juce::String& parameterId, float value);
    FactoryPreset& hpf (float frequency);
    FactoryPreset& lowShelf (float frequency, float gain);
    FactoryPreset& highShelf (float frequency, float gain);
    FactoryPreset& bell (int band, float frequency, float gain, float q);
    FactoryPreset& dynamicBand (int band, float frequency, float q, float range, float sensitivity);
    FactoryPreset& deEsser (int mode, float frequency, float sensitivity, float range);
    FactoryPreset& compressor (int mode, float threshold, float ratio, float attack, float release);
    FactoryPreset& outputGain (float gain);

    juce::String name;
    juce::String category;
    juce::String description;
    juce::String intendedUse;
    std::vector<std::pair<juce::String, float>> values;
};
} // namespace tvn::presets
