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
    // What the dot switches when it is only a part of the stage (the Input slot's
    // "HPF"): the slot keeps its running look with the dot off, and the detail line
    // that names it is drawn in the dot's colour.
    juce::String dotSubject;
    // The whole chain is bypassed: the slot is drawn as not running, its texts kept.
    bool dimmed = false;
    // A state mark shown on the slot under its detail, in the accent (empty: none).
    juce::String badge;

    // Whether showing the other record would draw something different: any text
    // or flag changed, or the activity moved by more than 0.003.
    bool looksDifferentFrom (const ChainSlot& other) const noexcept;
};
} // namespace lirra::ui
