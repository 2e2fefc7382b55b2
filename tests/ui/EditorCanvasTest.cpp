// The product's editor on its fixed canvas: the kit's header, background and footer as
// the product sets them up, the host's scale, and opening and closing it.
#include "plugin/LirraProcessor.h"
#include "support/GuiTesting.h"
#include "ui/LirraEditor.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace tvn::quill;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::renderComponent;

TEST (Editor, ShowsHeaderBackgroundAndFooterOnTheFixedCanvas)
{
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    EXPECT_EQ (editor.getWidth(), 1024);
    EXPECT_EQ (editor.getHeight(), 600);
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.lookAndFeel());

    auto& header = editor.header();
    EXPECT_EQ (header.getTitleText(), "Lirra");
    EXPECT_EQ (header.getSubtitle(), "Intelligent Vocal Dynamics & Tone");
    EXPECT_EQ (header.getDividers(), (std::vector<float> { 804.0f, 938.0f }));
    EXPECT_EQ (header.getTitleWidth(), 552.0f);
    EXPECT_EQ (editor.footer().getVersionText(), "1.0.0");
    EXPECT_EQ (editor.background().getSeed(), 7);

    // Everything lives on the 1024 x 600 canvas: background at the back, then header
    // and footer, in their places.
    EXPECT_EQ (editor.getChildComponent (0), &editor.canvas());
    EXPECT_EQ (editor.canvas().getBounds(), juce::Rectangle<int> (0, 0, 1024, 600));
    auto& canvas = editor.canvas();
    ASSERT_GE (canvas.getNumChildComponents(), 3);
    EXPECT_EQ (canvas.getChildComponent (0), &editor.background());
    EXPECT_EQ (canvas.getChildComponent (1), &header);
    EXPECT_EQ (canvas.getChildComponent (2), &editor.footer());
    EXPECT_EQ (editor.background().getBounds(), juce::Rectangle<int> (0, 0, 1024, 600));
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 1024, 76));
    EXPECT_EQ (editor.footer().getBounds(), juce::Rectangle<int> (28, 571, 968, 22));

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (editor, scale, juce::Colours::magenta);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (1024 * scale));
        // The opaque background covers every pixel.
        EXPECT_EQ (colourAt (image, 1023.0f, 599.0f, scale).getAlpha(), 255);
        EXPECT_GT (colourDistance (colourAt (image, 512.0f, 300.0f, scale), juce::Colours::magenta), 100);
        lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile ("editor-" + juce::String (scale)
                                                                                  + "x.png"));
    }
    EXPECT_EQ (editor.background().renderCount(), 2);
}

TEST (Editor, EveryTextUsesTheDisplayFace)
{
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    const auto faces = lirra::test::recordGlyphFaces (editor, 1.0f);
    EXPECT_GT (faces.glyphs, 40);  // brand, title, subtitle, version, maker
    EXPECT_EQ (faces.names, juce::StringArray (displayTypefaceName()));
}

TEST (Editor, HostScaleIsClampedAndResizesTheWrapper)
{
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    juce::Component wrapper;
    wrapper.setBounds (40, 30, 1024, 600);
    wrapper.addAndMakeVisible (editor);

    struct Case
    {
        float requested, applied;
    };
    for (const auto& c : { Case { 2.0f, 2.0f }, Case { 1.5f, 1.5f }, Case { 8.0f, 4.0f }, Case { 0.25f, 1.0f },
                           Case { -3.0f, 1.0f }, Case { std::numeric_limits<float>::quiet_NaN(), 1.0f },
                           Case { std::numeric_limits<float>::infinity(), 1.0f } })
    {
        editor.setScaleFactor (c.requested);
        EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (c.applied)) << c.requested;
        EXPECT_EQ (wrapper.getWidth(), juce::roundToInt (1024 * c.applied)) << c.requested;
        EXPECT_EQ (wrapper.getHeight(), juce::roundToInt (600 * c.applied)) << c.requested;
        EXPECT_EQ (wrapper.getPosition(), juce::Point<int> (40, 30)) << c.requested;
        // The editor's own canvas stays 1024 x 600.
        EXPECT_EQ (editor.getWidth(), 1024);
    }
    wrapper.removeChildComponent (&editor);
}

