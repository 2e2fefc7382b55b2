#pragma once

#include "learn/Recommendation.h"
#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// The measurement summary, the note and each proposal (title, detail, reason) as
// the Learn panel lists them.
juce::String describe (const learn::Recommendation& recommendation);

// The same as one JSON object (keys in learnHelp()).
juce::String recommendationJson (const learn::Recommendation& recommendation);

juce::String learnHelp();

// `lirra learn IN [--seconds N] [--reference REF] [--json]`. Returns the exit code.
int runLearn (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
