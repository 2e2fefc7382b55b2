/*
 * Checks the text button and the caption by painting them off screen over a fixed background and
 * probing single pixels, and by calling mouse handlers directly with made-up events. Expected
 * colours are built by compositing the translucent palette colours in paint order, so the probes
 * compare finished pixels. Painting tests attach a look-and-feel first, then set size and state,
 * render, and detach the look-and-feel while both objects are still alive. Rendering at scales 1
 * and 2 catches mistakes that show at one pixel density alone.
 */
#include "support/GuiTesting.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::clickAt;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::inkBounds;
using lirra::test::mouseEventAt;
using lirra::test::over;
using lirra::test::renderComponent;
using lirra::test::strongestInk;

namespace
{
// Rendering and expected colours must share this background, because translucent fills are
// compared after blending with it.
const juce::Colour base = palette::background;

// One visual state and the colours it should give, still with their own alpha. The initialisers
// below are positional, so a reordered field silently changes the meaning of the rows.
struct ButtonCase
{
    const char* name;
    bool hovered, active, enabled, bare;
    juce::Colour fill, outline, text;
};
} // namespace

TEST (TextButton, PaintsEachStateInItsColours)
{
    QuillmereLookAndFeel look;
    using namespace palette;
    // Compositing a fully transparent colour changes nothing, so the bare row expects plain
    // background where the fill and outline would be.
    const auto none = juce::Colours::transparentBlack;
    const ButtonCase cases[] = {
        { "idle", false, false, true, false, withAlphaFactor (juce::Colours::black, 0.25f), outline.withAlpha ((juce::uint8) 217), textDim },
        { "hovered", true, false, true, false, withAlphaFactor (juce::Colours::black, 0.15f), outline, text },
        { "active", false, true, true, false, accent.withAlpha ((juce::uint8) 51), accent, accentLight },
        { "disabled", false, false, false, false, withAlphaFactor (juce::Colours::black, 0.25f), outline.withAlpha ((juce::uint8) 102), muted },
        { "bare", false, false, true, true, none, none, textDim },
    };

    for (const auto& c : cases)
    {
        // A new button for each row keeps hover, active and enabled state from leaking into the
        // next one.
        QuillmereTextButton button ("MIX", 20.0f);
        button.setLookAndFeel (&look);
        button.setSize (160, 40);
        button.setActive (c.active);
        button.setBare (c.bare);
        button.setEnabled (c.enabled);
        if (c.hovered)
            button.mouseEnter (mouseEventAt (button, { 80.0f, 20.0f }));
        // Confirms that the direct mouseEnter call took effect before colours are judged by it.
        ASSERT_EQ (button.isHovered(), c.hovered);

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = renderComponent (button, scale, base);
            const auto inside = over (base, c.fill);
            // Left of the centred text, away from the rounded corners.
            EXPECT_LE (colourDistance (colourAt (image, 10.0f, 20.0f, scale), inside), 1) << c.name << scale;
            // The outline covers the outermost pixel row along the top edge.
            const auto edge = colourAt (image, 80.0f, 0.25f, scale);
            // Along the border the fill covers half a pixel, hence the halved alpha, and the
            // outline is blended over that. At y 0.25 the probe falls in the first pixel row at
            // both scales (0.25 and 0.5 pixels).
            EXPECT_LE (colourDistance (edge, over (over (base, c.fill.withMultipliedAlpha (0.5f)), c.outline)), 3)
                << c.name << scale;
            // The glyph stems show the text colour.
            const auto ink = strongestInk (image, inside, { 50.0f, 8.0f, 60.0f, 24.0f }, scale);
            // Smoothed glyph edges may leave no pixel fully covered, so text gets a wider
            // tolerance than the flat fill.
            EXPECT_LE (colourDistance (ink, over (inside, c.text)), 12) << c.name << scale;
            // The colour checks above are non-fatal, so the picture is written even when one of
            // them fails.
            lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile (
                                             "text-button-" + juce::String (c.name) + "-" + juce::String (scale) + "x.png"));
        }
        button.setLookAndFeel (nullptr);
    }
}

