#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
// The descriptive texts of one preset.
struct PresetInfo
{
    juce::String name;        // display name, also the basis of the file name
    juce::String category;    // library category, may be empty
    juce::String description; // free text shown in the browser
    juce::String intendedUse; // what the preset suits
    juce::String author;
};
} // namespace tvn::presets
