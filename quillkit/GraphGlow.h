#pragma once

#include "quillkit/Backdrop.h"

#include <vector>

namespace tvn::quill
{
// strokeGlowPath for a curve drawn as a graph over x: one sub-path of straight
// lines with x strictly increasing, as the scrolling histories and the response
// curves are. In a frame with pixels the two soft layers and the curve are blended
// straight into them, column by column: the path stroker's cost grows with every
// row a line crosses, and a jagged history crosses each row many times over at
// the soft layers' widths. Any other path, or a frame without pixels, is drawn by
// strokeGlowPath.
void strokeGlowGraph (Backdrop::Frame& frame, const juce::Path& path, juce::Colour colour, float width, float opacity);

// A plain stroke of a graph curve (as strokeGlowGraph takes it), blended straight
// into a frame's pixels; otherwise stroked as a path with mitred joints.
void strokeGraph (Backdrop::Frame& frame, const juce::Path& path, juce::Colour colour, float width);

namespace detail
{
// The points of a path that is one sub-path of straight lines with x strictly
// increasing, mapped by the transform; false (and no points) for any other path.
bool graphPoints (const juce::Path& path, const juce::AffineTransform& transform,
                  std::vector<juce::Point<float>>& points);

// A layer of the glow: the pixels within the radius of the curve (what a stroke
// twice as wide with curved joints and rounded caps covers), blended with the
// colour at this alpha.
struct GlowBand
{
    float radius = 0.0f;
    juce::uint8 alpha = 0;
};

// Blends up to three layers of a graph polyline (pixel coordinates, x strictly
// increasing) into the RGB or ARGB pixels inside the clip, each over the one
// before, as strokes laid in that order would. Coverage is sampled at four points
// across each pixel column (two for faint layers) and exact along it.
void fillGlowBands (juce::Image::BitmapData& pixels, juce::Rectangle<int> clip,
                    const std::vector<juce::Point<float>>& points, juce::Colour colour,
                    const std::vector<GlowBand>& bands);
} // namespace detail
} // namespace tvn::quill
