#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace tvn
{
// The smallest normalised move worth a change gesture.
inline constexpr float parameterChangeTolerance = 1.0e-7f;

namespace detail
{
inline thread_local int ownChangeDepth = 0;
}

// True while the calling thread is inside setNormalisedInGesture: the change comes
// from the plug-in itself (a program, a preset, a snapshot, Apply), not from the host.
inline bool isOwnParameterChange() noexcept
{
    return detail::ownChangeDepth > 0;
}

// Sets a normalised value inside one complete change gesture, so the host records it,
// unless it is within the tolerance of the current value. Returns whether it set it.
inline bool setNormalisedInGesture (juce::RangedAudioParameter& parameter, float target)
{
    if (std::abs (target - parameter.getValue()) < parameterChangeTolerance)
        return false;

    struct OwnChange
    {
        OwnChange() noexcept { ++detail::ownChangeDepth; }
        ~OwnChange() { --detail::ownChangeDepth; }
    } own;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (target);
    parameter.endChangeGesture();
    return true;
}
} // namespace tvn
