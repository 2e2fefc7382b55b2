/*
 * Drives three small controls with made-up mouse events and checks their callbacks, their repaint
 * counts and the colours they paint into images. The segment picker and the action button report
 * through a callback and leave the consequences to their owner, while the percent bar writes
 * straight to a processor parameter. For the bar, a counter listening to the processor checks that
 * value changes fall between the begin and the end of a gesture. Counts build up from one action
 * to the next, so the tests take a baseline or reset the counter first.
 */
#include "plugin/LirraProcessor.h"
#include "ui/ViewTesting.h"
#include "ui/Views.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lirra::test;
using lirra::ui::ActionButton;
using lirra::ui::PercentBar;
using lirra::ui::SegmentPicker;
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

namespace
{
// The backdrop behind the rendered controls. Expected colours of translucent parts are computed by
// blending them over it.
const auto base = palette::panel;

// Sends a move with no click count and no buttons held, so the control sees hovering and not a
// drag.
void moveTo (juce::Component& c, juce::Point<float> p) { c.mouseMove (mouseEventAt (c, p, 0, {})); }
} // namespace

// ---------------------------------------------------------------- SegmentPicker

TEST (SegmentPicker, UpperCasesItsItemsAndMapsPointsToSegments)
{
    SegmentPicker picker ({ "HP", "Low", "B1", "Dyn 1" });
    EXPECT_EQ (picker.items().joinIntoString (","), "HP,LOW,B1,DYN 1");
    picker.setSize (400, 24);

    struct Case
    {
        float x, y;
        int expected;
    };
    // Four items on 400 px give segments of 100 px, each owning its left edge: 99.9 is segment 0
    // and 100 is segment 1. The right edge itself, 400, still counts as the last segment although
    // 400 / 100 would give 4. Points beyond the bounds give -1 and must not reach the callback.
    const Case cases[] = {
        { 0.0f, 12.0f, 0 },    { 99.9f, 12.0f, 0 },  { 100.0f, 12.0f, 1 }, { 250.0f, 0.0f, 2 },
        { 399.9f, 23.0f, 3 },  { 400.0f, 12.0f, 3 }, { -1.0f, 12.0f, -1 }, { 401.0f, 12.0f, -1 },
        { 200.0f, -1.0f, -1 }, { 200.0f, 25.0f, -1 },
    };
    for (const auto& c : cases)
    {
        // A new list for each case, with the callback set again because it captures that list by
        // reference.
        std::vector<int> calls;
        picker.onSelect = [&] (int i) { calls.push_back (i); };
        // The press alone selects; no release is sent.
        picker.mouseDown (mouseEventAt (picker, { c.x, c.y }));
        if (c.expected < 0)
            EXPECT_TRUE (calls.empty()) << c.x << ", " << c.y;
        else
            EXPECT_EQ (calls, std::vector<int> { c.expected }) << c.x << ", " << c.y;
    }

    // One item spans the whole width; no items give no segment to hit.
    SegmentPicker single ({ "A" }), none ({});
    // The geometry is tested on its own with its item count as the third value. A count of 0 has
    // no segment width to divide by and must answer -1.
    EXPECT_EQ ((SegmentPicker::Geometry { 300.0f, 20.0f, 1 }.segmentAt ({ 299.0f, 5.0f })), 0);
    EXPECT_EQ ((SegmentPicker::Geometry { 300.0f, 20.0f, 0 }.segmentAt ({ 10.0f, 5.0f })), -1);
}

TEST (SegmentPicker, AClickReportsEvenTheSelectedSegmentAndLeavesTheSelectionToTheOwner)
{
    SegmentPicker picker ({ "A", "B" });
    picker.setSize (58, 24);
    std::vector<int> calls;
    picker.onSelect = [&] (int i) { calls.push_back (i); };

    // Two items on 58 px meet at x 29, so 10 lies in A and 40 in B. Clicking the selected item
    // must still call back, since the owner may attach a meaning to a repeated click.
    clickAt (picker, { 10.0f, 12.0f });  // A, already selected
    clickAt (picker, { 10.0f, 12.0f });
    clickAt (picker, { 40.0f, 12.0f });
    EXPECT_EQ (calls, (std::vector<int> { 0, 0, 1 }));
    // The third click reported B, but the callback did not pass it on, so the selection has not
    // moved.
    EXPECT_EQ (picker.selectedItem(), 0);

    // Setting the same item twice may cost one repaint, not two.
    const auto before = picker.repaintCount();
    picker.setSelectedItem (1);
    picker.setSelectedItem (1);
    EXPECT_EQ (picker.selectedItem(), 1);
    EXPECT_EQ (picker.repaintCount(), before + 1);
}