TEST (TextButton, ClicksOnlyOnAReleaseInsideWhileEnabled)
{
    QuillmereTextButton button ("SAVE", 10.0f);
    button.setSize (60, 24);
    int clicks = 0;

    clickAt (button, { 30.0f, 12.0f });  // no callback yet: nothing happens
    button.onClick = [&] { ++clicks; };
    clickAt (button, { 30.0f, 12.0f });
    EXPECT_EQ (clicks, 1);

    // A press inside followed by a release at x 70, beyond the width of 60, must not count as a
    // click.
    button.mouseDown (mouseEventAt (button, { 30.0f, 12.0f }));
    button.mouseUp (mouseEventAt (button, { 70.0f, 12.0f }, 1, {}, { 30.0f, 12.0f }, true));
    EXPECT_EQ (clicks, 1);

    button.setEnabled (false);
    clickAt (button, { 30.0f, 12.0f });
    EXPECT_EQ (clicks, 1);

    // Clicking the button leaves keyboard focus where it was.
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
    // The title is what JUCE hands to screen readers, so it has to follow the visible text when
    // that changes.
    EXPECT_EQ (button.getTitle(), "SAVE");
    button.setText ("SAVE AS");
    EXPECT_EQ (button.getTitle(), "SAVE AS");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (TextButton, TextsOfAnyLengthStayInsideTheFrame)
{
    QuillmereLookAndFeel look;
    for (const juce::String& text : { juce::String ("X"), juce::String ("RESTORE UNSAVED EDITS"), juce::String::repeatedString ("VERY LONG ", 40) })
    {
        QuillmereTextButton button (text, 11.0f);
        button.setLookAndFeel (&look);
        button.setSize (70, 24);
        // Without a frame or fill, whatever differs from the background is text.
        button.setBare (true);
        const auto image = renderComponent (button, 2.0f, base);
        // The low threshold of 3 still counts very faint strokes. An empty result would have x 0
        // and fail the left bound of 5 pixels below, so even the longest text has to leave some
        // ink.
        const auto ink = inkBounds (image, base, 3);
        // Four hundred characters shrink to a faint hairline, but never past the frame.
        if (text.length() < 100)
            ASSERT_FALSE (ink.isEmpty()) << text;
        // The text area is (3.5, 1, width - 7, height - 1); a glyph's side bearing may add a pixel.
        EXPECT_GE (ink.getX(), 2 * 3.5 - 2) << text;
        // At scale 2 the right limit is 2 * 66.5 + 2 = 135 pixels in an image 140 wide.
        EXPECT_LE (ink.getRight(), 2 * (70 - 3.5) + 2) << text;
        button.setLookAndFeel (nullptr);
    }
}

TEST (Caption, IgnoresTheMouseAndFitsItsText)
{
    QuillmereLookAndFeel look;
    QuillmereCaption caption ("MONITOR", 9.0f, 0.3f);
    caption.setLookAndFeel (&look);
    // Both flags start as true, so a false afterwards can have come from the caption alone.
    bool self = true, children = true;
    caption.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (caption.getTextColour().getARGB(), palette::text.withAlpha ((juce::uint8) 219).getARGB());

    // 210 characters cannot fit 120 points at the given font height, which forces the shrinking.
    caption.setText (juce::String::repeatedString ("INPUT PEAK -INF DBFS ", 10));
    caption.setSize (120, 16);
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (caption, scale, base);
        const auto ink = inkBounds (image, base, 20);
        ASSERT_FALSE (ink.isEmpty());
        // Shrunk to the width, centred on the middle.
        EXPECT_GE (ink.getX() / scale, -1.0f);
        // Ink bounds are in image pixels; dividing by the scale brings them back to points, with
        // one point of slack on either side.
        EXPECT_LE (ink.getRight() / scale, 121.0f);
        // A lower limit on the width shows that the text was fitted to the space and not shrunk
        // far below it.
        EXPECT_GT (ink.getWidth() / scale, 110.0f);
        EXPECT_NEAR (ink.getCentreY() / scale, 8.0f, 1.5f);
    }
    caption.setLookAndFeel (nullptr);
}
