#pragma once

#include "ui/ReferenceFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lirra::ui
{
// The platform's own open dialog, asynchronous; the framework's browser window
// where the platform has none.
class SystemReferenceFileChooser : public ReferenceFileChooser
{
public:
    SystemReferenceFileChooser() = default;

    void chooseReference (Callback callback) override;

private:
    // Kept alive while its dialog is open; destroying it closes the dialog unanswered.
    std::unique_ptr<juce::FileChooser> chooser;
    juce::File lastFolder { juce::File::getSpecialLocation (juce::File::userMusicDirectory) };

    JUCE_DECLARE_NON_COPYABLE (SystemReferenceFileChooser)
};
} // namespace lirra::ui