TEST (SegmentPicker, HoverFollowsThePointerAndRepaintsOnlyOnChange)
{
    SegmentPicker picker ({ "A", "B", "C" });
    picker.setSize (300, 24);
    moveTo (picker, { 50.0f, 10.0f });
    EXPECT_EQ (picker.hoveredItem(), 0);
    const auto afterFirst = picker.repaintCount();
    // Still inside the first segment: the pointer moved but the hovered item did not, so nothing
    // needs drawing.
    moveTo (picker, { 60.0f, 12.0f });
    EXPECT_EQ (picker.repaintCount(), afterFirst);
    moveTo (picker, { 250.0f, 12.0f });
    EXPECT_EQ (picker.hoveredItem(), 2);
    EXPECT_EQ (picker.repaintCount(), afterFirst + 1);
    // Leaving must clear the hover, or the last segment would stay highlighted. That is the second
    // repaint since the baseline.
    picker.mouseExit (mouseEventAt (picker, { 310.0f, 12.0f }, 0, {}));
    EXPECT_EQ (picker.hoveredItem(), -1);
    EXPECT_EQ (picker.repaintCount(), afterFirst + 2);
}

TEST (SegmentPicker, PaintsTheSelectedSegmentInTheAccentGradientAndTheHoveredOneFaintly)
{
    SegmentPicker picker ({ "HP", "LOW", "B1", "B2" });
    picker.setSize (400, 24);
    picker.setSelectedItem (1);
    moveTo (picker, { 250.0f, 12.0f });  // hovers B1

    // Over an opaque base: what lies behind the picker never shows through.
    const auto well = over (palette::background, withAlphaByte (juce::Colours::black, 71));
    // Runs from top to bottom over the full 24 px height, the lower end being the darker one.
    const juce::ColourGradient gradient (tvn::quill::darkened (palette::accentDeep, 0.9f), 0.0f, 0.0f,
                                         tvn::quill::darkened (palette::accentDeep, 0.6f), 0.0f, 24.0f, false);
    for (float scale : scales)
    {
        const auto image = renderComponent (picker, scale, base);
        // Left of each text, inside the inner box.
        EXPECT_LE (colourDistance (colourAt (image, 4.0f, 12.0f, scale), well), 3) << scale;
        // Three heights, so that a flat fill would fail. The half pixel added is the centre of the
        // pixel sampled: at scale 1 and y 12 the position is 12.5 / 24, at scale 2 it is 12.25 /
        // 24.
        for (float y : { 4.0f, 12.0f, 20.0f })
            EXPECT_LE (colourDistance (colourAt (image, 104.0f, y, scale),
                                       over (well, gradient.getColourAtPosition ((y + 0.5f / scale) / 24.0f))),
                       6)
                << scale << " y " << y;
        EXPECT_LE (colourDistance (colourAt (image, 204.0f, 12.0f, scale), over (well, withAlphaByte (palette::text, 13))),
                   3)
            << scale;
        EXPECT_LE (colourDistance (colourAt (image, 304.0f, 12.0f, scale), well), 3) << scale;
        // Outline along the top edge.
        EXPECT_LE (colourDistance (colourAt (image, 200.0f, 0.6f, scale),
                                   over (over (base, withAlphaByte (juce::Colours::black, 71)),
                                         withAlphaByte (palette::outline, 191))),
                   40)
            << scale;
    }

    // Selected text in `text`, the others in `textDim` (fully covered stems at scale 2).
    const auto image = renderComponent (picker, 2.0f, base);
    // Ink is measured against the colour behind it, so the selected text needs the gradient's
    // middle colour where the other items use the plain well.
    const auto selectedBackground = over (well, gradient.getColourAtPosition (0.5f));
    EXPECT_LE (colourDistance (strongestInk (image, { 104.0f, 4.0f, 92.0f, 16.0f }, 2.0f, selectedBackground),
                               palette::text),
               40);
    EXPECT_LE (colourDistance (strongestInk (image, { 304.0f, 4.0f, 92.0f, 16.0f }, 2.0f, well), palette::textDim), 40);
}

