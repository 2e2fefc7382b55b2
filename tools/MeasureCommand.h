#pragma once

#include "dsp/LoudnessMeter.h"
#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

namespace lirra::tools
{
class InputAudio;

// "integrated -16.0 LUFS, range 4.2 LU, max momentary -11.3 LUFS, max short-term
// -13.0 LUFS, true peak -1.8 dBTP"; a figure with nothing to measure reads "-inf".
juce::String describeLoudness (const LoudnessMeter::Readings& r);

// The same figures as one JSON object (null where there is nothing to measure).
juce::String loudnessJson (const LoudnessMeter::Readings& r);

// Measures the whole file as it really holds samples, each of its channels as
// one programme channel. Returns a read error, or empty.
juce::String measureFile (InputAudio& input, LoudnessMeter::Readings& readings);

juce::String measureHelp();

// `lirra measure FILE [--json]`. Returns the exit code.
int runMeasure (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
