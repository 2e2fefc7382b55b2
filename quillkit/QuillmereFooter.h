#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// The line along the bottom of every editor: the maker's name on the left and the
// product version on the right, under a hairline. Clicks pass through it.
class QuillmereFooter : public juce::Component
{
public:
    QuillmereFooter();

    // The version without the leading "v".
    void setVersionText (const juce::String& newVersion);
    const juce::String& getVersionText() const noexcept { return version; }

    void paint (juce::Graphics& g) override;

private:
    juce::String version;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereFooter)
};
} // namespace tvn::quill
