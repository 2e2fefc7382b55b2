/*
 * Generates a decorative backdrop from an integer seed and keeps it as an image. Painting asks for
 * the artwork at the display's scale, which renders only when the cached image is missing or was
 * made for another scale or size. A render stacks its layers from back to front: gradient, haze,
 * sprigs, vignette, grain, frame. The random parts draw from seeded generators in a fixed
 * sequence, so adding, removing or reordering a draw changes the picture for existing seeds. The
 * grain tiles are shared by all instances and do not depend on the seed.
 */
#include "quillkit/QuillmereBackground.h"

#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace tvn::quill
{
namespace detail
{
namespace
{
// Uniform values in [0, 1) with 24 bits each, one engine output per value, so the
// artwork is the same on every platform and standard library.
class Uniform
{
public:
    explicit Uniform (std::uint32_t seed) : engine (seed) {}

    // The shift keeps the upper 24 of 32 bits, as many as a float holds exactly, so the largest
    // result is 16777215 / 16777216 and still below 1.
    float next() { return static_cast<float> (engine() >> 8) / 16777216.0f; }

private:
    std::mt19937 engine;
};

// Seeds are combined in unsigned arithmetic: any int seed is valid.
std::uint32_t mix (int seed, std::uint32_t factor, std::uint32_t offset)
{
    // Negative seeds wrap modulo 2^32: seed -1 with factor 31 and offset 11 gives 4294967276.
    return static_cast<std::uint32_t> (seed) * factor + offset;
}

// For f in 0..1 the slope is zero at both ends, so neighbouring grid cells meet without a visible
// crease.
float smooth (float f) { return f * f * (3.0f - 2.0f * f); }

// Smoothed bilinear lookup in a rows x columns grid of values, at v and r in 0..1.
float gridValue (const std::vector<float>& grid, int rows, int columns, float v, float r)
{
    const int cellsDown = rows - 1;
    const int cellsAcross = columns - 1;
    // At v = 1 the floor would name a cell past the end. With 9 rows it gives 8, is held to 7, and
    // the fraction becomes 1, which yields the last row. The grid needs at least two rows and two
    // columns.
    const int e = std::min (static_cast<int> (std::floor (static_cast<float> (cellsDown) * v)), cellsDown - 1);
    const int q = std::min (static_cast<int> (std::floor (static_cast<float> (cellsAcross) * r)), cellsAcross - 1);
    const float fy = smooth (static_cast<float> (cellsDown) * v - static_cast<float> (e));
    const float fx = smooth (static_cast<float> (cellsAcross) * r - static_cast<float> (q));
    const auto at = [&] (int row, int column) { return grid[static_cast<size_t> (row * columns + column)]; };
    const float top = at (e, q) + (at (e, q + 1) - at (e, q)) * fx;
    const float bottom = at (e + 1, q) + (at (e + 1, q + 1) - at (e + 1, q)) * fx;
    return top + (bottom - top) * fy;
}

std::vector<float> drawGrid (Uniform& random, int rows, int columns)
{
    std::vector<float> grid (static_cast<size_t> (rows * columns));
    for (auto& value : grid)
        value = random.next();
    return grid;
}

// Standard normal deviates by the polar method; the second of each pair is kept for
// the next call.
class Gaussian
{
public:
    // Keeps a reference, so the uniform source must outlive this object and both advance the same
    // sequence.
    explicit Gaussian (Uniform& u) : uniform (u) {}

    float next()
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }
        float a, b, s;
        do
        {
            a = 2.0f * uniform.next() - 1.0f;
            b = 2.0f * uniform.next() - 1.0f;
            // Points outside the unit circle are rejected, and so is the origin, where the
            // logarithm and division below would break down. The number of uniform values used per
            // pair therefore varies.
            s = a * a + b * b;
        } while (s >= 1.0f || s == 0.0f);
        const float m = std::sqrt (-2.0f * std::log (s) / s);
        spare = b * m;
        hasSpare = true;
        return a * m;
    }

private:
    Uniform& uniform;
    float spare = 0.0f;
    bool hasSpare = false;
};
} // namespace

