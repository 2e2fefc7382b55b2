/*
 * Draws a curve with two soft glow bands under a crisp stroke, writing the bands straight into the
 * frame's pixels when it exposes them and the path is a single left-to-right polyline. graphPoints
 * checks that shape and maps it to pixels, fillGlowBands clips and picks the pixel format, and
 * fillBands sweeps the columns, gathering vertical spans from addCapsuleSpan into one
 * ColumnCoverage per layer. Any other path goes through strokeGlowPath instead.
 */
#include "widgets/GraphGlow.h"

#include "widgets/Drawing.h"
#include "widgets/Palette.h"

#include <algorithm>
#include <cmath>

namespace tvn::quill
{
namespace detail
{
namespace
{
// The samples sit at 0.125, 0.375, 0.625 and 0.875 of a column and weigh a quarter each. Vertical
// extents are computed exactly, so only the horizontal direction is sampled.
constexpr int samplesPerColumn = 4;

// The part of the vertical line x = at within r of the segment a..b (a.x < b.x,
// or a == b for a single point), widened into [lo, hi]; false when there is none.
bool addCapsuleSpan (juce::Point<float> a, juce::Point<float> b, float r, float at, float& lo, float& hi, bool any)
{
    // One interval is enough for a connected curve: each of its points within r of the line covers
    // its own height there, and those heights join without a gap.
    const auto take = [&] (float from, float to)
    {
        lo = any ? std::min (lo, from) : from;
        hi = any ? std::max (hi, to) : to;
        any = true;
    };

    // The round ends.
    for (const auto p : { a, b })
        if (const auto dx = at - p.x; std::abs (dx) <= r)
        {
            // Half the chord the line cuts from the end circle: r = 5 and dx = 3 give h = 4.
            const auto h = std::sqrt (r * r - dx * dx);
            take (p.y - h, p.y + h);
        }

    // The band along the segment: a + t (b - a) + u n with t in 0..1 and u in -r..r,
    // n the unit normal; on the line it is the centre line's y plus u L / dx.
    const auto d = b - a;
    // A single point has zero length and would divide by zero below; its round ends already cover
    // it.
    if (d.x > 0.0f)
    {
        const auto length = std::hypot (d.x, d.y);
        const auto k = d.y / length;  // how far x moves per unit of u
        auto uLow = -r, uHigh = r;
        if (k == 0.0f)
        {
            // On a level segment x does not depend on u, so the line crosses the whole band or
            // misses it, and dividing by k is impossible.
            if (at < a.x || at > b.x)
                return any;
        }
        else
        {
            // These are the offsets u at which the line meets the band's two short edges, t = 0
            // and t = 1. Their order follows the sign of k, hence the min and max.
            const auto u1 = (a.x - at) / k, u2 = (b.x - at) / k;
            uLow = std::max (uLow, std::min (u1, u2));
            uHigh = std::min (uHigh, std::max (u1, u2));
        }
        if (uLow <= uHigh)
        {
            const auto centre = a.y + (at - a.x) * d.y / d.x;
            // A segment rising 4 over 3 has length 5 and stretch 5/3, so an offset of 3 across the
            // band lies 5 along the column.
            const auto stretch = length / d.x;
            take (centre + uLow * stretch, centre + uHigh * stretch);
        }
    }
    return any;
}

// Coverage of one layer down a pixel column: partial amounts per row, and whole
// rows as steps of a running sum.
struct ColumnCoverage
{
    std::vector<float> rows, steps;

    // A span may end exactly at count, so index count has to exist in both vectors.
    explicit ColumnCoverage (int count)
        : rows (static_cast<size_t> (count) + 1, 0.0f), steps (static_cast<size_t> (count) + 2, 0.0f)
    {
    }

