#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
inline constexpr const char* favouritesFileName = "favourites.xml";

// The favourite preset keys in list order; empty when the file is missing or unreadable.
juce::StringArray readFavourites (const juce::File& file);

// Writes the keys through writeTextFile.
bool writeFavourites (const juce::File& file, const juce::String& productId,
                      const juce::StringArray& keys, juce::String& message);
} // namespace tvn::presets
