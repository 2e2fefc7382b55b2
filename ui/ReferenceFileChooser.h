#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace lirra::ui
{
// Asks the user for a reference recording. The Learn panel talks only to this,
// so tests answer it without a window.
class ReferenceFileChooser
{
public:
    // Receives the chosen file, or an empty file when the user cancelled.
    using Callback = std::function<void (const juce::File&)>;

    // The recordings a reference may be.
    static constexpr const char* pattern = "*.wav;*.wave;*.aif;*.aiff;*.flac";

    virtual ~ReferenceFileChooser() = default;

    // Returns at once; the callback runs later on the message thread. A new
    // request replaces one still open.
    virtual void chooseReference (Callback callback) = 0;
};
} // namespace lirra::ui