    // One sample's span [lo, hi] (rows from the clip's top, within 0..count), of weight w.
    void add (float lo, float hi, float w)
    {
        // Adding 1.5 to 3.25 with weight 0.25 puts 0.125 in row 1 and 0.0625 in row 3, and steps
        // up at 2 and down at 3, so resolve gives row 2 the full 0.25.
        const auto first = static_cast<size_t> (lo), last = static_cast<size_t> (hi);
        if (first == last)
        {
            rows[first] += (hi - lo) * w;
            return;
        }
        rows[first] += (static_cast<float> (first + 1) - lo) * w;
        steps[first + 1] += w;
        steps[last] -= w;
        rows[last] += (hi - static_cast<float> (last)) * w;
    }

    // Rows from..to then hold their whole coverage; the steps are cleared.
    void resolve (int from, int to)
    {
        float run = 0.0f;
        for (auto row = static_cast<size_t> (from); row <= static_cast<size_t> (to); ++row)
        {
            run += steps[row];
            steps[row] = 0.0f;
            rows[row] += run;
        }
        // A span that reaches the clip's bottom leaves its closing step one past the last row;
        // left there, it would leak into the next column.
        steps[static_cast<size_t> (to) + 1] = 0.0f;
    }
};

// The framework's own blend of a solid colour at an edge table's coverage level.
template <typename Pixel>
void blendCoverage (Pixel& pixel, const juce::PixelARGB& colour, float coverage)
{
    const auto level = static_cast<int> (coverage * 255.0f + 0.5f);
    if (level >= 255)
        pixel.blend (colour);
    else if (level > 0)
        pixel.blend (colour, static_cast<juce::uint32> (level));
}

template <typename Pixel>
void fillBands (juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                juce::Colour colour, GlowBand outer, GlowBand inner)
{
    // The larger radius bounds both layers, so they share one column range and one window of
    // segments.
    const auto reach = std::max (outer.radius, inner.radius);
    const auto firstColumn = std::max (clip.getX(), static_cast<int> (std::floor (points.front().x - reach)));
    const auto endColumn = std::min (clip.getRight(), static_cast<int> (std::ceil (points.back().x + reach)));
    const auto rows = clip.getHeight();
    const auto top = static_cast<float> (clip.getY());
    const auto outerColour = colour.withAlpha (outer.alpha).getPixelARGB();
    const auto innerColour = colour.withAlpha (inner.alpha).getPixelARGB();

    ColumnCoverage outerCoverage (rows), innerCoverage (rows);
    // A single point still makes one segment, with segmentEnd returning the point itself.
    const auto segments = std::max<size_t> (1, points.size() - 1);
    const auto segmentEnd = [&] (size_t i) { return points[std::min (i + 1, points.size() - 1)]; };
    size_t firstSegment = 0;
    const auto weight = 1.0f / static_cast<float> (samplesPerColumn);

    for (int column = firstColumn; column < endColumn; ++column)
    {
        const auto left = static_cast<float> (column), right = left + 1.0f;
        // Since x ascends, a segment whose end no longer reaches this column cannot reach a later
        // one, so the window's start only moves forward.
        while (firstSegment + 1 < segments && segmentEnd (firstSegment).x + reach < left)
            ++firstSegment;

        int lowRow = rows, highRow = -1;
        for (int k = 0; k < samplesPerColumn; ++k)
        {
            const auto at = left + (static_cast<float> (k) + 0.5f) * weight;
            float loOuter = 0.0f, hiOuter = 0.0f, loInner = 0.0f, hiInner = 0.0f;
            bool anyOuter = false, anyInner = false;
            for (auto i = firstSegment; i < segments && points[i].x - reach <= right; ++i)
            {
                anyOuter = addCapsuleSpan (points[i], segmentEnd (i), outer.radius, at, loOuter, hiOuter, anyOuter);
                anyInner = addCapsuleSpan (points[i], segmentEnd (i), inner.radius, at, loInner, hiInner, anyInner);
            }

            const auto addSpan = [&] (ColumnCoverage& coverage, float lo, float hi)
            {
                lo = std::clamp (lo - top, 0.0f, static_cast<float> (rows));
                hi = std::clamp (hi - top, 0.0f, static_cast<float> (rows));
                // Spans wholly above or below the clip collapse to nothing here; the negated test
                // also drops NaN.
                if (! (hi > lo))
                    return;
                coverage.add (lo, hi, weight);
                lowRow = std::min (lowRow, static_cast<int> (lo));
                // A span ending on the clip's bottom edge gives hi == rows, one past the last row
                // that has pixels.
                highRow = std::max (highRow, std::min (static_cast<int> (hi), rows - 1));
            };
            if (anyOuter)
                addSpan (outerCoverage, loOuter, hiOuter);
            if (anyInner)
                addSpan (innerCoverage, loInner, hiInner);
        }
        if (highRow < lowRow)
            continue;

        // Both layers are laid a pixel at a time, the outer first, as the two
        // strokes would lay them.
        outerCoverage.resolve (lowRow, highRow);
        innerCoverage.resolve (lowRow, highRow);
        for (int row = lowRow; row <= highRow; ++row)
        {
            auto& pixel = *reinterpret_cast<Pixel*> (pixels.getPixelPointer (column, clip.getY() + row));
            auto& outerShare = outerCoverage.rows[static_cast<size_t> (row)];
            auto& innerShare = innerCoverage.rows[static_cast<size_t> (row)];
            blendCoverage (pixel, outerColour, outerShare);
            blendCoverage (pixel, innerColour, innerShare);
            // Both vectors are reused for the next column and must be zero again.
            outerShare = innerShare = 0.0f;
        }
    }
}
} // namespace

// Accepts exactly one sub-path of straight lines whose x strictly increases after the transform. A
// curve, a close, a second sub-path or a repeated x gives false and an empty list.
bool graphPoints (const juce::Path& path, const juce::AffineTransform& transform, std::vector<juce::Point<float>>& points)
{
    points.clear();
    for (juce::Path::Iterator it (path); it.next();)
    {
        const bool first = points.empty();
        if ((first && it.elementType != juce::Path::Iterator::startNewSubPath)
            || (! first && it.elementType != juce::Path::Iterator::lineTo))
        {
            points.clear();
            return false;
        }
        auto p = juce::Point<float> (it.x1, it.y1).transformedBy (transform);
        if (! first && ! (p.x > points.back().x))
        {
            points.clear();
            return false;
        }
        points.push_back (p);
    }
    return ! points.empty();
}

void fillGlowBands (juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                    juce::Colour colour, GlowBand outer, GlowBand inner)
{
    // Columns and rows index the bitmap directly, so nothing outside its bounds may remain in the
    // clip.
    clip = clip.getIntersection ({ pixels.width, pixels.height });
    if (points.empty() || clip.isEmpty())
        return;
    if (pixels.pixelFormat == juce::Image::RGB)
        fillBands<juce::PixelRGB> (pixels, clip, points, colour, outer, inner);
    else if (pixels.pixelFormat == juce::Image::ARGB)
        fillBands<juce::PixelARGB> (pixels, clip, points, colour, outer, inner);
}
} // namespace detail

void strokeGlowGraph (Backdrop::Frame& frame, const juce::Path& path, juce::Colour colour, float width, float opacity)
{
    std::vector<juce::Point<float>> points;
    if (frame.pixels == nullptr || ! detail::graphPoints (path, frame.toPixels, points))
    {
        strokeGlowPath (frame.graphics, path, colour, width, opacity);
        return;
    }

    // The determinant is an area ratio: a uniform scale of 2 gives 4, and its root brings back 2.
    // With width 2 the outer radius is then 14 pixels and the inner 6.
    const auto scale = std::sqrt (std::abs (frame.toPixels.getDeterminant()));
    const auto clip = frame.graphics.getClipBounds().toFloat().transformedBy (frame.toPixels).getSmallestIntegerContainer();
    detail::fillGlowBands (*frame.pixels, clip, points, colour,
                           { 3.5f * width * scale, alphaScaled (colour, 0.07f * opacity).getAlpha() },
                           { 1.5f * width * scale, alphaScaled (colour, 0.16f * opacity).getAlpha() });

    // The line itself goes on last, over both bands.
    frame.graphics.setColour (colour);
    frame.graphics.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace tvn::quill
