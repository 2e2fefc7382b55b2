#pragma once

#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// `lirra params`: the sixty parameters in host order with id, name, range, default
// and the default's value text.
juce::String parameterTable();
juce::String paramsHelp();
int runParams (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
