#pragma once

#include <juce_core/juce_core.h>

namespace tvn::presets
{
// Who writes the presets: checked and stamped in every preset file.
struct ProductInfo
{
    juce::String id;          // "com.quillmere." + product name in lower case
    juce::String folderName;  // last folder of the library path
    juce::String productName; // "Quillmere " + product name

    static ProductInfo forProduct (const juce::String& name)
    {
        return { "com.quillmere." + name.toLowerCase(), name, "Quillmere " + name };
    }
};
} // namespace tvn::presets
