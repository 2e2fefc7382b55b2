#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace tvn
{
// The smallest normalised move worth a change gesture.
inline constexpr float parameterChangeTolerance = 1.0e-7f;

// Sets a normalised value inside one complete change gesture, so the host records it,
// unless it is within the tolerance of the current value. Returns whether it set it.
inline bool setNormalisedInGesture (juce::RangedAudioParameter& parameter, float target)
{
    if (std::abs (target - parameter.getValue()) < parameterChangeTolerance)
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
    return true;
}
} // namespace tvn
