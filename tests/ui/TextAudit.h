#pragma once

// Measures every text a component tree draws: it is painted once into an image
// with the glyphs recorded instead of drawn, so the image holds exactly what lies
// behind each text. Each run of glyphs (one font, one colour, one baseline) becomes
// one text with its characters, its font height in logical pixels, the view under
// it and the contrast of its colour against the pixels behind its glyphs.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace lirra::test
{
struct DrawnText
{
    juce::String text;              // the characters recovered from the glyphs
    juce::String view;              // class (and name) of the deepest visible component under it
    juce::Rectangle<float> bounds;  // logical pixels of the root
    float height = 0.0f;            // font height, logical pixels
    float horizontalScale = 1.0f;
    float contrast = 0.0f;          // 1..21, the lowest tenth over the pixels behind the glyphs
    juce::Colour colour;            // as drawn, alpha included
    bool enabled = true;            // whether the view under it (and its parents) is enabled
};

// WCAG relative-luminance contrast of two opaque colours (1 to 21).
float contrastRatio (juce::Colour a, juce::Colour b);

// Paints the root (with its children) at the scale and returns every text drawn.
// The view must paint straight into the context: switch the artwork cache off.
std::vector<DrawnText> auditTexts (juce::Component& root, float scale = 1.0f);

// One line per text, for failure messages.
juce::String describe (const std::vector<DrawnText>& texts);
} // namespace lirra::test
