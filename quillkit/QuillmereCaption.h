#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// A static line of text, fitted and centred in its bounds; clicks pass through it.
class QuillmereCaption : public juce::Component
{
public:
    explicit QuillmereCaption (const juce::String& text = {}, float fontHeight = 9.0f, float kerning = 0.2f);

    // Repaints only when the text changes.
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void setTextColour (juce::Colour newColour);
    juce::Colour getTextColour() const noexcept { return colour; }

    float getFontHeight() const noexcept { return fontHeight; }
    float getKerning() const noexcept { return kerning; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    float fontHeight;
    float kerning;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereCaption)
};
} // namespace tvn::quill
