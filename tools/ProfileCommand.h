#pragma once

#include "learn/ReferenceAnalysis.h"
#include "learn/ReferenceProfile.h"
#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace lirra::tools
{
struct ReferenceOutcome
{
    int exitCode = exitOk;
    juce::String error;  // one line: why the file cannot be a reference
    juce::String warning; // one line on a file that ends early or is damaged, else empty
    std::shared_ptr<const learn::ReferenceProfile> profile;

    bool ok() const noexcept { return exitCode == exitOk; }
};

// Reads a recording's mono mix, as a capture takes it, into the analysis (at most
// its first ten minutes). Returns a one-line error with its exit code, or empty;
// `warning` is set for a file that ends early or is damaged.
juce::String analyseFile (const juce::File& file, ToolContext& context, learn::ReferenceAnalysis& analysis,
                          int& exitCode, juce::String& warning);

// Reads a reference recording (WAV, AIFF or FLAC, any rate, mono or stereo) and
// measures its mono mix with Learn's analysis, over at most its first ten minutes.
ReferenceOutcome measureReferenceFile (const juce::File& file, ToolContext& context);

// The profile as lines of text, and as one JSON object (keys in profileHelp()).
juce::String describe (const learn::ReferenceProfile& profile);
juce::String profileJson (const learn::ReferenceProfile& profile);

juce::String profileHelp();

// `lirra profile REF [--json]`. Returns the exit code.
int runProfile (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
