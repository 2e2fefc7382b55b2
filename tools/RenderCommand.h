#pragma once

#include "dsp/LoudnessMeter.h"
#include "tools/ToolContext.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace lirra::tools
{
// What `lirra render` was asked to do.
struct RenderOptions
{
    juce::File input;
    juce::File output;
    juce::File base;              // where relative preset paths are taken from
    juce::String preset;          // factory preset name or preset file; empty: parameter defaults
    juce::StringArray settings;   // "ID=VALUE", applied in order after the preset
    bool floatOutput = false;     // 32-bit float instead of 24-bit
    std::optional<double> loudness;  // integrated loudness target, LUFS: a measuring pass sets the output gain
    std::optional<double> learnSeconds;  // Learn first and apply: 0 the whole file, else 3 to 120 s
    juce::File reference;         // Learn against this recording; none: the built-in balance
    bool help = false;
};

// What a finished render measured. Levels are linear; reductions in dB.
struct RenderSummary
{
    double sampleRate = 0.0;
    juce::int64 lengthInSamples = 0;  // rendered: what the input really holds
    int inputChannels = 0;
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float maxCompressorReduction = 0.0f;
    float maxDeEsserReduction = 0.0f;
    int mutedBlocks = 0;
    juce::int64 clippedSamples = 0;  // beyond full scale in a 24-bit file
    LoudnessMeter::Readings written;  // the loudness of the file as written
    float outputGainDb = 0.0f;        // the output parameter the render ran with
    bool gainLimited = false;         // a loudness target needed more than the output range
};

struct RenderResult
{
    int exitCode = exitOk;
    juce::String error;  // one line, empty on success
    juce::String warning;  // one line on an input that ends before its header says, else empty
    RenderSummary summary;
    juce::StringArray applied;  // titles of the corrections --learn applied

    bool ok() const noexcept { return exitCode == exitOk; }
};

// The host's block size for the offline run.
inline constexpr int renderBlockSize = 512;

// Reads the words after "render". Relative paths are taken from `base`.
std::optional<RenderOptions> parseRenderArguments (const juce::StringArray& args, const juce::File& base,
                                                   juce::String& error);

// Runs the processor over the input and writes the output through a temporary file
// in the output's folder, replacing the target only when everything was written.
RenderResult render (const RenderOptions& options, ToolContext& context);

// "in peak -6.0 dBFS, out peak -3.1 dBFS, compressor max 4.2 dB, de-esser max 0.0 dB, muted blocks 0".
juce::String describe (const RenderSummary& summary);

juce::String renderHelp();

// The whole command: parse, render, print the summary or the reason. Returns the exit code.
int runRender (const juce::StringArray& args, ToolContext& context);
} // namespace lirra::tools
