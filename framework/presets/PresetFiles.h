#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
// Both writers create the folder, write through a hidden temporary file in the same
// folder and then move it over the target, so the target holds either the old or the
// new content and no temporary file stays behind.

// Writes the text as UTF-8 with every carriage return dropped.
bool writeTextFile (const juce::File& file, const juce::String& text, juce::String& message);

// Writes the bytes (at least one).
bool writeDataFile (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& message);
} // namespace tvn::presets
