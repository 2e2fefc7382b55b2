#pragma once

// Helpers shared by the view tests: reading colours and ink out of rendered images.

#include "support/GuiTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace lirra::test
{
inline constexpr float scales[] = { 1.0f, 2.0f };

// The pixel in a logical area that differs most from a background colour: where
// a text or line is fully covered it shows the colour it was drawn in.
inline juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<float> area, float scale,
                                  juce::Colour background)
{
    juce::Colour best = background;
    int bestDistance = -1;
    const auto px = area * scale;
    for (int y = std::max (0, (int) px.getY()); y < std::min (image.getHeight(), (int) px.getBottom()); ++y)
        for (int x = std::max (0, (int) px.getX()); x < std::min (image.getWidth(), (int) px.getRight()); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (const auto d = colourDistance (c, background); d > bestDistance)
            {
                bestDistance = d;
                best = c;
            }
        }
    return best;
}

// Whether any pixel of a logical area differs from the colour by more than the tolerance.
inline bool anyInk (const juce::Image& image, juce::Rectangle<float> area, float scale, juce::Colour background,
                    int tolerance = 12)
{
    return colourDistance (strongestInk (image, area, scale, background), background) > tolerance;
}

// Whether every pixel of the image equals the colour.
inline bool allPixels (const juce::Image& image, juce::Colour colour)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return false;
    return true;
}
} // namespace lirra::test