// ---------------------------------------------------------------- ActionButton

TEST (ActionButton, ClicksOnReleaseInsideOnlyWhileEnabled)
{
    ActionButton button ("A > B");
    button.setSize (48, 24);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    clickAt (button, { 24.0f, 12.0f });
    EXPECT_EQ (clicks, 1);
    // Press inside, release at x 60, beyond the 48 px width: the way a user backs out of a click.
    button.mouseDown (mouseEventAt (button, { 24.0f, 12.0f }));
    button.mouseUp (mouseEventAt (button, { 60.0f, 12.0f }, 1, {}, { 24.0f, 12.0f }, true));
    EXPECT_EQ (clicks, 1) << "released outside";
    EXPECT_EQ (button.getTitle(), "A > B");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    button.setEnabled (false);
    clickAt (button, { 24.0f, 12.0f });
    EXPECT_EQ (clicks, 1) << "disabled";
}

TEST (ActionButton, RepaintsWhenTextLitOrHoverChange)
{
    ActionButton button ("A > B");
    button.setSize (48, 24);
    // The baseline. Text and lit state are then set to the values they already have, which must
    // not cause a repaint.
    auto count = button.repaintCount();
    button.setText ("A > B");
    button.setLit (false);
    EXPECT_EQ (button.repaintCount(), count);
    button.setText ("B > A");
    EXPECT_EQ (button.getTitle(), "B > A");
    button.setLit (true);
    button.mouseEnter (mouseEventAt (button, { 5.0f, 5.0f }, 0, {}));
    EXPECT_TRUE (button.isHovered());
    button.mouseExit (mouseEventAt (button, { 55.0f, 5.0f }, 0, {}));
    EXPECT_FALSE (button.isHovered());
    // Four real changes, one repaint each: the text, the lit state, the pointer entering and the
    // pointer leaving.
    EXPECT_EQ (button.repaintCount(), count + 4);
}

TEST (ActionButton, FillFrameAndTextFollowLitHoverAndEnablement)
{
    struct Case
    {
        bool lit, hovered, enabled;
        juce::Colour fill, frame, text;
    };
    const auto black = juce::Colours::black;
    // How the states combine: while enabled, lit decides the hue of the fill and hovering its
    // strength, and either one brings the accent frame and light text. When disabled, the frame
    // and the text are fixed, but hovering still thins the black fill from 0.25 to 0.12.
    const Case cases[] = {
        { false, false, true, withAlphaFactor (black, 0.25f), palette::outline, palette::textDim },
        { false, true, true, withAlphaFactor (black, 0.12f), palette::accent, palette::accentLight },
        { true, false, true, withAlphaFactor (palette::accent, 0.22f), palette::accent, palette::accentLight },
        { true, true, true, withAlphaFactor (palette::accent, 0.32f), palette::accent, palette::accentLight },
        // Disabled: lit is not shown.
        { true, false, false, withAlphaFactor (black, 0.25f), palette::divider, palette::muted },
        { false, true, false, withAlphaFactor (black, 0.12f), palette::divider, palette::muted },
    };

    for (const auto& c : cases)
    {
        // A new button per case, so no hover or lit state carries over from the row before.
        ActionButton button ("Apply");
        button.setSize (80, 24);
        button.setLit (c.lit);
        // The hover begins before the button is disabled, so the disabled and hovered row shows a
        // hover that was already there.
        if (c.hovered)
            button.mouseEnter (mouseEventAt (button, { 5.0f, 5.0f }, 0, {}));
        button.setEnabled (c.enabled);
        // The lit flag is kept while disabled and merely not shown, so the state shown is the two
        // conditions together.
        EXPECT_EQ (button.isShownLit(), c.lit && c.enabled);

        const auto trace = juce::String ("lit ") + (c.lit ? "1" : "0") + " hovered " + (c.hovered ? "1" : "0")
                           + " enabled " + (c.enabled ? "1" : "0");
        for (float scale : scales)
        {
            const auto image = renderComponent (button, scale, base);
            const auto fill = over (base, c.fill);
            EXPECT_LE (colourDistance (colourAt (image, 6.0f, 12.0f, scale), fill), 3) << trace << " scale " << scale;
            // Sampled 0.2 px below the top edge, in the middle of the width and away from the
            // corners. The frame is thin there, so the tolerance is wide.
            EXPECT_LE (colourDistance (colourAt (image, 40.0f, 0.2f, scale), c.frame), 30) << trace << " scale " << scale;
            if (scale == 2.0f)
                EXPECT_LE (colourDistance (strongestInk (image, { 10.0f, 5.0f, 60.0f, 14.0f }, scale, fill), c.text), 40)
                    << trace;
        }
    }
}

