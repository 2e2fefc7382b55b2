#pragma once

// Small image probes shared by the widget tests.

#include "support/GuiTesting.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lirra::test
{
// Bounds, in image pixels, of the pixels inside the area (image pixels) that differ
// from the base colour by more than the threshold; empty when there are none.
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour base, int threshold = 40,
                                       juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    area = area.getIntersection (image.getBounds());
    int left = area.getRight(), right = area.getX(), top = area.getBottom(), bottom = area.getY();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), base) > threshold)
            {
                left = std::min (left, x);
                right = std::max (right, x + 1);
                top = std::min (top, y);
                bottom = std::max (bottom, y + 1);
            }
    return left < right ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

// The pixel of the area (logical points at the scale) that differs most from the
// base colour: the fully covered part of a glyph stem or a line.
inline juce::Colour strongestInk (const juce::Image& image, juce::Colour base, juce::Rectangle<float> area,
                                  float scale = 1.0f)
{
    const auto pixels = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    juce::Colour best = base;
    int bestDistance = -1;
    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
        for (int x = pixels.getX(); x < pixels.getRight(); ++x)
            if (const auto d = colourDistance (image.getPixelAt (x, y), base); d > bestDistance)
            {
                bestDistance = d;
                best = image.getPixelAt (x, y);
            }
    return best;
}
} // namespace lirra::test

namespace lirra::test
{
// Paints a component like renderComponent and records the typeface of every glyph
// drawn: the names seen and how many glyphs were drawn.
struct GlyphFaces
{
    juce::StringArray names;
    int glyphs = 0;
};

inline GlyphFaces recordGlyphFaces (juce::Component& component, float scale = 1.0f)
{
    struct Recorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            ++faces.glyphs;
            faces.names.addIfNotAlreadyThere (getFont().getTypefacePtr()->getName());
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }
        GlyphFaces faces;
    };

    juce::Image image (juce::Image::ARGB, std::max (1, juce::roundToInt (component.getWidth() * scale)),
                       std::max (1, juce::roundToInt (component.getHeight() * scale)), true,
                       juce::SoftwareImageType());
    Recorder recorder (image);
    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }
    return recorder.faces;
}
} // namespace lirra::test
