#pragma once

#include "pluginframework/presets/PresetInfo.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

namespace tvn::presets
{
// The in-memory form of one preset file.
struct PresetData
{
    PresetInfo info;

    // Plain (not normalised) values by parameter identifier; juce::String's ordering
    // compares code points, so the map keeps the identifiers in file order.
    std::map<juce::String, float> parameters;

    juce::ValueTree extras { "Extras" };
    juce::ValueTree resources { "Resources" };

    juce::String product;
    juce::String productName;
    juce::String pluginVersion;
    int format = 1;
};
} // namespace tvn::presets
