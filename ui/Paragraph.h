#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace lirra::ui
{
// A word-wrapped block of text in the display font, in `text` at an alpha
// factor, inside a box. When the text would run past the bottom of its box the
// font shrinks (down to minimumScale of its size) until it fits; what still does
// not fit is clipped. The layout is built once, at the first draw or measure.
class Paragraph
{
public:
    static constexpr float minimumScale = 0.7f;
    // Extra space between lines, as a fraction of the font height.
    static constexpr float lineSpacing = 0.22f;

    Paragraph() = default;
    Paragraph (const juce::String& text, juce::Rectangle<float> area, float fontHeight, float alpha);

    const juce::String& text() const noexcept { return content; }
    juce::Rectangle<float> area() const noexcept { return box; }
    float fontHeight() const noexcept { return size; }
    float alpha() const noexcept { return opacity; }

    // The font height the text is drawn at, and the height of the laid-out text.
    float fittedFontHeight() const;
    float textHeight() const;

    void draw (juce::Graphics& g) const;

    bool operator== (const Paragraph& other) const noexcept
    {
        return content == other.content && box == other.box && size == other.size && opacity == other.opacity;
    }
    bool operator!= (const Paragraph& other) const noexcept { return ! operator== (other); }

private:
    struct Layout
    {
        float fontHeight = 0.0f;
        juce::TextLayout text;
    };
    const Layout& layout() const;

    juce::String content;
    juce::Rectangle<float> box;
    float size = 12.0f;
    float opacity = 1.0f;
    mutable std::shared_ptr<const Layout> cached;
};
} // namespace lirra::ui
