/*
 * Drives the mode selector, toggle and bypass widgets over real parameters in a bare processor,
 * and checks both what they send and what they paint. Mouse events go to a widget directly; its
 * state, the parameter's value and the counted gestures are then compared. Paint checks render the
 * widget over a known background and measure how far sampled pixels lie from colours blended out
 * of the palette. Those tests give their widgets a look and feel first and take it off again at
 * the end.
 */
#include "support/GuiTesting.h"
#include "quillkit/StripTestLayout.h"
#include "quillkit/TestProcessor.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::clickAt;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::mouseEventAt;
using lirra::test::over;
using lirra::test::renderComponent;

namespace
{
// The ground for both the renders and the expected colours. The fills are translucent, so the two
// sides match only when blended over the same base.
const juce::Colour base = palette::background;

// The id doubles as the name, and index 0 is the initial choice, so the second segment starts
// unselected.
std::unique_ptr<juce::AudioParameterChoice> choiceParameter (const char* id, const juce::StringArray& choices)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, id, choices, 0);
}
} // namespace

TEST (ModeSelector, FollowsItsParameterAndPaintsSelectedAndHoveredSegments)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    QuillmereLookAndFeel look;
    QuillmereModeSelector selector (parameters, "cpMode");
    selector.setLookAndFeel (&look);
    selector.setSize (420, 26);
    EXPECT_EQ (selector.getChoices(), juce::StringArray ({ "INTIMATE", "BALANCED", "FORWARD" }));
    EXPECT_EQ (selector.getTitle(), parameters.getParameter ("cpMode")->getName (32));

    // The parameter is moved, not the selector. It starts at 0, so reading 2 shows that the widget
    // follows.
    setParameterValue (parameters, "cpMode", 2.0f);
    EXPECT_EQ (selector.getSelectedIndex(), 2);
    // Three segments share 420, 140 each, so x = 30 hovers the first. With the third selected and
    // the second neither, one image holds all three states.
    selector.mouseMove (mouseEventAt (selector, { 30.0f, 13.0f }));
    EXPECT_EQ (selector.getHoveredIndex(), 0);

    const float h = 26.0f;
    const auto frameFill = over (base, withAlphaByte (juce::Colours::black, 71));
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (selector, scale, base);
        // Selected (third) segment: the vertical gradient of deep rose, dark enough
        // for its light name, sampled left of its label at a quarter of the height.
        const float y = 1.5f + 0.25f * (h - 3.0f);
        // Colours are blended in layers from the bottom up: base, the frame's black, the accent
        // wash, then the gradient.
        const auto top = over (frameFill, withAlphaByte (palette::accent, 41));
        // With h = 26 the inner height is 23 and y is 1.5 + 5.75 = 7.25, so the blend is 5.75 / 23
        // = 0.25 of the way from the 0.9 to the 0.6 shade.
        const auto gradient = darkened (palette::accentDeep, 0.9f)
                                  .interpolatedWith (darkened (palette::accentDeep, 0.6f), (y - 1.5f) / (h - 3.0f));
        // The third segment begins at 2 x 140 = 280, and 8 further in is still left of its label.
        EXPECT_LE (colourDistance (colourAt (image, 280.0f + 8.0f, y, scale), over (top, gradient)), 3) << scale;
        // Hovered (first) segment: a faint wash of the text colour.
        EXPECT_LE (colourDistance (colourAt (image, 6.0f, 13.0f, scale), over (frameFill, withAlphaByte (palette::text, 10))),
                   1)
            << scale;
        // Neither: the frame's dark fill.
        EXPECT_LE (colourDistance (colourAt (image, 146.0f, 13.0f, scale), frameFill), 1) << scale;
        // The frame's outline along the top.
        EXPECT_LE (colourDistance (colourAt (image, 210.0f, 0.25f, scale),
                                   over (over (base, withAlphaByte (juce::Colours::black, 71).withMultipliedAlpha (0.5f)),
                                         withAlphaByte (palette::outline, 191))),
                   4)
            << scale;
        // Selected label in the text colour, others in the dim one.
        const auto selectedInk = lirra::test::strongestInk (image, top, { 310.0f, 6.0f, 80.0f, 14.0f }, scale);
        // Both search boxes start 30 into their segment: 310 in the one from 280, 170 in the one
        // from 140.
        const auto otherInk = lirra::test::strongestInk (image, frameFill, { 170.0f, 6.0f, 80.0f, 14.0f }, scale);
        // The limits are wide because thin antialiased strokes need not reach the full text
        // colour.
        EXPECT_LT (colourDistance (selectedInk, palette::text), 40) << scale;
        EXPECT_LT (colourDistance (otherInk, over (frameFill, palette::textDim)), 40) << scale;
        lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile ("mode-selector-" + juce::String (scale)
                                                                                  + "x.png"));
    }

    // Leaving the widget has to clear the hover, with -1 meaning no segment.
    selector.mouseExit (mouseEventAt (selector, { -5.0f, 13.0f }));
    EXPECT_EQ (selector.getHoveredIndex(), -1);
    selector.setLookAndFeel (nullptr);
}

