#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tvn::quill
{
// Asks the user for a preset file to import, or where to export one. The preset
// browser talks only to this, so tests answer it without a window.
class PresetFileChooser
{
public:
    // Receives the chosen file, or an empty file when the user cancelled.
    using Callback = std::function<void (const juce::File&)>;

    virtual ~PresetFileChooser() = default;

    // Both return at once; the callback runs later on the message thread. A new
    // request replaces one still open. `pattern` is a wildcard such as "*.qmpreset".
    virtual void chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                   const juce::String& pattern, Callback callback) = 0;
    virtual void chooseFileToSave (const juce::String& title, const juce::File& proposedFile,
                                   const juce::String& pattern, Callback callback) = 0;
};
} // namespace tvn::quill
