#pragma once

#include "pluginframework/presets/PresetEntry.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace tvn::presets
{
// The loaded preset and the settings it was loaded or saved with.
struct CurrentPreset
{
    juce::String key; // empty when no preset is current
    juce::String name;
    PresetKind kind = PresetKind::factory;
    int factoryIndex = -1;
    std::map<juce::String, float> baseline; // normalised values by parameter identifier
    juce::String fingerprint;               // the extras fingerprint taken with the baseline
};

// Settings abandoned by a load while modified, kept for one restore.
struct PendingEdits
{
    CurrentPreset preset;
    std::map<juce::String, float> values; // normalised values by parameter identifier
    juce::ValueTree extras;
};
} // namespace tvn::presets
