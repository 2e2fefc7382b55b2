#pragma once

#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// Dispatches `lirra COMMAND ARGS...` (the words after the program name).
int runTool (const juce::StringArray& args, ToolContext& context);
juce::String mainHelp();
} // namespace lirra::tools
