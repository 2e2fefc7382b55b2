#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
inline constexpr const char* favouritesFileName = "favourites.xml";

// A list far longer than any library holds; a larger file is not read.
inline constexpr juce::int64 maxFavouritesFileBytes = 16777216; // 16 MiB

// The favourite preset keys in list order; empty when the file is missing, unreadable,
// not a regular file, too large or refused as text.
juce::StringArray readFavourites (const juce::File& file);

// Writes the keys through writeTextFile.
bool writeFavourites (const juce::File& file, const juce::String& productId,
                      const juce::StringArray& keys, juce::String& message);
} // namespace tvn::presets