juce::Image hazeImage (int seed)
{
    constexpr int width = 64, height = 42;
    Uniform random (mix (seed, 31, 11));
    // The coarse grid must be drawn before the fine one, as both take their values from the same
    // generator.
    const auto coarse = drawGrid (random, 9, 14);
    const auto fine = drawGrid (random, 17, 27);
    const auto tint = palette::accent.interpolatedWith (palette::accentDeep, 0.4f);

    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int i = 0; i < height; ++i)
    {
        const float v = static_cast<float> (i) / static_cast<float> (height - 1);
        for (int j = 0; j < width; ++j)
        {
            const float r = static_cast<float> (j) / static_cast<float> (width - 1);
            // The two weights sum to 1, so the noise lies between 0.35 and 1 and dims the glow
            // without blotting it out.
            const float noise = (0.35f * gridValue (fine, 17, 27, v, r) + 0.65f * gridValue (coarse, 9, 14, v, r)) * 0.65f
                                + 0.35f;
            // Three soft lobes: one at the bottom right corner, the strongest at the bottom left,
            // and a faint one at the top just right of the middle.
            const float glow = 0.45f * std::exp (-(6.0f * (1.0f - r) * (1.0f - r) + 5.0f * (1.0f - v) * (1.0f - v)))
                               + 0.6f * std::exp (-(7.0f * r * r + 4.0f * (1.0f - v) * (1.0f - v)))
                               + 0.3f * std::exp (-(4.0f * (r - 0.55f) * (r - 0.55f) + 12.0f * v * v));
            const float strength = std::clamp (glow * noise, 0.0f, 1.0f);
            // At full strength the alpha byte is only 22 of 255.
            pixels.setPixelColour (j, i, withAlphaFactor (tint, 0.085f * strength));
        }
    }
    return image;
}

const juce::Image& grainTile()
{
    // A function-local static is initialised once, even when several threads arrive together.
    static const juce::Image tile = []
    {
        constexpr int size = 256;
        Uniform random (77);
        Gaussian gaussian (random);
        juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // The sign picks white or black and the magnitude the alpha: -0.5 becomes black
                // with alpha 128. Deviates beyond about 2.2 are clipped.
                const float c = std::clamp (0.45f * gaussian.next(), -1.0f, 1.0f);
                const auto alpha = static_cast<juce::uint8> (std::lround (std::abs (c) * 255.0f));
                pixels.setPixelColour (x, y, (c > 0.0f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            }
        return image;
    }();
    return tile;
}

juce::Image grainTileAt (float scale)
{
    // The tile drawn once at each whole-pixel tile size, so a render can tile it
    // without resampling every pixel of the window. Message thread only.
    static std::vector<std::pair<int, juce::Image>> scaled;
    const auto size = 256.0f * scale;
    if (scale == 1.0f)
        return grainTile();
    // Scale 1.25 gives 320 pixels and is accepted; 1.1 gives 281.6, which would not tile on pixel
    // boundaries, so the caller gets an invalid image and must fill another way.
    if (size != std::floor (size) || size > 4096.0f)
        return {};

    const auto pixels = static_cast<int> (size);
    for (const auto& [tileSize, image] : scaled)
        if (tileSize == pixels)
            return image;

    juce::Image image (juce::Image::ARGB, pixels, pixels, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setFillType (juce::FillType (grainTile(), juce::AffineTransform::scale (scale)));
        g.fillAll();
    }
    // Copies of a juce::Image share their pixels, so the stored and the returned image are the
    // same tile and must not be drawn into.
    scaled.emplace_back (pixels, image);
    return image;
}
} // namespace detail

