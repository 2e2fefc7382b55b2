/*
 * Turns each request into browser flags and funnels both kinds through launch, which opens the
 * dialog and returns before the user has answered. The answer reaches the caller later through the
 * callback.
 */
#include "quillkit/SystemPresetFileChooser.h"

namespace tvn::quill
{
void SystemPresetFileChooser::chooseFileToOpen (const juce::String& title, const juce::File& startFolder,
                                                const juce::String& pattern, Callback callback)
{
    launch (title, startFolder, pattern,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (callback));
}

void SystemPresetFileChooser::chooseFileToSave (const juce::String& title, const juce::File& proposedFile,
                                                const juce::String& pattern, Callback callback)
{
    // The start here may be a file, whose name the dialog then proposes.
    launch (title, proposedFile, pattern,
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (callback));
}

void SystemPresetFileChooser::launch (const juce::String& title, const juce::File& start, const juce::String& pattern,
                                      int flags, Callback callback)
{
    // The framework falls back to its own browser window when no platform dialog exists.
    chooser = std::make_unique<juce::FileChooser> (title, start, pattern, true);
    // Replacing the chooser above has already dropped an earlier one, so one request is held at a
    // time. The lambda owns the callback, and a cancelled dialog reaches it as an empty File.
    chooser->launchAsync (flags, [callback = std::move (callback)] (const juce::FileChooser& done)
                          {
                              if (callback != nullptr)
                                  callback (done.getResult());
                          });
}
} // namespace tvn::quill