TEST (ModeSelector, APressOnAnotherSegmentSelectsItInOneGestureAndTheSelectedOneSendsNothing)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    QuillmereModeSelector selector (parameters, "routing");
    // 346 does not divide evenly by three, so the clicks below take their positions from
    // segmentBounds().
    selector.setSize (346, 26);
    // Counting starts before the first click, so the single gesture expected at the end also
    // covers the silent press on the selected segment.
    lirra::test::GestureCounter gestures (processor);
    const int initial = selector.getSelectedIndex();

    clickAt (selector, selector.segmentBounds (initial).getCentre());
    EXPECT_EQ (gestures.totalBegins(), 0);
    EXPECT_EQ (gestures.totalChanges(), 0);

    // The next segment, wrapping round: 0 gives 1 and 2 gives 0, so it differs from the initial
    // one and stays within the three.
    const int other = (initial + 1) % 3;
    clickAt (selector, selector.segmentBounds (other).getCentre());
    // A choice parameter's raw value is its index as a float.
    EXPECT_EQ (parameters.getRawParameterValue ("routing")->load(), static_cast<float> (other));
    EXPECT_EQ (selector.getSelectedIndex(), other);
    EXPECT_EQ (gestures.begins ("routing"), 1);
    EXPECT_EQ (gestures.ends ("routing"), 1);
    EXPECT_EQ (gestures.changes ("routing"), 1);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
}

TEST (ModeSelector, SegmentsSplitTheWidthWhateverTheNumberOfChoices)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // (The framework refuses a choice parameter with a single choice, so one segment
    // across the whole width is not a case a real parameter can make.)
    layout.add (choiceParameter ("four", { "Abcd", "Abcd", "Abcd", "Abcd" }),
                choiceParameter ("three", { "Abcd", "Abcd", "Abcd" }));
    lirra::test::TestProcessor processor (std::move (layout));
    QuillmereLookAndFeel look;

    QuillmereModeSelector four (processor.state, "four");
    four.setSize (400, 24);
    EXPECT_EQ (four.segmentCount(), 4);
    EXPECT_EQ (four.segmentBounds (1), juce::Rectangle<float> (100.0f, 0.0f, 100.0f, 24.0f));
    // A segment owns its left edge but not its right: 99.9 is still segment 0, 100 is segment 1,
    // and 400, the full width, is outside like -0.1.
    EXPECT_EQ (four.segmentAt (-0.1f), -1);
    EXPECT_EQ (four.segmentAt (99.9f), 0);
    EXPECT_EQ (four.segmentAt (100.0f), 1);
    EXPECT_EQ (four.segmentAt (399.0f), 3);
    EXPECT_EQ (four.segmentAt (400.0f), -1);

    // Four or more choices set their labels closer: kerning 0.1 in place of 0.24.
    QuillmereModeSelector three (processor.state, "three");
    // 300 over three choices gives the same 100 per segment as 400 over four, and the texts are
    // equal too, so the labels differ only in their spacing.
    three.setSize (300, 24);
    for (auto* selector : { &three, &four })
        selector->setLookAndFeel (&look);
    const auto labelWidth = [] (QuillmereModeSelector& s)
    {
        // The second segment is not selected: its label is the only ink there.
        const auto image = renderComponent (s, 2.0f, base);
        const auto frame = over (base, withAlphaByte (juce::Colours::black, 71));
        // The inset keeps the segment's edges out of the search, and the factor 2 turns it into
        // image pixels: 100, 0, 100 by 24 becomes 206, 6, 188 by 36.
        const auto area = (s.segmentBounds (1).reduced (3.0f, 3.0f) * 2.0f).getSmallestIntegerContainer();
        // Halved to bring the pixels of the double-scale image back to the widget's units.
        return lirra::test::inkBounds (image, frame, 30, area).getWidth() / 2.0f;
    };
    const auto wide = measureLine ("ABCD", displayFont (10.5f, plainStyle, 0.24f));
    const auto tight = measureLine ("ABCD", displayFont (10.5f, plainStyle, 0.1f));
    EXPECT_NEAR (labelWidth (three), wide, 1.5f);
    EXPECT_NEAR (labelWidth (four), tight, 1.5f);
    for (auto* selector : { &three, &four })
        selector->setLookAndFeel (nullptr);
}

