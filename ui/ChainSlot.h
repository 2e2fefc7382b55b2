#pragma once

#include <juce_core/juce_core.h>

namespace lirra::ui
{
// One slot of the chain strip: a stage of the signal chain and its summary.
struct ChainSlot
{
    juce::String title;
    juce::String detail;              // shown while on
    bool on = true;
    float activity = -1.0f;           // 0..1; below 0: no bar
    juce::String offDetail = "Bypassed";

    // Whether showing the other record would draw something different: any text
    // or the on flag changed, or the activity moved by more than 0.003.
    bool looksDifferentFrom (const ChainSlot& other) const noexcept;
};
} // namespace lirra::ui