// ---------------------------------------------------------------- PercentBar

class PercentBarTest : public ::testing::Test
{
protected:
    // The bar is a member and already built here; the 300 px width makes 3 px equal to 1 %, which
    // the expected values below rest on.
    PercentBarTest()
    {
        bar.setSize (300, 30);
    }

    // Reads the parameter itself rather than the bar, so a test can tell whether a change went
    // through or was merely displayed.
    float intensity() { return processor.parameterState().getRawParameterValue ("intensity")->load(); }
    // Changes the value from outside the bar, as another control would. Tests that count gestures
    // afterwards reset the counter first.
    void setIntensity (float percent) { tvn::quill::setParameterValue (processor.parameterState(), "intensity", percent); }

    // Expects exactly one begin and one end, with at least one change between them, since a drag
    // may send many. The total over all parameters is checked too, so a gesture opened on another
    // parameter fails as well.
    void expectOneCompleteGesture (const char* what)
    {
        EXPECT_EQ (gestures.begins ("intensity"), 1) << what;
        EXPECT_EQ (gestures.ends ("intensity"), 1) << what;
        EXPECT_GE (gestures.changes ("intensity"), 1) << what;
        EXPECT_EQ (gestures.totalBegins(), 1) << what;
        EXPECT_TRUE (gestures.everyChangeInsideGesture()) << what;
    }

    // The processor comes first because the bar and the counter are built from it, and so it also
    // outlives them.
    lirra::LirraProcessor processor;
    PercentBar bar { processor.parameterState(), "intensity", "Intensity" };
    GestureCounter gestures { processor };
};

TEST_F (PercentBarTest, PullsTheParameterAtOnceAndFollowsItsChanges)
{
    // No event has been sent yet: the bar must take the current value when it is built, not at the
    // first change.
    EXPECT_FLOAT_EQ (bar.value(), 100.0f);
    EXPECT_EQ (bar.getTitle(), "Intensity");
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    const auto before = bar.repaintCount();
    setIntensity (42.0f);
    EXPECT_NEAR (bar.value(), 42.0f, 1e-4f);
    EXPECT_GT (bar.repaintCount(), before);
}

TEST_F (PercentBarTest, AClickSetsTheValueUnderThePointerAsOneGesture)
{
    // Values land on steps of 0.1: x 100 is 33.33 %, stored as 33.3, and x 0.2 is 0.067 %, stored
    // as 0.1. The tolerance of 0.001 is tight enough to notice a missing rounding.
    struct Case
    {
        float x;
        float expected;
    };
    // The first case moves off the default so that every click changes the value.
    for (const auto& c : { Case { 0.0f, 0.0f }, Case { 100.0f, 33.3f }, Case { 300.0f, 100.0f },
                           Case { 150.0f, 50.0f }, Case { 0.2f, 0.1f } })
    {
        // Clears the counts of the previous click, as the check below expects exactly one gesture.
        gestures.reset();
        clickAt (bar, { c.x, 20.0f });
        EXPECT_NEAR (intensity(), c.expected, 1e-3f) << c.x;
        EXPECT_NEAR (bar.value(), c.expected, 1e-3f) << c.x;
        expectOneCompleteGesture ("click");
    }
}

