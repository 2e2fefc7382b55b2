#pragma once

#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// `lirra presets`: the factory presets in program order, for `render --preset`.
juce::String presetTable();
juce::String presetsHelp();
int runPresets (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