TEST (Toggle, FlipsOnAReleaseInsideInOneGestureAndNotOutside)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    QuillmereToggleButton toggle (parameters, "cpAuto", "Auto Makeup");
    toggle.setSize (120, 24);
    lirra::test::GestureCounter gestures (processor);
    const bool initial = toggle.isOn();
    EXPECT_EQ (toggle.getLabel(), "AUTO MAKEUP");
    EXPECT_EQ (toggle.getTitle(), "AUTO MAKEUP");
    EXPECT_EQ (toggle.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Pressed inside, released outside: nothing.
    toggle.mouseDown (mouseEventAt (toggle, { 60.0f, 12.0f }));
    // The width is 120, so a release at 130 is outside, while the event still carries the press
    // position at 60.
    toggle.mouseUp (mouseEventAt (toggle, { 130.0f, 12.0f }, 1, {}, { 60.0f, 12.0f }, true));
    EXPECT_EQ (toggle.isOn(), initial);
    // No begin was counted either, so the press alone must not open a gesture.
    EXPECT_EQ (gestures.totalBegins(), 0);
    EXPECT_EQ (gestures.totalChanges(), 0);

    clickAt (toggle, { 60.0f, 12.0f });
    EXPECT_EQ (toggle.isOn(), ! initial);
    EXPECT_EQ (parameters.getRawParameterValue ("cpAuto")->load() >= 0.5f, ! initial);
    EXPECT_EQ (gestures.begins ("cpAuto"), 1);
    EXPECT_EQ (gestures.ends ("cpAuto"), 1);
    EXPECT_EQ (gestures.changes ("cpAuto"), 1);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());

    // The second click goes back to the initial state. The counter is not reset, hence 2 begins.
    clickAt (toggle, { 60.0f, 12.0f });
    EXPECT_EQ (toggle.isOn(), initial);
    EXPECT_EQ (gestures.begins ("cpAuto"), 2);

    // The label defaults to the parameter's name.
    QuillmereToggleButton unnamed (parameters, "inPolarity");
    EXPECT_EQ (unnamed.getLabel(), parameters.getParameter ("inPolarity")->getName (32).toUpperCase());
}

TEST (Toggle, PaintsOnAndOffInTheirColours)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    auto& parameters = processor.state;
    QuillmereLookAndFeel look;
    // Takes no parameter id, unlike the toggles above; the isOn() check below shows that it
    // follows "bypass".
    QuillmereBypassButton bypass (parameters);
    bypass.setLookAndFeel (&look);
    bypass.setSize (100, 30);
    bypass.setFontHeight (14.0f);
    EXPECT_EQ (bypass.getLabel(), "BYPASS");

    struct Case
    {
        bool on, hovered;
        juce::Colour fill, outline, text;
    };
    using namespace palette;
    // Hovering while off thins the black fill from 0.25 to 0.15 and makes the outline stronger.
    // The fills are see-through and are blended over the base before comparing.
    const Case cases[] = {
        { false, false, withAlphaFactor (juce::Colours::black, 0.25f), outline.withAlpha ((juce::uint8) 217), textDim },
        { false, true, withAlphaFactor (juce::Colours::black, 0.15f), outline, textDim },
        { true, false, accent.withAlpha ((juce::uint8) 51), accent, accentLight },
    };
    for (const auto& c : cases)
    {
        setParameterValue (parameters, "bypass", c.on ? 1.0f : 0.0f);
        // A wrong state would make every colour check below meaningless, so the test stops here.
        ASSERT_EQ (bypass.isOn(), c.on);
        // The exit is needed as well as the enter: the third case follows a hovered one, and its
        // hover would otherwise still be set.
        if (c.hovered)
            bypass.mouseEnter (mouseEventAt (bypass, { 50.0f, 15.0f }));
        else
            bypass.mouseExit (mouseEventAt (bypass, { -5.0f, 15.0f }));

        for (float scale : { 1.0f, 2.0f })
        {
            const auto image = renderComponent (bypass, scale, base);
            const auto inside = over (base, c.fill);
            const auto tag = juce::String (c.on ? "on " : "off ") + (c.hovered ? "hovered " : "") + juce::String (scale);
            // x = 6 is left of the label, whose ink is searched for from x = 20.
            EXPECT_LE (colourDistance (colourAt (image, 6.0f, 15.0f, scale), inside), 1) << tag;
            // On the top edge the fill counts for half, so a black of 0.25 enters as 0.125 beneath
            // the outline.
            EXPECT_LE (colourDistance (colourAt (image, 50.0f, 0.25f, scale),
                                       over (over (base, c.fill.withMultipliedAlpha (0.5f)), c.outline)),
                       3)
                << tag;
            const auto ink = lirra::test::strongestInk (image, inside, { 20.0f, 8.0f, 60.0f, 16.0f }, scale);
            EXPECT_LE (colourDistance (ink, over (inside, c.text)), 20) << tag;
            // The tag's spaces become hyphens for the file name, so "off hovered " turns into
            // "off-hovered-" ahead of the scale.
            lirra::test::savePng (image, lirra::test::testImageFolder().getChildFile (
                                             "toggle-" + tag.replaceCharacter (' ', '-') + "x.png"));
        }
    }
    bypass.setLookAndFeel (nullptr);
}
