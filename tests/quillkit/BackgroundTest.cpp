#include "support/GuiTesting.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tvn::quill;
using lirra::test::colourDistance;
using lirra::test::over;
using lirra::test::renderComponent;

namespace
{
// Number of pixels that differ between two images of one size.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}

// Mean colour over a block of image pixels (the grain averages out).
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> block)
{
    double r = 0, g = 0, b = 0;
    for (int y = block.getY(); y < block.getBottom(); ++y)
        for (int x = block.getX(); x < block.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    const auto n = static_cast<double> (block.getWidth() * block.getHeight());
    return juce::Colour (static_cast<juce::uint8> (std::lround (r / n)), static_cast<juce::uint8> (std::lround (g / n)),
                         static_cast<juce::uint8> (std::lround (b / n)));
}

// The mean a flat colour takes under the film grain over the same block: the specks
// lighten a dark colour more than they darken it.
juce::Colour underGrain (juce::Colour flat, juce::Rectangle<int> block, float scale)
{
    juce::Image image (juce::Image::ARGB, block.getRight(), block.getBottom(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (flat);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setTiledImageFill (detail::grainTile(), 0, 0, 0.07f);
    g.fillAll();
    return meanColour (image, block);
}
} // namespace

TEST (Background, TheSameSeedRendersTheSamePixelsAndAnotherSeedDiffers)
{
    const auto a = QuillmereBackground::render (320, 200, 1.0f, 7);
    const auto b = QuillmereBackground::render (320, 200, 1.0f, 7);
    const auto c = QuillmereBackground::render (320, 200, 1.0f, 8);
    EXPECT_EQ (differingPixels (a, b), 0);
    // The sprigs and the haze move: a good share of the picture changes.
    EXPECT_GT (differingPixels (a, c), 320 * 200 / 20);

    // The haze and the grain are deterministic too.
    EXPECT_EQ (differingPixels (detail::hazeImage (3), detail::hazeImage (3)), 0);
    EXPECT_GT (differingPixels (detail::hazeImage (3), detail::hazeImage (4)), 64 * 42 / 4);
    EXPECT_EQ (detail::grainTile().getWidth(), 256);
    EXPECT_EQ (&detail::grainTile(), &detail::grainTile());

    // Any seed is valid, the extremes included.
    EXPECT_EQ (QuillmereBackground::render (16, 16, 1.0f, std::numeric_limits<int>::min()).getWidth(), 16);
}

TEST (Background, RendersOnlyWhenTheSizeOrTheScaleChanges)
{
    QuillmereBackground background (7);
    EXPECT_TRUE (background.isOpaque());
    bool self = true, children = true;
    background.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    background.setSize (200, 120);
    EXPECT_EQ (background.renderCount(), 0);
    renderComponent (background, 1.0f);
    renderComponent (background, 1.0f);
    EXPECT_EQ (background.renderCount(), 1);

    const auto twice = renderComponent (background, 2.0f);
    EXPECT_EQ (background.renderCount(), 2);
    EXPECT_EQ (twice.getWidth(), 400);
    renderComponent (background, 2.0f);
    EXPECT_EQ (background.renderCount(), 2);

    renderComponent (background, 1.0f);  // back on a display at scale 1
    EXPECT_EQ (background.renderCount(), 3);

    background.setSize (220, 120);
    renderComponent (background, 1.0f);
    EXPECT_EQ (background.renderCount(), 4);

    background.setSeed (8);
    renderComponent (background, 1.0f);
    EXPECT_EQ (background.renderCount(), 5);

    // Beyond 4x the artwork is made at 4x and stretched: scales 5 and 6 share one render.
    renderComponent (background, 5.0f);
    renderComponent (background, 6.0f);
    EXPECT_EQ (background.renderCount(), 6);
}

// A repaint of a few scattered areas draws in them exactly what a whole paint
// draws there, at whole and fractional display scales.
TEST (Background, APartialRepaintDrawsWhatAWholePaintDraws)
{
    QuillmereBackground background (7);
    background.setSize (1024, 600);
    for (const float scale : { 1.0f, 1.5f, 1.37f, 2.0f })
    {
        const auto whole = renderComponent (background, scale, juce::Colours::magenta);
        juce::RectangleList<int> areas;
        for (const auto& area : { juce::Rectangle<int> (602, 152, 26, 9), juce::Rectangle<int> (28, 88, 552, 3),
                                  juce::Rectangle<int> (650, 500, 346, 20), juce::Rectangle<int> (1000, 590, 30, 30),
                                  juce::Rectangle<int> (0, 0, 1, 1) })
            areas.add (area);
        auto partial = whole.createCopy();
        {
            juce::Graphics g (partial);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (areas);
            g.fillAll (juce::Colours::magenta);
            background.paintEntireComponent (g, true);
        }
        int differing = 0;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
                differing += lirra::test::colourDistance (whole.getPixelAt (x, y), partial.getPixelAt (x, y)) > 1 ? 1 : 0;
        EXPECT_EQ (differing, 0) << scale;

        // And the whole paint is the artwork drawn as an image over the bounds (at
        // a fractional scale the outermost pixels may blend their neighbours apart).
        juce::Image drawn (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
        {
            juce::Graphics g (drawn);
            g.fillAll (juce::Colours::magenta);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.drawImage (background.artwork (scale), background.getLocalBounds().toFloat());
        }
        int inside = 0;
        for (int y = 2; y < whole.getHeight() - 2; ++y)
            for (int x = 2; x < whole.getWidth() - 2; ++x)
                inside += lirra::test::colourDistance (whole.getPixelAt (x, y), drawn.getPixelAt (x, y)) > 1 ? 1 : 0;
        EXPECT_EQ (inside, 0) << scale;
    }
}

TEST (Background, TheBaseGradientShowsAtTheCentreAndTheVignetteDarkensTheCorner)
{
    const int w = 1024, h = 600;
    const auto top = lightened (palette::background, 0.9615385f);
    const auto bottom = darkened (palette::background, 0.89285713f);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = QuillmereBackground::render (w, h, scale, 7);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (w * scale));
        const auto block = [scale] (int x, int y) { return juce::Rectangle<int> (x, y, 16, 16) * scale; };

        // At the vignette's centre (0.5 w, 0.42 h) only the base gradient shows (the haze is faint there).
        const auto middle = block (w / 2 - 8, static_cast<int> (0.42f * h) - 8);
        EXPECT_LE (colourDistance (meanColour (image, middle), underGrain (top.interpolatedWith (bottom, 0.42f), middle, scale)),
                   1)
            << scale;

        // Near the top-left corner the vignette is almost at its edge strength.
        const juce::Point<float> c (0.5f * w, 0.42f * h), edge (0.0f, -0.05f * h), p (10.0f, 10.0f);
        const auto t = (c.getDistanceFrom (p) / c.getDistanceFrom (edge) - 0.55f) / 0.45f;
        const auto expected = over (top.interpolatedWith (bottom, 10.0f / h),
                                    juce::Colours::black.withAlpha (static_cast<juce::uint8> (std::lround (128.0f * t))));
        EXPECT_LE (colourDistance (meanColour (image, block (2, 2)), underGrain (expected, block (2, 2), scale)), 1)
            << scale;
    }
}
