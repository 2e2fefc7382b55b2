#include "quillkit/GraphGlow.h"

#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tvn::quill
{
namespace detail
{
namespace
{
constexpr size_t maxBands = 3;

// Samples across a pixel column: four for a layer that shows its edges, two for
// the faint wide ones, whose edges no eye resolves.
int samplesFor (const GlowBand& band) noexcept { return band.alpha > 48 ? 4 : 2; }

// A segment of the polyline with what every column sample needs of it.
struct Segment
{
    juce::Point<float> a, b;
    float slope = 0.0f;    // dy / dx
    float stretch = 1.0f;  // length / dx: how far the band reaches up and down per unit of radius
    float inverseK = 0.0f; // length / dy: along the normal per unit of x (0 for a level segment)
};

// Widens [lo, hi] (or starts it) with [from, to].
inline void take (float from, float to, float& lo, float& hi, bool& any)
{
    lo = any ? std::min (lo, from) : from;
    hi = any ? std::max (hi, to) : to;
    any = true;
}

// The part of the vertical line x = at within r of the round end at p.
inline void addCap (juce::Point<float> p, float r, float at, float& lo, float& hi, bool& any)
{
    if (const auto dx = at - p.x; std::abs (dx) <= r)
    {
        const auto h = std::sqrt (r * r - dx * dx);
        take (p.y - h, p.y + h, lo, hi, any);
    }
}

// The part of the vertical line x = at within the band of half-width r along the
// segment: a + t (b - a) + u n with t in 0..1 and u in -r..r, n the unit normal; on
// the line it is the centre line's y plus u times the stretch.
inline void addBand (const Segment& s, float r, float at, float& lo, float& hi, bool& any)
{
    auto uLow = -r, uHigh = r;
    if (s.inverseK == 0.0f)
    {
        if (at < s.a.x || at > s.b.x)
            return;
    }
    else
    {
        const auto u1 = (s.a.x - at) * s.inverseK, u2 = (s.b.x - at) * s.inverseK;
        uLow = std::max (uLow, std::min (u1, u2));
        uHigh = std::min (uHigh, std::max (u1, u2));
    }
    if (uLow <= uHigh)
    {
        const auto centre = s.a.y + (at - s.a.x) * s.slope;
        take (centre + uLow * s.stretch, centre + uHigh * s.stretch, lo, hi, any);
    }
}

// Coverage of one layer down a pixel column: partial amounts per row, and whole
// rows as steps of a running sum. Both are non-zero only at the rows a sample's
// span starts or ends in (and the row after its start), which the caller lists.
struct ColumnCoverage
{
    std::vector<float> rows, steps;

    void reset (int count)
    {
        rows.assign (static_cast<size_t> (count) + 1, 0.0f);
        steps.assign (static_cast<size_t> (count) + 2, 0.0f);
    }

    // One sample's span [lo, hi] (rows from the clip's top, within 0..count), of weight w.
    void add (float lo, float hi, float w)
    {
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

    // The coverage of a listed row, with the running sum carried on; the row's
    // entries are cleared.
    float take (size_t row, float& run)
    {
        run += steps[row];
        steps[row] = 0.0f;
        const auto share = run + rows[row];
        rows[row] = 0.0f;
        return share;
    }
};

// The rows of one column where some layer's coverage changes: a few per sample.
struct KeyRows
{
    std::array<int, 3 * 4 * maxBands> rows {};
    size_t count = 0;

    void add (float lo, float hi)
    {
        const auto first = static_cast<int> (lo), last = static_cast<int> (hi);
        rows[count++] = first;
        if (first != last)
        {
            rows[count++] = first + 1;
            rows[count++] = last;
        }
    }

    // Sorted, each once.
    void settle()
    {
        std::sort (rows.begin(), rows.begin() + static_cast<std::ptrdiff_t> (count));
        count = static_cast<size_t> (std::unique (rows.begin(), rows.begin() + static_cast<std::ptrdiff_t> (count))
                                     - rows.begin());
    }
};

template <typename Pixel>
void fillBands (juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                juce::Colour colour, const std::vector<GlowBand>& bands)
{
    float reach = 0.0f;
    for (const auto& band : bands)
        reach = std::max (reach, band.radius);
    const auto firstColumn = std::max (clip.getX(), static_cast<int> (std::floor (points.front().x - reach)));
    const auto endColumn = std::min (clip.getRight(), static_cast<int> (std::ceil (points.back().x + reach)));
    const auto rows = clip.getHeight();
    const auto top = static_cast<float> (clip.getY());
    const auto solid = colour.withAlpha (static_cast<juce::uint8> (255)).getPixelARGB();

    // A lone point is a segment of no length: only its round end shows.
    std::vector<Segment> segments;
    segments.reserve (points.size());
    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        Segment s { points[i], points[i + 1] };
        const auto d = s.b - s.a;
        const auto length = std::hypot (d.x, d.y);
        s.slope = d.y / d.x;
        s.stretch = length / d.x;
        s.inverseK = d.y != 0.0f ? length / d.y : 0.0f;
        segments.push_back (s);
    }

    std::array<ColumnCoverage, maxBands> coverage;
    for (size_t b = 0; b < bands.size(); ++b)
        coverage[b].reset (rows);
    std::array<float, maxBands> opacity {};
    for (size_t b = 0; b < bands.size(); ++b)
        opacity[b] = static_cast<float> (bands[b].alpha) / 255.0f;

    size_t firstPoint = 0;

    for (int column = firstColumn; column < endColumn; ++column)
    {
        const auto left = static_cast<float> (column), right = left + 1.0f;
        while (firstPoint + 1 < points.size() && points[firstPoint + 1].x + reach < left)
            ++firstPoint;

        int lowRow = rows, highRow = -1;
        KeyRows keys;
        for (size_t b = 0; b < bands.size(); ++b)
        {
            const auto r = bands[b].radius;
            const auto samples = samplesFor (bands[b]);
            const auto weight = 1.0f / static_cast<float> (samples);
            for (int s = 0; s < samples; ++s)
            {
                const auto at = left + (static_cast<float> (s) + 0.5f) * weight;
                float lo = 0.0f, hi = 0.0f;
                bool any = false;
                for (auto i = firstPoint; i < points.size() && points[i].x - r <= right; ++i)
                {
                    addCap (points[i], r, at, lo, hi, any);
                    if (i < segments.size())
                        addBand (segments[i], r, at, lo, hi, any);
                }
                if (! any)
                    continue;
                lo = std::clamp (lo - top, 0.0f, static_cast<float> (rows));
                hi = std::clamp (hi - top, 0.0f, static_cast<float> (rows));
                if (! (hi > lo))
                    continue;
                coverage[b].add (lo, hi, weight);
                keys.add (lo, hi);
                lowRow = std::min (lowRow, static_cast<int> (lo));
                highRow = std::max (highRow, std::min (static_cast<int> (hi), rows - 1));
            }
        }
        if (highRow < lowRow)
            continue;
        keys.settle();

        // The layers laid over each other, the outer first, blended in one step:
        // what shows through all of them is the product of what each lets through.
        // Between two listed rows every layer's coverage is its running sum, so a
        // run of rows takes one level.
        const auto blendRows = [&] (int from, int to, float through)
        {
            const auto level = static_cast<int> ((1.0f - through) * 255.0f + 0.5f);
            if (level <= 0)
                return;
            for (int row = from; row < to; ++row)
            {
                auto& pixel = *reinterpret_cast<Pixel*> (pixels.getPixelPointer (column, clip.getY() + row));
                if (level >= 255)
                    pixel.blend (solid);
                else
                    pixel.blend (solid, static_cast<juce::uint32> (level));
            }
        };
        std::array<float, maxBands> run {};
        for (size_t k = 0; k < keys.count; ++k)
        {
            const auto row = keys.rows[k];
            float through = 1.0f;
            for (size_t b = 0; b < bands.size(); ++b)
                through *= 1.0f - std::min (coverage[b].take (static_cast<size_t> (row), run[b]), 1.0f) * opacity[b];
            if (row > highRow)
                continue;  // (a span ending exactly on the clip's bottom edge)
            blendRows (row, row + 1, through);

            const auto next = std::min (k + 1 < keys.count ? keys.rows[k + 1] : highRow + 1, highRow + 1);
            if (next > row + 1)
            {
                through = 1.0f;
                for (size_t b = 0; b < bands.size(); ++b)
                    through *= 1.0f - std::min (run[b], 1.0f) * opacity[b];
                blendRows (row + 1, next, through);
            }
        }
    }
}

} // namespace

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
        if (! std::isfinite (p.x) || ! std::isfinite (p.y) || (! first && ! (p.x > points.back().x)))
        {
            points.clear();
            return false;
        }
        points.push_back (p);
    }
    return ! points.empty();
}

