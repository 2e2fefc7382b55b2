#pragma once

#include "learn/Recommendation.h"

#include <optional>

namespace lirra::learn
{
// What the loudness proposal aims at: the integrated loudness the user picked, the
// true-peak ceiling to warn about and the range the Output knob can reach.
struct LoudnessGoal
{
    std::optional<double> targetLufs;  // none: no loudness proposal
    float ceilingDb = -1.0f;           // dBTP
    float minGainDb = -24.0f, maxGainDb = 12.0f;
};

// Loudness targets offered in the Learn panel, LUFS, and the span a target may take.
inline constexpr double loudnessTargetChoices[] = { -14.0, -16.0, -19.0, -23.0 };
inline constexpr double lowestLoudnessTarget = -40.0, highestLoudnessTarget = -5.0;

// A target within that span, or none for anything else (off, not a number).
std::optional<double> validLoudnessTarget (double lufs) noexcept;

// "-16" for a whole target, "-18.5" otherwise.
juce::String loudnessTargetText (double lufs);

// Replaces the Output gain proposal of an ok, measured recommendation by one for
// this goal (or removes it when the goal has no target): the Output setting that
// moves the rendered loudness onto the target, clamped to the knob's range. When the
// true peak would then pass the ceiling, the proposal and the note say so: nothing
// in the chain limits peaks.
void proposeOutputGain (Recommendation& recommendation, const LoudnessGoal& goal);

// Measures the loudness after the proposals again, for the proposals now included
// (the render the result keeps, on the calling thread: some 30 ms for 20 s at 48 kHz).
// False, and nothing changed, when the result keeps no render.
bool measureLoudnessAgain (Recommendation& recommendation);
} // namespace lirra::learn
