#pragma once

#include "pluginframework/presets/Expectation.h"
#include "pluginframework/presets/PresetData.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace tvn::presets
{
inline constexpr const char* presetExtension = ".qmpreset";
inline constexpr const char* presetRootTag = "QuillmerePreset";
inline constexpr const char* writerPluginVersion = "1.0.0";
inline constexpr int currentFormat = 1;

// Bounds the memory one read can take; exactly this size is still read.
inline constexpr juce::int64 maxPresetFileBytes = 167772160; // 160 MiB

// The longest name, category or author a preset keeps.
inline constexpr int maxPresetTextLength = 64;

// Control characters dropped, runs of spaces folded, at most 64 characters, trimmed.
juce::String cleanPresetText (const juce::String& text);

// Every text of the info cut to the limits the reader applies (name, category and
// author cleaned; description 600 and intended use 300 characters, trimmed), so
// what is written reads back unchanged.
PresetInfo cleanPresetInfo (const PresetInfo& info);

// A file name (without extension) for a preset name that every platform accepts; never empty.
juce::String presetFileNameFor (const juce::String& name);

// The root element of a preset file.
std::unique_ptr<juce::XmlElement> buildPresetXml (const PresetData& data);

// Marks the record as written by this product and this version of the format.
void stampProduct (PresetData& data, const juce::String& productId, const juce::String& productName);

// Reads a preset root element. On success `out` is replaced whole; on failure it is
// left untouched and `message` says why.
bool parsePreset (const juce::XmlElement& root, const Expectation& expectation,
                  PresetData& out, juce::String& message);

// File checks, XML parse, then parsePreset.
bool readPresetFile (const juce::File& file, const Expectation& expectation,
                     PresetData& out, juce::String& message);

// The file's text: the root element in the framework's XML text form, without carriage returns.
juce::String presetFileText (const PresetData& data);

// Writes the record as it stands (stamp it first) through writeTextFile.
bool writePresetFile (const juce::File& file, const PresetData& data, juce::String& message);

// Writes the record into a new file through writeNewTextFile; `written` is the file chosen.
bool writeNewPresetFile (const std::function<juce::File (int)>& candidate, const PresetData& data,
                         juce::File& written, juce::String& message);
} // namespace tvn::presets
