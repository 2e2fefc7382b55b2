/*
 * Lays out a block of wrapped text and draws it clipped to its box. Drawing and both measurements
 * go through layout(), which on its first call tries font sizes until one fits and keeps the
 * result, so later calls repeat no layout work and agree on the size.
 */
#include "ui/Paragraph.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Palette.h"

#include <algorithm>

namespace lirra::ui
{
namespace
{
juce::TextLayout layOut (const juce::String& text, float fontHeight, float width, juce::Colour colour)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);
    s.setLineSpacing (Paragraph::lineSpacing * fontHeight);
    s.append (text, tvn::quill::displayFont (fontHeight), colour);
    juce::TextLayout layout;
    // A width below 1 is raised to 1, so a paragraph with an empty box can still be measured.
    layout.createLayout (s, std::max (width, 1.0f));
    return layout;
}
} // namespace

Paragraph::Paragraph (const juce::String& text, juce::Rectangle<float> area, float fontHeight, float alpha)
    : content (text), box (area), size (fontHeight), opacity (alpha)
{
}

const Paragraph::Layout& Paragraph::layout() const
{
    if (cached == nullptr)
    {
        auto made = std::make_shared<Layout>();
        // Shrink in steps of 2 % of the size until the text fits the box.
        for (float scale = 1.0f;; scale -= 0.02f)
        {
            // With size 12 the tries run 12, 11.76, 11.52 and so on; the max stops the last one at
            // 8.4 when the repeated subtraction takes scale below minimumScale.
            made->fontHeight = size * std::max (scale, minimumScale);
            made->text = layOut (content, made->fontHeight, box.getWidth(),
                                 tvn::quill::withAlphaFactor (tvn::quill::palette::text, opacity));
            if (made->text.getHeight() <= box.getHeight() || scale <= minimumScale)
                break;
        }
        cached = std::move (made);
    }
    return *cached;
}

float Paragraph::fittedFontHeight() const
{
    return layout().fontHeight;
}

float Paragraph::textHeight() const
{
    return layout().text.getHeight();
}

void Paragraph::draw (juce::Graphics& g) const
{
    if (content.isEmpty() || box.isEmpty())
        return;

    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (box.getSmallestIntegerContainer());
    layout().text.draw (g, box);
}
} // namespace lirra::ui