TEST_F (PercentBarTest, ADragBeyondEitherEndStaysInsideTheRange)
{
    const auto geo = bar.geometry();
    // Positions outside the bar are held to 0 and 100. A pointer can get there because a drag goes
    // on after leaving the component.
    EXPECT_FLOAT_EQ (geo.valueForX (-40.0f), 0.0f);
    EXPECT_FLOAT_EQ (geo.valueForX (900.0f), 100.0f);
    EXPECT_FLOAT_EQ ((PercentBar::Geometry { 0.0f, 30.0f }.valueForX (0.5f)), 50.0f) << "width taken as at least 1";

    // Several moves, two of them beyond the left end, still make one gesture from press to
    // release.
    dragThrough (bar, { { 150.0f, 20.0f }, { 80.0f, 20.0f }, { -40.0f, 20.0f }, { -400.0f, 5.0f } });
    EXPECT_FLOAT_EQ (intensity(), 0.0f);
    expectOneCompleteGesture ("drag left");

    gestures.reset();
    dragThrough (bar, { { 150.0f, 20.0f }, { 299.0f, 20.0f }, { 900.0f, 40.0f } });
    EXPECT_FLOAT_EQ (intensity(), 100.0f);
    expectOneCompleteGesture ("drag right");
}

TEST_F (PercentBarTest, ADoubleClickRestoresTheDefaultInItsOwnGesture)
{
    // Moves off the default of 100 first; otherwise restoring it would change nothing and the
    // expected change would not arrive.
    setIntensity (20.0f);
    gestures.reset();
    // Sent without a press before it, so the double click has to open and close a gesture by
    // itself.
    bar.mouseDoubleClick (mouseEventAt (bar, { 60.0f, 20.0f }, 2));
    EXPECT_FLOAT_EQ (intensity(), 100.0f);
    expectOneCompleteGesture ("double click");

    // The events of a real double click: two presses, then the double click.
    gestures.reset();
    // The presses at x 60 first set 20 %, and the double click then has to win with 100 %.
    const juce::Point<float> at { 60.0f, 20.0f };
    clickAt (bar, at);
    bar.mouseDown (mouseEventAt (bar, at, 2));
    bar.mouseUp (mouseEventAt (bar, at, 2, {}));
    bar.mouseDoubleClick (mouseEventAt (bar, at, 2));
    EXPECT_FLOAT_EQ (intensity(), 100.0f);
    // The presses open gestures of their own, so no fixed count is expected here, just that each
    // begin has its end.
    EXPECT_EQ (gestures.begins ("intensity"), gestures.ends ("intensity"));
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
}

TEST_F (PercentBarTest, ABarDestroyedMidDragClosesItsGesture)
{
    {
        // The inner block ends the bar's life with the button still down. A gesture left open
        // would leave the host believing that the parameter is still being held.
        PercentBar temporary (processor.parameterState(), "intensity", "Intensity");
        temporary.setSize (300, 30);
        temporary.mouseDown (mouseEventAt (temporary, { 30.0f, 20.0f }));
    }
    // The fixture's own bar got no events, so both counts come from the temporary one.
    EXPECT_EQ (gestures.begins ("intensity"), 1);
    EXPECT_EQ (gestures.ends ("intensity"), 1);
}

