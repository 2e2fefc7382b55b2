#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// The window's painted backdrop: a warm gradient, a soft haze, two sprigs of
// blossoming stems, a vignette, a film grain and a faint frame. The artwork is
// generated from a seed, rendered once for the size and the display's pixel scale
// and blitted from that image afterwards. Clicks pass through it.
class QuillmereBackground : public juce::Component
{
public:
    explicit QuillmereBackground (int seed = 0);

    // A new seed renders the artwork again on the next paint.
    void setSeed (int newSeed);
    int getSeed() const noexcept { return seed; }

    // How many times the artwork was rendered (a diagnostic for tests; views
    // caching what lies over it compare it to notice a new rendering).
    int renderCount() const noexcept { return renders; }

    // The artwork for the current size at a display's pixel scale (clamped to
    // 1..4), rendered first when it is not cached for them. What paint draws
    // stretched over the bounds.
    const juce::Image& artwork (float pixelScale);
    static float artworkScale (float pixelScale) noexcept;

    // The artwork for a logical size at a pixel scale: an image of the size times the
    // scale (at least 1 x 1), drawn in logical coordinates.
    static juce::Image render (int width, int height, float scale, int seed);

    void paint (juce::Graphics& g) override;

private:
    // One sprig of branching stems with blossoms, growing from a base point.
    static void drawBotanical (juce::Graphics& g, juce::Point<float> base, float height, float direction, int seed,
                               float opacity);

    juce::Image cache;
    float cachedScale = 0.0f;
    juce::Rectangle<int> cachedBounds;
    int seed = 0;
    int renders = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereBackground)
};

namespace detail
{
// The haze for a seed: 64 x 42 pixels of accent tint, made at every render.
juce::Image hazeImage (int seed);

// The film grain: 256 x 256 white and black specks, made once per process.
const juce::Image& grainTile();

// The grain tile as drawn at a display scale (256 times the scale pixels square), or
// an invalid image when that size is not a whole number of pixels.
juce::Image grainTileAt (float scale);
} // namespace detail
} // namespace tvn::quill
