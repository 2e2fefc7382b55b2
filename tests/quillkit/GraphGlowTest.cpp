// The glow of graph curves is blended straight into pixels, column by column, in
// runs of rows: a clip must cut a run exactly where it ends, whichever row that is.
#include "quillkit/GraphGlow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using tvn::quill::detail::fillGlowBands;
using tvn::quill::detail::GlowBand;

juce::Image glowInto (juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points)
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    const std::vector<GlowBand> bands { { 7.0f, 40 }, { 3.5f, 90 }, { 1.0f, 255 } };
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    fillGlowBands (pixels, clip, points, juce::Colour (0xff6ad0c0), bands);
    return image;
}

TEST (GraphGlow, AClipCutsEveryRunOfRowsExactlyAtItsEdges)
{
    // A flat stretch (long runs of equal coverage) and a slope.
    const std::vector<juce::Point<float>> points { { 0.0f, 32.0f }, { 30.0f, 32.0f }, { 63.0f, 20.5f } };
    const auto whole = glowInto ({ 0, 0, 64, 64 }, points);

    int blended = 0;
    for (int y = 10; y < 45; ++y)
        for (int x = 0; x < 64; ++x)
            blended += whole.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
    ASSERT_GT (blended, 500) << "the glow should cover a wide band";

    // Every top and bottom edge through the glow, rows cut inside runs included.
    for (int edge = 10; edge < 46; ++edge)
    {
        for (const auto clip : { juce::Rectangle<int> (0, 0, 64, edge), juce::Rectangle<int> (0, edge, 64, 64 - edge) })
        {
            const auto part = glowInto (clip, points);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; x += 3)
                {
                    const auto expected = clip.contains (x, y) ? whole.getPixelAt (x, y) : juce::Colours::black;
                    ASSERT_EQ (part.getPixelAt (x, y), expected)
                        << "clip " << clip.toString() << ", pixel " << x << ", " << y;
                }
        }
    }
}
} // namespace
