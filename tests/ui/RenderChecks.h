#pragma once

#include "support/GuiTesting.h"
#include "quillkit/Widgets.h"

#include <functional>

// Pixel checks shared by the graph render tests.
namespace lirra::test
{
// The editor's background, and the inside of every panel frame drawn over it.
inline const juce::Colour renderBase = tvn::quill::palette::background;
inline const juce::Colour insideFrame = over (renderBase, tvn::quill::withAlphaFactor (juce::Colours::black, 0.22f));

// Pixels of the area (in image pixels) that differ from the expected colour by
// more than 3, leaving out those the predicate skips (given image pixel positions).
inline int strayPixels (const juce::Image& image, const juce::Rectangle<int>& area,
                        const std::function<bool (int, int)>& skip, juce::Colour expected = insideFrame)
{
    int stray = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! skip (x, y) && colourDistance (image.getPixelAt (x, y), expected) > 3)
                ++stray;
    return stray;
}

// Whether a pixel within `radius` logical pixels of the point is within `tolerance`
// of the colour, in an image rendered at the given scale.
inline bool inkNear (const juce::Image& image, juce::Point<float> p, juce::Colour colour, float radius,
                     int tolerance, float scale = 1.0f)
{
    const int cx = static_cast<int> (std::floor (p.x * scale));
    const int cy = static_cast<int> (std::floor (p.y * scale));
    const int r = static_cast<int> (std::ceil (radius * scale));
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (image.getBounds().contains (x, y) && colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                return true;
    return false;
}
} // namespace lirra::test
