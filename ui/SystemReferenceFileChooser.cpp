/*
 * Opens an asynchronous file dialog, hands its result to the callback and remembers the chosen
 * file's folder as the starting point for the next request.
 */
#include "ui/SystemReferenceFileChooser.h"

namespace lirra::ui
{
void SystemReferenceFileChooser::chooseReference (Callback callback)
{
    chooser = std::make_unique<juce::FileChooser> ("Load reference recording", lastFolder, pattern, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, callback = std::move (callback)] (const juce::FileChooser& done)
                          {
                              const auto file = done.getResult();
                              // A cancelled dialog gives an empty file, which must not replace the
                              // remembered folder; the callback still receives it.
                              if (file != juce::File())
                                  lastFolder = file.getParentDirectory();
                              if (callback != nullptr)
                                  callback (file);
                          });
}
} // namespace lirra::ui
