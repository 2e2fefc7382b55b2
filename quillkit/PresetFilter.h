#pragma once

#include "pluginframework/presets/PresetManager.h"

#include <juce_core/juce_core.h>

namespace tvn::quill
{
// What the preset browser lists: its search text, category and scope. The preset bar
// steps through the same list, so the two always agree. It outlives closing and
// reopening the browser.
struct PresetFilter
{
    juce::String search;   // search text
    juce::String category; // the selected category; empty for all
    tvn::presets::PresetManager::Scope scope = tvn::presets::PresetManager::Scope::all;
};
} // namespace tvn::quill