void fillGlowBands (juce::Image::BitmapData& pixels, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                    juce::Colour colour, const std::vector<GlowBand>& bands)
{
    clip = clip.getIntersection ({ pixels.width, pixels.height });
    if (points.empty() || clip.isEmpty() || bands.empty() || bands.size() > maxBands)
        return;
    if (pixels.pixelFormat == juce::Image::RGB)
        fillBands<juce::PixelRGB> (pixels, clip, points, colour, bands);
    else if (pixels.pixelFormat == juce::Image::ARGB)
        fillBands<juce::PixelARGB> (pixels, clip, points, colour, bands);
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

    // The two soft layers and the curve itself, as strokeGlowPath strokes them (a
    // stroke of width w with curved joints and rounded caps covers what lies within
    // w / 2 of the curve).
    const auto scale = std::sqrt (std::abs (frame.toPixels.getDeterminant()));
    const auto clip = frame.graphics.getClipBounds().toFloat().transformedBy (frame.toPixels).getSmallestIntegerContainer();
    detail::fillGlowBands (*frame.pixels, clip, points, colour.withAlpha (1.0f),
                           { { 3.5f * width * scale, alphaScaled (colour, 0.07f * opacity).getAlpha() },
                             { 1.5f * width * scale, alphaScaled (colour, 0.16f * opacity).getAlpha() },
                             { 0.5f * width * scale, colour.getAlpha() } });
}
} // namespace tvn::quill

namespace tvn::quill
{
namespace
{
juce::Rectangle<int> pixelClip (const Backdrop::Frame& frame)
{
    return frame.graphics.getClipBounds().toFloat().transformedBy (frame.toPixels).getSmallestIntegerContainer();
}
} // namespace

void strokeGraph (Backdrop::Frame& frame, const juce::Path& path, juce::Colour colour, float width)
{
    std::vector<juce::Point<float>> points;
    if (frame.pixels == nullptr || ! detail::graphPoints (path, frame.toPixels, points))
    {
        frame.graphics.setColour (colour);
        frame.graphics.strokePath (path, juce::PathStrokeType (width));
        return;
    }
    const auto scale = std::sqrt (std::abs (frame.toPixels.getDeterminant()));
    detail::fillGlowBands (*frame.pixels, pixelClip (frame), points, colour.withAlpha (1.0f),
                           { { 0.5f * width * scale, colour.getAlpha() } });
}
} // namespace tvn::quill
