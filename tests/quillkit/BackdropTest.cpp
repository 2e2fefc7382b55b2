// The cached backdrop of the large views: what it shows must not depend on
// whether it is cached, and the cache is made again exactly when what it holds
// changes.
#include "support/GuiTesting.h"
#include "quillkit/Backdrop.h"
#include "quillkit/BackdropTesting.h"
#include "quillkit/Drawing.h"
#include "quillkit/GraphGlow.h"
#include "quillkit/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using lirra::test::BackdropScene;
using lirra::test::compareImages;
using tvn::quill::Backdrop;

// A view with a static frame and grid under a live, jagged glowing curve whose
// phase moves with every paint's value.
class CurveView : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        backdrop.paint (
            g,
            [this] (juce::Graphics& under)
            {
                tvn::quill::drawPanelFrame (under, getLocalBounds().toFloat(), 1.0f);
                under.setColour (tvn::quill::palette::divider);
                for (float y = 20.0f; y < static_cast<float> (getHeight()); y += 20.0f)
                    under.fillRect (juce::Rectangle<float> (8.0f, y, static_cast<float> (getWidth()) - 16.0f, 0.6f));
            },
            [this] (Backdrop::Frame& frame)
            {
                juce::Path curve;
                const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
                for (int i = 0; i < 90; ++i)
                {
                    const auto x = 10.0f + static_cast<float> (i) * (w - 20.0f) / 89.0f;
                    const auto y = 0.5f * h + 0.35f * h * std::sin (0.7f * static_cast<float> (i) + phase)
                                   * (i % 3 == 0 ? 1.0f : -0.6f);
                    if (i == 0)
                        curve.startNewSubPath (x, y);
                    else
                        curve.lineTo (x, y);
                }
                if (withCurve)
                    tvn::quill::strokeGlowGraph (frame, curve, tvn::quill::palette::accent, 1.5f, 1.0f);
                frame.graphics.setColour (tvn::quill::palette::text);
                frame.graphics.fillRect (juce::Rectangle<float> (12.0f, 6.0f, 40.0f * phase, 3.0f));
            },
            key);
    }

    float phase = 1.0f;
    bool withCurve = true;
    juce::int64 key = 0;
    Backdrop backdrop { *this };
};

// Cached and plain renders agree: exactly (but for rounding) in the artwork and
// the static and live layers drawn by the renderer, which shows any offset, seam
// or scale error; within anti-aliasing in the glowing curves, which the cached
// frame blends by columns and the plain one through the stroker.
TEST (Backdrop, ViewsOverTheArtworkLookTheSameCachedAndPlain)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        BackdropScene<CurveView> cached (true), plain (false);
        ASSERT_TRUE (cached.view->backdrop.isOverArtwork());
        ASSERT_FALSE (plain.view->backdrop.isOverArtwork());
        cached.view->withCurve = plain.view->withCurve = false;
        const auto layers = compareImages (lirra::test::renderComponent (cached.root, scale),
                                           lirra::test::renderComponent (plain.root, scale));
        EXPECT_LE (layers.largest, 2);

        cached.view->withCurve = plain.view->withCurve = true;
        const auto curve = compareImages (lirra::test::renderComponent (cached.root, scale),
                                          lirra::test::renderComponent (plain.root, scale));
        EXPECT_LE (curve.largest, 40);
        EXPECT_LT (curve.mean, 6.0);
        EXPECT_EQ (cached.view->backdrop.renderCount(), 1);
    }
}

TEST (Backdrop, TheImageIsMadeAgainOnlyWhenWhatItHoldsChanges)
{
    BackdropScene<CurveView> scene (true);
    auto& view = *scene.view;
    const auto renders = [&] { return view.backdrop.renderCount(); };
    const auto render = [&] (float scale) { lirra::test::renderComponent (scene.root, scale); };

    render (1.0f);
    EXPECT_EQ (renders(), 1);

    // The live layer changing is a plain repaint.
    view.phase = 2.0f;
    render (1.0f);
    render (1.0f);
    EXPECT_EQ (renders(), 1);

    view.key = Backdrop::keyOf ({ 1.5, 20.0 });
    render (1.0f);
    EXPECT_EQ (renders(), 2);
    view.key = Backdrop::keyOf ({ 1.5, 20.0 });
    render (1.0f);
    EXPECT_EQ (renders(), 2);

    view.setTopLeftPosition (40, 23);
    render (1.0f);
    EXPECT_EQ (renders(), 3);

    view.setSize (300, 187);
    render (1.0f);
    EXPECT_EQ (renders(), 4);

    render (2.0f);
    EXPECT_EQ (renders(), 5);
    render (2.0f);
    EXPECT_EQ (renders(), 5);

    scene.artwork.setSeed (11);
    render (2.0f);
    EXPECT_EQ (renders(), 6);
}

TEST (Backdrop, HiddenViewsLetTheImageGoAndMakeItAgainWhenShown)
{
    BackdropScene<CurveView> scene (true);
    auto& view = *scene.view;
    lirra::test::renderComponent (scene.root);
    ASSERT_TRUE (view.backdrop.holdsImage());

    view.setVisible (false);
    EXPECT_FALSE (view.backdrop.holdsImage());

    view.setVisible (true);
    lirra::test::renderComponent (scene.root);
    EXPECT_TRUE (view.backdrop.holdsImage());
    EXPECT_EQ (view.backdrop.renderCount(), 2);
}

// Only a view straight over the artwork is opaque and cached; one on its own, or
// placed while caching is off, paints through and keeps no image.
TEST (Backdrop, OnlyViewsOverTheArtworkAreCached)
{
    CurveView alone;
    alone.setSize (200, 100);
    EXPECT_FALSE (alone.backdrop.isOverArtwork());
    EXPECT_FALSE (alone.isOpaque());
    lirra::test::renderComponent (alone, 2.0f);
    EXPECT_EQ (alone.backdrop.renderCount(), 0);
    EXPECT_FALSE (alone.backdrop.holdsImage());

    BackdropScene<CurveView> cached (true), plain (false);
    EXPECT_TRUE (cached.view->isOpaque());
    EXPECT_FALSE (plain.view->isOpaque());

    // Taken off the window, the view paints through again.
    cached.root.removeChildComponent (cached.view.get());
    EXPECT_FALSE (cached.view->backdrop.isOverArtwork());
    EXPECT_FALSE (cached.view->isOpaque());
    EXPECT_FALSE (cached.view->backdrop.holdsImage());
}
} // namespace