QuillmereBackground::QuillmereBackground (int initialSeed) : seed (initialSeed)
{
    // Being opaque spares JUCE from painting what lies behind, which obliges paint to cover the
    // whole bounds.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

void QuillmereBackground::setSeed (int newSeed)
{
    if (newSeed == seed)
        return;
    seed = newSeed;
    // The cache check does not compare seeds, so emptying the cache is what forces a new
    // rendering.
    cache = {};
    repaint();
}

float QuillmereBackground::artworkScale (float pixelScale) noexcept
{
    // The finite test comes first because clamp would pass NaN through, and NaN never equals the
    // cached scale, so each paint would render again. 0.5 becomes 1, and 6 becomes 4.
    return std::isfinite (pixelScale) ? std::clamp (pixelScale, 1.0f, 4.0f) : 1.0f;
}

const juce::Image& QuillmereBackground::artwork (float pixelScale)
{
    const auto scale = artworkScale (pixelScale);
    const auto bounds = getLocalBounds();
    // Local bounds start at the origin, so moving the component keeps the cache; only a new size
    // or scale replaces it.
    if (cache.isNull() || scale != cachedScale || bounds != cachedBounds)
    {
        cache = render (bounds.getWidth(), bounds.getHeight(), scale, seed);
        cachedScale = scale;
        cachedBounds = bounds;
        ++renders;
    }
    return cache;
}

void QuillmereBackground::paint (juce::Graphics& g)
{
    const auto& image = artwork (g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto bounds = getLocalBounds();
    if (image.isNull() || bounds.isEmpty())
        return;

    // A whole paint copies the image. Under a partial repaint the artwork is a fill
    // of the bounds, stretched over them: the renderer then draws it rectangle by
    // rectangle of the area being repainted, where as an image it would first clip
    // the image's whole area to those rectangles, which for a window of scattered
    // small repaints (meters, captions, activity bars) cost more than the drawing.
    if (g.getClipBounds().contains (bounds))
    {
        g.drawImage (image, bounds.toFloat());
        return;
    }
    // The factors come from the image's real size because that was rounded: 101 points at scale
    // 1.25 make 126 pixels, and 101 / 126 covers the bounds exactly where 1 / 1.25 would fall
    // short.
    g.setFillType (juce::FillType (image, juce::AffineTransform::scale (
                                              static_cast<float> (bounds.getWidth()) / static_cast<float> (image.getWidth()),
                                              static_cast<float> (bounds.getHeight()) / static_cast<float> (image.getHeight()))));
    g.fillRect (bounds);
}

juce::Image QuillmereBackground::render (int width, int height, float scale, int seed)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // The artwork is opaque: without an alpha channel every window repaint copies it
    // instead of blending it.
    juce::Image image (juce::Image::RGB, std::max (1, juce::roundToInt (w * scale)),
                       std::max (1, juce::roundToInt (h * scale)), true, juce::SoftwareImageType());

    // The full-image layers are filled in pixel coordinates (the points scaled here),
    // which keeps the renderer on its untransformed paths; the sprigs are drawn in
    // logical coordinates.
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // Slightly lighter at the top than at the bottom: the background's red of 23 runs from 32 down
    // to 21.
    g.setGradientFill (juce::ColourGradient (lightened (palette::background, 0.9615385f), 0.0f, 0.0f,
                                             darkened (palette::background, 0.89285713f), 0.0f, h * scale, false));
    g.fillAll();

    g.drawImage (detail::hazeImage (seed), { 0.0f, 0.0f, w * scale, h * scale });

    {
        // A second context on the same image confines the scaling transform to the sprigs; g stays
        // in pixel coordinates for the layers that follow.
        juce::Graphics logical (image);
        logical.addTransform (juce::AffineTransform::scale (scale));
        // The large sprig leans right from the bottom left corner; the other, under half its
        // height and much fainter, leans left from the bottom right. Different factors and offsets
        // give each its own sequence, with seed 0 becoming 3 and 5.
        drawBotanical (logical, { 0.0f, h }, 0.44f * h, 1.0f, static_cast<int> (detail::mix (seed, 7, 3)), 1.0f);
        drawBotanical (logical, { w, h }, 0.2f * h, -1.0f, static_cast<int> (detail::mix (seed, 13, 5)), 0.22f);
    }

    // Radial: the second point only sets the radius. At 1000 x 600 and scale 1 the centre is (500,
    // 252) and the radius about 574, so the darkening starts some 316 pixels out and stays at
    // alpha 128 beyond the radius.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 0.5f * w * scale, 0.42f * h * scale,
                                   withAlphaByte (juce::Colours::black, 128), 0.0f, -0.05f * h * scale, true);
    vignette.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (vignette);
    g.fillAll();

    const auto grain = detail::grainTileAt (scale);
    if (grain.isValid())
    {
        g.setTiledImageFill (grain, 0, 0, 0.07f);
    }
    else
    {
        g.setFillType (juce::FillType (detail::grainTile(), juce::AffineTransform::scale (scale)));
        // Set after the fill type, which carries its own opacity and would replace an earlier one.
        g.setOpacity (0.07f);
    }
    g.fillAll();

    g.setColour (withAlphaByte (juce::Colours::white, 9));
    // One logical point thick, hence scale pixels, and drawn last so that no layer dims it.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w * scale, h * scale), scale);
    return image;
}

