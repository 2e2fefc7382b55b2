#pragma once

#include "pluginframework/presets/PresetInfo.h"

#include <juce_core/juce_core.h>

namespace tvn::presets
{
enum class PresetKind : int
{
    factory = 0,
    user = 1
};

inline constexpr const char* factoryKeyPrefix = "factory:";
inline constexpr const char* userKeyPrefix = "user:";

// One row of the library list.
struct PresetEntry
{
    PresetKind kind = PresetKind::factory;
    int factoryIndex = -1; // -1 for user presets
    juce::File file;       // empty for factory presets
    PresetInfo info;
    juce::String key;      // "factory:" + name, or "user:" + file name with extension
};
} // namespace tvn::presets
