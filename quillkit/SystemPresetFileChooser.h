#pragma once

#include "quillkit/PresetFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tvn::quill
{
// The platform's own file dialogs, opened asynchronously. Where the platform has no
// dialog of its own (Linux without zenity or kdialog) the framework's file browser
// window serves instead.
class SystemPresetFileChooser : public PresetFileChooser
{
public:
    SystemPresetFileChooser() = default;

    void chooseFileToOpen (const juce::String& title, const juce::File& startFolder, const juce::String& pattern,
                           Callback callback) override;
    void chooseFileToSave (const juce::String& title, const juce::File& proposedFile, const juce::String& pattern,
                           Callback callback) override;

private:
    void launch (const juce::String& title, const juce::File& start, const juce::String& pattern, int flags,
                 Callback callback);

    // Kept alive while its dialog is open; destroying it closes the dialog unanswered.
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE (SystemPresetFileChooser)
};
} // namespace tvn::quill