void QuillmereBackground::drawBotanical (juce::Graphics& g, juce::Point<float> base, float height, float direction,
                                         int seed, float opacity)
{
    struct Leaf
    {
        float x, y, size;
    };

    detail::Uniform random (static_cast<std::uint32_t> (seed));
    juce::Path stems;
    std::vector<Leaf> leaves;

    // Every draw is taken into a named value first: the order of the draws is the artwork.
    std::function<void (juce::Point<float>, float, float, int)> grow;
    grow = [&] (juce::Point<float> from, float angle, float length, int depth)
    {
        const float wobble = (random.next() - 0.5f) * 0.35f;
        // Angles are measured from straight up, positive to the right; y grows downwards, hence
        // the minus.
        const juce::Point<float> end (from.x + length * std::sin (angle), from.y - length * std::cos (angle));
        const auto middle = (from + end) * 0.5f;
        // The control point is shifted at right angles to the stem, by at most about 5 percent of
        // its length.
        const juce::Point<float> control (middle.x + length * std::cos (angle) * wobble * 0.3f,
                                          middle.y + length * std::sin (angle) * wobble * 0.3f);
        stems.startNewSubPath (from);
        stems.quadraticTo (control, end);

        // Depth bounds the recursion, and short twigs end earlier. Each tip takes one more draw,
        // for a size from 1 to 2.
        if (depth == 0 || length < 6.0f)
        {
            const float size = 1.0f + random.next();
            leaves.push_back ({ end.x, end.y, size });
            return;
        }

        // The cast truncates towards zero, giving two or three children: a draw of 0.3 gives -0.6,
        // then 0, so 2; 0.7 gives -1.4, then -1, so 3.
        const int children = 2 - static_cast<int> (-2.0f * random.next());
        for (int i = 0; i < children; ++i)
        {
            const float childLength = length * (0.25f * random.next() + 0.55f);
            const float childAngle = angle + (random.next() - 0.5f) * 1.1f;
            // Depth first: this child's whole subtree takes its draws before the next sibling's
            // length is drawn.
            grow (end, childAngle, childLength, depth - 1);
        }
    };

    for (int i = 0; i < 4; ++i)
    {
        const float x = base.x + direction * height * 0.12f * random.next();
        const float angle = direction * (0.35f * random.next() + 0.05f);
        const float length = height * (0.1f * random.next() + 0.24f);
        // Starting 4 points below the base hides the cut stem ends under the image's lower edge.
        grow ({ x, base.y + 4.0f }, angle, length, 4);
    }

    g.setColour (withAlphaFactor (darkened (palette::accentDeep, 0.6666667f), 0.5f * opacity));
    // All stems form one path stroked once, so translucent crossings do not build up into darker
    // spots.
    g.strokePath (stems, juce::PathStrokeType (0.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    for (const auto& leaf : leaves)
    {
        // Three to seven blossoms by the same truncation: a draw of 0.5 gives -2.5, then -2, so 5.
        const int blossoms = 3 - static_cast<int> (-5.0f * random.next());
        for (int b = 0; b < blossoms; ++b)
        {
            const float y = leaf.y + (random.next() - 0.5f) * 5.0f;
            const float x = leaf.x + (random.next() - 0.5f) * 7.0f;
            const float rb = leaf.size * (0.85f * random.next() + 0.55f);
            g.setColour (withAlphaFactor (palette::accent, 0.035f * opacity));
            // A faint halo of three times the blossom's radius, laid down first so that the
            // blossom sits on top of it.
            g.fillEllipse (x - 3.0f * rb, y - 3.0f * rb, 6.0f * rb, 6.0f * rb);
            const float towardLight = random.next();
            const float strength = random.next();
            g.setColour (withAlphaFactor (palette::accent.interpolatedWith (palette::accentLight, towardLight),
                                          (0.3f * strength + 0.22f) * opacity));
            g.fillEllipse (x - rb, y - rb, 2.0f * rb, 2.0f * rb);
        }
    }
}
} // namespace tvn::quill
