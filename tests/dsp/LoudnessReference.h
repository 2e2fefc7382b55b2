#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// An independent loudness meter for comparison: ffmpeg's ebur128 filter with true
// peak on, run on a file. Absent when ffmpeg is not installed.
namespace lirra::test
{
struct ReferenceLoudness
{
    double integrated = 0.0, range = 0.0, truePeakDb = 0.0;
    std::vector<double> momentary, shortTerm; // every 100 ms, -inf before the window is full
};

bool referenceMeterAvailable();
std::optional<ReferenceLoudness> referenceLoudness (const juce::File& audio);

// Writes stereo (or mono, when right is empty) 32-bit float WAV.
void writeFloatWav (const juce::File& target, const std::vector<float>& left, const std::vector<float>& right,
                    double sampleRate);
} // namespace lirra::test
