#pragma once

#include "quillkit/QuillmereToggleButton.h"

namespace tvn::quill
{
// The global bypass switch: a toggle bound to the bypass parameter.
class QuillmereBypassButton : public QuillmereToggleButton
{
public:
    explicit QuillmereBypassButton (juce::AudioProcessorValueTreeState& tree,
                                    const juce::String& bypassId = "bypass", const juce::String& bypassLabel = "Bypass")
        : QuillmereToggleButton (tree, bypassId, bypassLabel)
    {
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereBypassButton)
};
} // namespace tvn::quill
