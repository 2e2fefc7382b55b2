#pragma once

// Views placed over the window's artwork, cached or plain, and how far two renders of
// them differ.

#include "support/GuiTesting.h"
#include "quillkit/Backdrop.h"
#include "quillkit/QuillmereBackground.h"

#include <algorithm>
#include <memory>

namespace lirra::test
{
// A window's worth of artwork with a view over it, at an odd place.
template <typename View>
struct BackdropScene
{
    explicit BackdropScene (bool cached)
    {
        tvn::quill::Backdrop::setCachingEnabled (cached);
        root.setSize (420, 260);
        artwork.setBounds (root.getLocalBounds());
        root.addAndMakeVisible (artwork);
        view = std::make_unique<View>();
        view->setBounds (37, 23, 331, 187);
        root.addAndMakeVisible (*view);
        tvn::quill::Backdrop::setCachingEnabled (true);
    }

    juce::Component root;
    tvn::quill::QuillmereBackground artwork { 3 };
    std::unique_ptr<View> view;
};

struct ImageDifference
{
    int largest = 0;
    double mean = 0.0;  // over the pixels that differ at all
};

inline ImageDifference compareImages (const juce::Image& a, const juce::Image& b)
{
    ImageDifference d;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (const auto distance = colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)); distance > 0)
            {
                d.largest = std::max (d.largest, distance);
                d.mean += distance;
                ++differing;
            }
    d.mean /= std::max (1, differing);
    return d;
}
} // namespace lirra::test
