#pragma once

#include "learn/FrameAnalyser.h"
#include "learn/ReferenceProfile.h"

#include <optional>

namespace lirra::learn
{
// Measures a recording (a reference, or a take to draw) with the analysis of a Learn capture: the mono
// mix is pushed in as it is read, and finish turns it into a profile. Runs on
// whatever thread reads the file, never on the audio thread; storage for the
// whole recording is reserved in prepare.
class ReferenceAnalysis
{
public:
    // A reference longer than this is measured over its first ten minutes.
    static constexpr double maxSeconds = 600.0;

    void prepare (double sampleRate, double seconds);
    void push (const float* mono, int count) noexcept { analyser.push (mono, count); }
    double secondsFed() const noexcept;
    const FrameAnalyser& frames() const noexcept { return analyser; }

    // The profile, or empty with `error` set to the analysis message (too little
    // audio, only silence, too little voice).
    std::optional<ReferenceProfile> finish (const juce::String& name, juce::String& error) const;

private:
    FrameAnalyser analyser;
};
} // namespace lirra::learn
