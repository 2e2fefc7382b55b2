#pragma once

#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// `lirra synth OUT [--seconds S] [--rate HZ]`: writes the synthetic vocal-like test
// signal as a mono 24-bit WAV file. Not listed in the main help: it exists for the
// example run and for tests, not as a feature.
juce::String synthHelp();
int runSynth (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
