#pragma once

#include "pluginframework/presets/PresetHooks.h"

namespace lirra
{
class LirraProcessor;

// The product's hooks for the preset manager.
tvn::presets::Hooks presetHooks (LirraProcessor& processor);

// Presets never carry the host's bypass or the monitor switch; factory presets
// leave Intensity where the user put it.
bool isPresetParameter (const juce::String& parameterId, bool factory);
} // namespace lirra
