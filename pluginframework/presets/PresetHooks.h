#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tvn::presets
{
// What a product tells the preset manager about its presets. Every member may stay empty.
struct Hooks
{
    // Whether presets store and set the parameter; the flag is true for factory presets.
    std::function<bool (const juce::String& parameterId, bool factory)> isPresetParameter;

    // Product state carried by a saved preset and by remembered edits.
    std::function<juce::ValueTree()> captureExtras;

    // Checks the extras of every preset file read; sets the message when it refuses.
    std::function<bool (const juce::ValueTree& extras, juce::String& message)> validateExtras;

    // Applies the extras of a loaded user preset or of restored edits.
    std::function<void (const juce::ValueTree& extras)> applyExtras;

    // Text that changes whenever the extras would change.
    std::function<juce::String()> extrasFingerprint;

    // Notes joined by spaces become the message of a successful load.
    std::function<juce::StringArray()> loadNotes;

    // Called before any preset or remembered edit is applied.
    std::function<void()> beforeApply;

    // Runs a preset load or a restore of remembered edits (the function given) as one
    // step of the product's undo history; when empty the change simply runs.
    std::function<void (const juce::String& stepName, const std::function<void()>& change)> asOneStep;

    // Preferred order of categories in the browser.
    juce::StringArray categoryOrder;

    // The filter used when a product gives none: the host's bypass is never a preset value.
    static bool defaultIsPresetParameter (const juce::String& parameterId, bool)
    {
        return parameterId != "bypass";
    }
};
} // namespace tvn::presets