TEST_F (PercentBarTest, PaintsTrackFillThumbAndValueText)
{
    setIntensity (50.0f);
    const auto geo = bar.geometry();
    EXPECT_FLOAT_EQ (geo.labelHeight(), 14.0f);
    EXPECT_FLOAT_EQ (geo.trackTop(), 19.0f);

    const auto trackColour = over (base, withAlphaByte (palette::track, 204));
    // Spans the whole bar and not just the filled part, so the colour at a given x stays the same
    // whatever the value: x 20 is at 20 / 300.
    const juce::ColourGradient fill (palette::accentDeep, 0.0f, 0.0f, palette::accentLight, 300.0f, 0.0f, false);
    for (float scale : scales)
    {
        const auto image = renderComponent (bar, scale, base);
        // 3 px below the top of the track, at y 22, which crosses the fill, the thumb and the bare
        // track.
        const auto y = geo.trackTop() + 3.0f;
        EXPECT_LE (colourDistance (colourAt (image, 20.0f, y, scale), fill.getColourAtPosition (20.0f / 300.0f)), 4)
            << scale;
        EXPECT_LE (colourDistance (colourAt (image, 120.0f, y, scale), fill.getColourAtPosition (120.0f / 300.0f)), 4)
            << scale;
        // At 50 % the thumb is centred on x 150 and covers the end of the fill.
        EXPECT_LE (colourDistance (colourAt (image, 150.0f, y, scale), palette::text), 4) << scale;  // thumb
        EXPECT_LE (colourDistance (colourAt (image, 200.0f, y, scale), trackColour), 3) << scale;
        // At y 17, in the gap between the label row, which ends at 14, and the track, which starts
        // at 19.
        EXPECT_LE (colourDistance (colourAt (image, 200.0f, y - 5.0f, scale), base), 0) << scale;   // above the track
        // Label at the left and "50 %" at the right of the label row; nothing in between.
        EXPECT_TRUE (anyInk (image, { 0.0f, 0.0f, 60.0f, 14.0f }, scale, base)) << scale;
        EXPECT_TRUE (anyInk (image, { 260.0f, 0.0f, 40.0f, 14.0f }, scale, base)) << scale;
        EXPECT_FALSE (anyInk (image, { 120.0f, 0.0f, 100.0f, 14.0f }, scale, base, 0)) << scale;
    }

    // At 0 % there is no fill; the thumb sits on the left end.
    setIntensity (0.0f);
    const auto image = renderComponent (bar, 2.0f, base);
    EXPECT_LE (colourDistance (colourAt (image, 20.0f, geo.trackTop() + 3.0f, 2.0f), trackColour), 3);
    // Near the rim of the thumb, which reaches from 0 to 10 here, so a partly covered pixel is
    // allowed for.
    EXPECT_LE (colourDistance (colourAt (image, 1.0f, geo.trackTop() + 3.0f, 2.0f), palette::text), 40);

    // At either end the whole thumb stays inside the bar, its centre a radius in.
    struct Case
    {
        float percent, centre;
    };
    // On 300 px, 1 % would be x 3 and 99 % x 297, both nearer to an end than the thumb's radius of
    // 5, so they are held at 5 and 295. In the middle the centre follows the value exactly.
    for (const auto& c : { Case { 0.0f, 5.0f }, Case { 1.0f, 5.0f }, Case { 50.0f, 150.0f }, Case { 99.0f, 295.0f },
                           Case { 100.0f, 295.0f } })
        EXPECT_FLOAT_EQ (geo.thumbCentre (c.percent).x, c.centre) << c.percent;
    for (const float percent : { 0.0f, 100.0f })
    {
        setIntensity (percent);
        // A parent 20 px wider than the bar, with the bar at x 10, leaves a strip of 10 px on
        // either side where stray ink would show.
        juce::Component holder;
        holder.setSize (320, 30);
        holder.addAndMakeVisible (bar);
        bar.setTopLeftPosition (10, 0);
        const auto wide = renderComponent (holder, 2.0f, base);
        const auto thumbInk = lirra::test::strongestInk (wide, { 0.0f, geo.trackTop() - 3.0f, 10.0f, 12.0f }, 2.0f, base);
        const auto beyond = lirra::test::strongestInk (wide, { 310.0f, geo.trackTop() - 3.0f, 10.0f, 12.0f }, 2.0f, base);
        EXPECT_LE (colourDistance (thumbInk, base), 0) << percent << ": nothing left of the bar";
        EXPECT_LE (colourDistance (beyond, base), 0) << percent << ": nothing right of the bar";
        // The bar belongs to the fixture, and adding it to the parent did not transfer ownership.
        // It is taken out before the parent is destroyed and moved back to the origin it had.
        holder.removeChildComponent (&bar);
        bar.setTopLeftPosition (0, 0);
    }
}

// ---------------------------------------------------------------- shared bad input

TEST (ControlViews, AViewOfZeroWidthOrHeightPaintsNothing)
{
    lirra::LirraProcessor processor;
    SegmentPicker picker ({ "A", "B" });
    ActionButton button ("Go");
    // Lit, so that the button has a coloured fill and frame that would show if it painted at all.
    button.setLit (true);
    PercentBar bar (processor.parameterState(), "intensity", "Intensity");
    for (juce::Component* view : std::initializer_list<juce::Component*> { &picker, &button, &bar })
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 30), juce::Point<int> (120, 0) })
        {
            // Covers no area at all, no width, and no height. Each dimension has to be handled by
            // itself, since the other may well be positive.
            view->setSize (size.x, size.y);
            EXPECT_TRUE (allPixels (renderComponent (*view, 2.0f, base), base)) << size.toString();
            // Without an expectation of its own: with no width to divide by, handling the press
            // and the release must simply not fail.
            view->mouseDown (mouseEventAt (*view, { 0.0f, 0.0f }));
            view->mouseUp (mouseEventAt (*view, { 0.0f, 0.0f }, 1, {}));
        }
}
