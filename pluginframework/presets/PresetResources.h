#pragma once

#include "pluginframework/presets/PresetData.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tvn::presets
{
// Files larger than this are not embedded into an exported preset.
inline constexpr juce::int64 maxResourceBytes = 100663296; // 96 MiB

// Every node of the tree (itself included) carrying "qmResourceId": depth first,
// parent before its children, children in order.
std::vector<juce::ValueTree> resourceNodes (const juce::ValueTree& tree);

// The names of the files an export left out, by reason.
struct LeftOutResources
{
    juce::StringArray missing;  // relative paths, missing files, pipes and devices, files too large
    juce::StringArray outside;  // files elsewhere than directly inside the resources folder

    bool isEmpty() const { return missing.isEmpty() && outside.isEmpty(); }
};

// Replaces the record's resources with the files its extras refer to. Only regular
// files directly inside `resourcesFolder` are embedded, none reached through a link
// and none when the folder itself is a link: a preset dropped into the library must
// not make a later export carry a private file from elsewhere on the disk.
LeftOutResources embedResources (PresetData& data, const juce::File& resourcesFolder);

// Whether the file is a regular file directly inside the folder, neither of them a link.
bool isOwnResource (const juce::File& file, const juce::File& resourcesFolder);

// A resource's "data" text is the framework's base-64 form: the byte count in decimal,
// a full stop, then six bits per character. The framework's reader allocates whatever
// count the text announces before it reads a character (a negative count throws, a
// huge one takes that much memory), so the count is checked first. Damaged: the count
// is not a plain decimal number, lies outside 1 byte .. maxResourceBytes, or is more
// than the characters after it can hold. Empty: no full stop, or a count of 0.
enum class ResourceText
{
    usable,
    empty,
    damaged
};
ResourceText checkResourceText (const juce::String& text);

// The message for the first embedded file whose data is damaged, or an empty string.
juce::String damagedResourceMessage (const PresetData& data);

// Writes the embedded files into `folder` and points the extras' references at them.
// Resources without usable data are skipped. A folder that is a link is refused (it
// would put the files elsewhere). The files written are added to `created`; when
// the extraction fails, those it wrote are removed again.
bool extractResources (PresetData& data, const juce::File& folder, juce::String& message,
                       juce::Array<juce::File>* created = nullptr);

// The name an embedded file gets in the resources folder: a plain file name that
// cannot leave the folder (no separators, no leading full stop, no device name).
juce::String safeResourceFileName (const juce::String& fileName);
} // namespace tvn::presets