// A window of the canvas' own proportions (to a rounded pixel) is filled on both axes;
// a host that sizes it a few percent off gets the canvas undistorted at the smaller scale.
TEST (Editor, ScalesTheCanvasWithoutDistortingIt)
{
    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    struct Case
    {
        int width, height;
        float sx, sy;
    };
    for (const auto& c : { Case { 1536, 900, 1.5f, 1.5f }, Case { 1536, 901, 1.5f, 901.0f / 600.0f },
                           Case { 1229, 700, 700.0f / 600.0f, 700.0f / 600.0f },
                           Case { 1024, 630, 1.0f, 1.0f }, Case { 1100, 600, 1.0f, 1.0f },
                           Case { 768, 480, 0.75f, 0.75f } })
    {
        editor.setSize (c.width, c.height);
        EXPECT_EQ (editor.canvas().getTransform(), juce::AffineTransform::scale (c.sx, c.sy))
            << c.width << " x " << c.height;
    }
}

// The framework does not clip a scaled child out of its parent's paint: a host's
// wrapper would fill its background under the canvas on every repaint, were the
// editor not opaque. A margin the canvas leaves is the editor's to fill.
TEST (Editor, AWrapperPaintsNothingUnderItAtAnyWindowSize)
{
    struct Wrapper : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::magenta);
        }
        int paints = 0;
    };

    lirra::LirraProcessor processor;
    lirra::LirraEditor editor (processor);
    Wrapper wrapper;
    wrapper.addAndMakeVisible (editor);
    EXPECT_TRUE (editor.isOpaque());

    struct Case
    {
        int width, height;
    };
    for (const auto& c : { Case { 1024, 600 }, Case { 1536, 900 }, Case { 2048, 1200 }, Case { 1100, 600 },
                           Case { 1229, 760 } })
    {
        editor.setSize (c.width, c.height);
        wrapper.setSize (c.width, c.height);
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        juce::Graphics g (image);
        // A repaint of one view, then of the whole window.
        g.reduceClipRegion (wrapper.getLocalArea (&editor.chainStrip(), editor.chainStrip().getLocalBounds()));
        wrapper.paints = 0;
        wrapper.paintEntireComponent (g, true);
        EXPECT_EQ (wrapper.paints, 0) << c.width << " x " << c.height;

        juce::Graphics whole (image);
        wrapper.paintEntireComponent (whole, true);
        EXPECT_EQ (wrapper.paints, 0) << c.width << " x " << c.height;
        int magenta = 0;
        for (int y = 0; y < c.height; y += 3)
            for (int x = 0; x < c.width; x += 3)
                magenta += colourDistance (image.getPixelAt (x, y), juce::Colours::magenta) < 60 ? 1 : 0;
        EXPECT_EQ (magenta, 0) << c.width << " x " << c.height;
        EXPECT_EQ (image.getPixelAt (c.width - 1, c.height - 1).getAlpha(), 255) << c.width << " x " << c.height;
    }
    wrapper.removeChildComponent (&editor);
}

TEST (Editor, OpensAndClosesCleanlyManyTimes)
{
    lirra::LirraProcessor processor;
    for (int i = 0; i < 5; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (dynamic_cast<lirra::LirraEditor*> (editor.get()), nullptr);
        EXPECT_NE (dynamic_cast<QuillmereLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        renderComponent (*editor, 1.0f);
        processor.editorBeingDeleted (editor.get());
    }
    // With no editor open the framework's own look is the default again.
    EXPECT_EQ (dynamic_cast<QuillmereLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // Two windows at once: closing the first leaves the second's looks in charge (the
    // window's own, or the field look of its preset browser, made after it).
    auto first = std::make_unique<lirra::LirraEditor> (processor);
    auto second = std::make_unique<lirra::LirraEditor> (processor);
    first.reset();
    const auto* current = &juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_TRUE (current == &second->lookAndFeel()
                 || current == &second->presets().browser().searchField().getLookAndFeel());
    second.reset();
}
