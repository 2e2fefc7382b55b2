#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tvn::quill
{
// The band across the top of every editor: the maker's brand mark and rule, the
// product title and subtitle, and thin vertical dividers between header groups.
// Clicks pass through it.
class QuillmereHeader : public juce::Component
{
public:
    QuillmereHeader();

    static constexpr int height = 76;

    void setTitleText (const juce::String& newTitle);
    const juce::String& getTitleText() const noexcept { return title; }
    void setSubtitle (const juce::String& newSubtitle);
    const juce::String& getSubtitle() const noexcept { return subtitle; }
    // Each divider is drawn at an x position of the header.
    void setDividers (std::vector<float> newDividers);
    const std::vector<float>& getDividers() const noexcept { return dividers; }
    void setTitleWidth (float newWidth);
    float getTitleWidth() const noexcept { return titleWidth; }

    // Where the parts are drawn.
    static juce::Font brandFont();
    static juce::Rectangle<float> brandArea();
    static juce::Rectangle<float> brandRule();
    juce::Rectangle<float> titleArea() const;
    juce::Rectangle<float> subtitleArea() const;
    static juce::Rectangle<float> dividerAt (float x);

    void paint (juce::Graphics& g) override;

private:
    juce::String title, subtitle;
    std::vector<float> dividers;
    float titleWidth = 433.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereHeader)
};
} // namespace tvn::quill
