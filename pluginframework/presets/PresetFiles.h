#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tvn::presets
{
// Both writers create the folder, write through a hidden temporary file in the same
// folder and then move it over the target, so the target holds either the old or the
// new content and no temporary file stays behind.

// Writes the text as UTF-8 with every carriage return dropped.
bool writeTextFile (const juce::File& file, const juce::String& text, juce::String& message);

// Writes the text into a new file, never over another one: the first of candidate (1),
// candidate (2), ... that no file takes at the moment the finished file is moved
// there. Two processes writing into one folder so never replace each other's files.
// `written` is the file chosen.
inline constexpr int maxNameAttempts = 10000;
bool writeNewTextFile (const std::function<juce::File (int)>& candidate, const juce::String& text,
                       juce::File& written, juce::String& message);

// Writes the bytes (at least one).
bool writeDataFile (const juce::File& file, const juce::MemoryBlock& bytes, juce::String& message);

// Whether Windows opens a device instead of a file for this stem (the name before
// its first full stop), whatever the extension: CON, PRN, AUX, NUL and COM or LPT
// with a digit 0-9 or a superscript 1, 2 or 3, in any letter case.
bool isReservedDeviceName (const juce::String& stem);

// Creates the empty temporary file the writers use for a target, hidden as the platform
// hides files; an empty File when it cannot be created.
juce::File createHiddenTemporaryFor (const juce::File& target);
} // namespace tvn::presets
