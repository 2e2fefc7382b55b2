#pragma once

#include "learn/Recommendation.h"
#include "tools/ToolContext.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace lirra
{
class LirraProcessor;
}

namespace lirra::tools
{
class InputAudio;

struct LearnOutcome
{
    int exitCode = exitOk;
    juce::String error;  // one line: the analysis message when the measurement failed
    std::shared_ptr<const learn::Recommendation> recommendation;

    bool ok() const noexcept { return exitCode == exitOk; }
};

// Reads a Learn length from the command line: 0 (the whole file, at most 120 s)
// or 3 to 120 seconds; empty with `error` set otherwise.
std::optional<double> parseLearnSeconds (const juce::String& text, juce::String& error);

// Plays the file through the prepared processor with Learn capturing, as a host
// would while the user listens, and waits for the analysis. The output is not
// kept. seconds: 0 for the whole file (at most 120 s), else 3 to 120.
LearnOutcome learnFromFile (LirraProcessor& processor, InputAudio& input, double seconds, ToolContext& context);
} // namespace lirra::tools
