/*
 * Checks the level meter, the reduction meter, the ring of past values and the small text tag by
 * feeding them values and reading back numbers, repaint counts and rendered pixels. Time does not
 * enter into it: each setLevel or setReduction call is one step of the ballistics, so the tests
 * count calls where a running view would count timer ticks. Expected colours and rows are worked
 * out from the palette and the view's size, then compared with images drawn over one background
 * colour, with small tolerances for rounding and antialiasing. Each test builds its own views and
 * shares only the constants and markRows, so the tests can run in any order.
 */
#include "ui/RepaintAreaLog.h"
#include "ui/ViewTesting.h"
#include "quillkit/WidgetTesting.h"
#include "ui/Views.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace lirra::test;
using lirra::ui::History;
using lirra::ui::LevelMeter;
using lirra::ui::ReductionMeter;
using lirra::ui::SmartTag;
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

namespace
{
// The colour the views are drawn over. The well of a meter is translucent, so its expected colour
// has to be composited over this one too.
const auto base = palette::panel;
const float quietNaN = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// Logical y of the rows in one column whose colour moves toward `mark` from the
// background by at least a third of the way (thin marks cover part of a pixel).
std::vector<float> markRows (const juce::Image& image, float x, float scale, juce::Colour background, juce::Colour mark)
{
    // Holds the top row of each mark. A matching row within 2 logical pixels of the last recorded
    // one counts as the same mark, so a line that covers several device rows at a higher scale is
    // still reported once.
    std::vector<float> rows;
    const auto full = colourDistance (background, mark);
    const auto px = static_cast<int> (x * scale);
    for (int y = 0; y < image.getHeight(); ++y)
        if (colourDistance (image.getPixelAt (px, y), mark) <= full * 2 / 3)
        {
            // Device rows are divided by the scale, so one list of expected positions serves each
            // scale.
            const auto logical = static_cast<float> (y) / scale;
            if (rows.empty() || logical - rows.back() > 2.0f)
                rows.push_back (logical);
        }
    return rows;
}
} // namespace

// ---------------------------------------------------------------- LevelMeter

TEST (LevelMeter, LevelsInDecibelsNeverTakeTheLogarithmOfZero)
{
    struct Case
    {
        float linear, db;
    };
    // The floor is -60 dB: 0.001 reaches it exactly, and 1e-6, which would be -120 dB, is clamped
    // to it. Negative, NaN and infinite inputs read as the floor as well, so plus infinity counts
    // as silence and not as a very loud signal.
    const Case cases[] = { { 1.0f, 0.0f },      { 0.5f, -6.0206f }, { 2.0f, 6.0206f }, { 0.001f, -60.0f },
                           { 1e-6f, -60.0f },  { 0.0f, -60.0f },   { -1.0f, -60.0f }, { -0.0f, -60.0f },
                           { quietNaN, -60.0f },    { infinity, -60.0f },    { -infinity, -60.0f },  { 1e-38f, -60.0f } };
    for (const auto& c : cases)
    {
        const auto db = LevelMeter::levelDb (c.linear);
        EXPECT_TRUE (std::isfinite (db)) << c.linear;
        EXPECT_NEAR (db, c.db, 1e-3f) << c.linear;
    }

    LevelMeter meter;
    // One meter takes all four values in turn. Since a peak is held for many updates, a bad value
    // that got into the peak would still show in the checks that follow it.
    for (float x : { 0.0f, quietNaN, infinity, -2.0f })
    {
        meter.setLevel (0, x);
        EXPECT_FLOAT_EQ (meter.displayedLevel (0), -60.0f) << x;
        EXPECT_FLOAT_EQ (meter.heldPeak (0), -60.0f) << x;
    }
}

// First runs short level sequences through fresh meters and compares the peak text and clip flag,
// then follows one meter through layout, a clip, a long silence and the click that clears it. The
// clip flag is separate state from the held peak: the peak falls away by itself, the flag does
// not.
TEST (LevelMeter, TheReadoutShowsTheHeldPeakAndAClipMarkThatHoldsUntilClicked)
{
    struct Case
    {
        std::vector<float> levels;  // one update each, channel 0 then 1 alternately
        const char* peak;
        bool clipped;
    };
    // The text alone cannot tell a clip: 0.999 is about -0.009 dB and prints as "0.0", just as 1.0
    // does, but only 1.0 sets the flag. 1.7 is 20 log10 (1.7) = 4.6 dB, so the held peak is not
    // cut off at full scale. An infinite level neither clips nor raises the peak.
    const Case cases[] = {
        { {}, "-INF", false },
        { { 0.5f, 0.25f }, "-6.0", false },
        { { 0.999f, 0.0f }, "0.0", false },   // just under full scale: no clip
        { { 1.0f, 0.0f }, "0.0", true },
        { { 0.0f, 1.7f }, "+4.6", true },     // above full scale on the second channel
        { { quietNaN, std::numeric_limits<float>::infinity() }, "-INF", false },
    };
    for (const auto& c : cases)
    {
        LevelMeter meter;
        meter.setSize (36, 392);
        meter.setReadoutShown (true);
        for (size_t i = 0; i < c.levels.size(); ++i)
            meter.setLevel (static_cast<int> (i % 2), c.levels[i]);
        EXPECT_EQ (LevelMeter::peakText (meter.largestHeldPeak()), juce::String (c.peak)) << c.peak;
        EXPECT_EQ (meter.isClipped(), c.clipped) << c.peak;
    }

    LevelMeter meter;
    meter.setSize (36, 392);
    // Taken before the readout is switched on, to show that the readout is what moves the top of
    // the bars from 0 to 30. The scale then fits 60 dB into the remaining 362 pixels, with -60 dB
    // still on the bottom edge.
    const auto plainBars = meter.geometry();
    meter.setReadoutShown (true);
    const auto geo = meter.geometry();
    EXPECT_EQ (plainBars.top, 0.0f);
    EXPECT_EQ (geo.top, 30.0f) << "two rows of readout above the bars";
    EXPECT_FLOAT_EQ (geo.yOfLevel (0.0f), 30.0f);
    EXPECT_FLOAT_EQ (geo.yOfLevel (-60.0f), 392.0f);

    // The clip mark stays through silence, ballistics and the peak's fall, and a click clears it.
    meter.setLevel (0, 1.0f);
    // 200 silent updates are more than enough for the peak to come to rest: the hold and the fall
    // from 0 to -60 dB take 104.
    for (int i = 0; i < 200; ++i)
    {
        meter.setLevel (0, 0.0f);
        meter.setLevel (1, 0.0f);
    }
    EXPECT_TRUE (meter.isClipped());
    EXPECT_EQ (LevelMeter::peakText (meter.largestHeldPeak()), "-INF");
    for (float scale : scales)
    {
        const auto image = renderComponent (meter, scale, base);
        // Lit: the clip row filled with deep rose, its word in the text colour.
        const auto fill = colourAt (image, 2.0f, 7.0f, scale);
        // Tests the hue by how far red exceeds blue, which the lit fill must show clearly, instead
        // of comparing with an exact colour.
        EXPECT_GT (fill.getRed() - fill.getBlue(), 15) << scale << " " << fill.toDisplayString (true);
        EXPECT_LE (colourDistance (strongestInk (image, geo.clipRow().reduced (2.0f), scale, fill), palette::text), 60) << scale;
    }
    // The point lies in the clip row, within the 30 pixels of readout above the bars.
    clickAt (meter, { 18.0f, 7.0f });
    EXPECT_FALSE (meter.isClipped());
    const auto image = renderComponent (meter, 1.0f, base);
    EXPECT_LE (colourDistance (colourAt (image, 2.0f, 7.0f), base), 3) << "unlit: only the outline and the word";

    // Without the readout, a click does nothing and the meter lets it through.
    LevelMeter bare;
    // The clip flag is set even with no readout to show it; what the readout adds is the display
    // and the click that clears it.
    bare.setSize (26, 408);
    bare.setLevel (0, 1.0f);
    EXPECT_TRUE (bare.isClipped());
    // Both start as true, so the check below can pass only if the meter itself reports that it
    // does not take clicks.
    bool clicks = true, childClicks = true;
    bare.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

// One loud update followed by silence separates the two motions: the bar starts to fall at once,
// while the peak waits for its hold counter to run out. Channel 1 is never fed, so it also shows
// that the channels keep separate state.
TEST (LevelMeter, OneFullScaleUpdateThenSilenceFallsAsTheBallisticsSay)
{
    LevelMeter meter;
    meter.setLevel (0, 1.0f);
    EXPECT_FLOAT_EQ (meter.displayedLevel (0), 0.0f);
    EXPECT_FLOAT_EQ (meter.heldPeak (0), 0.0f);
    EXPECT_EQ (meter.holdCounter (0), 45);

    // Silent updates counted after the full-scale one.
    struct Row
    {
        int update;
        float displayed, peak;
    };
    // The bar falls 1.2 dB per update: 44 x 1.2 = 52.8, and update 50 lands on the floor. The hold
    // starts at 45 and loses one per silent update; the update that brings it to 0 already lowers
    // the peak by 1 dB, so update 45 gives -1 and update 104 gives -60. The row at 110 shows that
    // neither goes below the floor.
    const Row rows[] = { { 1, -1.2f, 0.0f },    { 2, -2.4f, 0.0f },    { 44, -52.8f, 0.0f },
                         { 45, -54.0f, -1.0f }, { 46, -55.2f, -2.0f }, { 49, -58.8f, -5.0f },
                         { 50, -60.0f, -6.0f }, { 51, -60.0f, -7.0f }, { 104, -60.0f, -60.0f },
                         { 110, -60.0f, -60.0f } };
    // Counts on across the rows without resetting the meter, so the rows must stay in ascending
    // order of update.
    int update = 0;
    for (const auto& row : rows)
    {
        while (update < row.update)
        {
            meter.setLevel (0, 0.0f);
            ++update;
        }
        EXPECT_NEAR (meter.displayedLevel (0), row.displayed, 1e-3f) << "update " << row.update;
        EXPECT_NEAR (meter.heldPeak (0), row.peak, 1e-3f) << "update " << row.update;
    }
    // The other channel saw nothing.
    EXPECT_FLOAT_EQ (meter.displayedLevel (1), -60.0f);
    EXPECT_FLOAT_EQ (meter.heldPeak (1), -60.0f);
}

TEST (LevelMeter, ANewPeakRestartsTheHoldAndALowerOneDoesNot)
{
    struct Case
    {
        const char* what;
        std::vector<float> levels;  // linear, one update each
        float displayed, peak;
        int hold;
    };
    // In the third case 0.25 is -12.04 dB, below where the fall has got to, so the bar reads -6.02
    // - 2 x 1.2 = -8.42 and the hold 45 - 2 = 43. In the last, one step of fall would give -1.2
    // dB, but the level 0.9 is -0.92 dB, so the level wins while the peak stays at 0 and the hold
    // goes down to 44.
    const Case cases[] = {
        { "jumps up at once", { 0.01f, 0.5f }, -6.0206f, -6.0206f, 45 },
        { "an equal level restarts the hold", { 0.5f, 0.25f, 0.5f }, -6.0206f, -6.0206f, 45 },
        { "a lower level counts the hold down", { 0.5f, 0.25f, 0.25f }, -8.4206f, -6.0206f, 43 },
        { "the bar never falls below the level", { 1.0f, 0.9f }, -0.9151f, 0.0f, 44 },
    };
    for (const auto& c : cases)
    {
        LevelMeter meter;
        for (auto x : c.levels)
            meter.setLevel (1, x);
        EXPECT_NEAR (meter.displayedLevel (1), c.displayed, 1e-3f) << c.what;
        EXPECT_NEAR (meter.heldPeak (1), c.peak, 1e-3f) << c.what;
        EXPECT_EQ (meter.holdCounter (1), c.hold) << c.what;
    }

    LevelMeter meter;
    meter.setLevel (0, 0.1f);
    meter.setLevel (1, 0.5f);
    EXPECT_NEAR (meter.largestDisplayedLevel(), -6.0206f, 1e-3f);
    // Channels 2 and -1 must be ignored outright. Were they wrapped or clamped to a real channel,
    // the full-scale level would raise a bar and cause a repaint.
    const auto repaints = meter.repaintCount();
    meter.setLevel (2, 1.0f);
    meter.setLevel (-1, 1.0f);
    EXPECT_EQ (meter.repaintCount(), repaints) << "no such channel";
    EXPECT_NEAR (meter.displayedLevel (1), -6.0206f, 1e-3f);
}

// Draws one loud meter and one quiet one and samples single pixels: column 5 lies in the first
// bar, 13 in the gap and 21 in the second bar.
TEST (LevelMeter, PaintsBarsByHeightAndThePeakMarkerWhiteOnlyNearFullScale)
{
    LevelMeter meter;
    meter.setSize (26, 408);
    // Width 26 less the 6 pixel gap leaves two bars of 10, so the second starts at 10 + 6 = 16.
    const auto geo = meter.geometry();
    ASSERT_FLOAT_EQ (geo.barWidth(), 10.0f);
    ASSERT_FLOAT_EQ (geo.barX (1), 16.0f);
    // The gradient spans the whole meter from bottom to top, not just the lit part of a bar. barAt
    // therefore turns y into a proportion measured from the bottom: y 408 gives 0 and y 0 gives 1.
    const juce::ColourGradient bar (palette::accentDeep, 0.0f, 408.0f, palette::accentLight, 0.0f, 0.0f, false);
    const auto barAt = [&] (float y) { return bar.getColourAtPosition ((408.0f - y) / 408.0f); };
    const auto well = over (base, withAlphaByte (juce::Colours::black, 89));

    meter.setLevel (0, 1.0f);    // full bar, white marker
    meter.setLevel (1, 0.9f);    // -0.9 dBFS: marker in text at alpha 204
    // 0.9 is -0.915 dB, and 0.915 / 60 x 408 = 6.22 pixels from the top.
    const auto markerY = geo.yOfLevel (LevelMeter::levelDb (0.9f));
    ASSERT_NEAR (markerY, 6.22f, 0.01f);
    for (float scale : scales)
    {
        const auto image = renderComponent (meter, scale, base);
        const auto trace = juce::String ("scale ") + juce::String (scale);
        EXPECT_LE (colourDistance (colourAt (image, 5.0f, 0.6f, scale), juce::Colours::white), 3) << trace;
        // The marker covers 6.22 to 7.72: row 7 wholly at scale 2, to 72 % at scale 1.
        const auto coverage = scale == 1.0f ? 0.72f : 1.0f;
        // The marker is translucent and lies over its own bar, so the expected colour is mixed
        // with the bar's colour at the middle of the row. At scale 1 the partial cover lowers the
        // alpha to 204 x 0.72, or about 147.
        EXPECT_LE (colourDistance (colourAt (image, 21.0f, 7.25f, scale),
                                   over (barAt (7.5f), withAlphaByte (palette::text, juce::roundToInt (204 * coverage)))),
                   4)
            << trace;
        // The bar's colour depends on the height in the meter.
        for (float y : { 20.0f, 200.0f, 390.0f })
        {
            EXPECT_LE (colourDistance (colourAt (image, 5.0f, y, scale), barAt (y)), 4) << trace << " y " << y;
            EXPECT_LE (colourDistance (colourAt (image, 21.0f, y, scale), barAt (y)), 4) << trace << " y " << y;
        }
        // The gap between the bars stays clear.
        EXPECT_LE (colourDistance (colourAt (image, 13.0f, 200.0f, scale), base), 0) << trace;
    }

    // A bar at -20 dB: well above it, bar below, marks at -6, -12, -24 and -48 across.
    LevelMeter quiet;
    // 0.1 is -20 dB, which puts the top of the bar at 20 / 60 x 408 = 136: y 100 is above it and y
    // 300 inside it.
    quiet.setSize (26, 408);
    quiet.setLevel (0, 0.1f);
    for (float scale : scales)
    {
        const auto image = renderComponent (quiet, scale, base);
        const auto trace = juce::String ("scale ") + juce::String (scale);
        EXPECT_LE (colourDistance (colourAt (image, 5.0f, 100.0f, scale), well), 3) << trace;
        EXPECT_LE (colourDistance (colourAt (image, 5.0f, 300.0f, scale), barAt (300.0f)), 4) << trace;
        // Each mark lies at its level / 60 x 408, for example 6 / 60 x 408 = 40.8. Column 21
        // belongs to the channel that was given no level, so no bar hides the marks there.
        const std::vector<float> expected { 40.8f, 81.6f, 163.2f, 326.4f };
        const auto rows = markRows (image, 21.0f, scale, well, palette::divider);
        // An ASSERT, because the loop below indexes both lists by the same count.
        ASSERT_EQ (rows.size(), expected.size()) << trace;
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_NEAR (rows[i], expected[i], 1.0f) << trace;
    }
}

// ---------------------------------------------------------------- ReductionMeter

// A meter repaints only the rows where its bars' tops, peak markers and readout
// moved: painting just those over the last frame gives the frame a whole paint does.
TEST (LevelMeter, RepaintsOnlyWhatMovedAndThatIsTheWholeFrame)
{
    for (const bool withReadout : { false, true })
    {
        LevelMeter meter;
        meter.setSize (36, 392);
        meter.setReadoutShown (withReadout);
        // A new JUCE component is invisible, and JUCE drops the repaint requests of an invisible
        // component, which would leave nothing to log.
        meter.setVisible (true);
        // The meter deletes the log, so this pointer must not be deleted here nor used after the
        // meter is gone.
        auto* log = new RepaintAreaLog (meter);  // owned by the meter
        // This image is carried through all the steps and patched only where the meter asked for a
        // repaint, so an area it forgot to report stays stale and shows up in the comparison.
        auto frame = renderComponent (meter, 2.0f, base);

        // Levels for channels 0 and 1, each pair applied four times. The first time a bar may jump
        // by a large part of the height, which is why the height limit starts with the second.
        // After that a fall of 1.2 dB moves a bar by less than 8 of the 392 pixels.
        const float steps[][2] = { { 0.5f, 0.25f }, { 0.45f, 0.3f }, { 0.0f, 0.0f }, { 1.0f, 0.1f },
                                   { 0.2f, 0.2f }, { 0.0f, 0.9f }, { 0.0f, 0.0f } };
        int partial = 0;
        for (const auto& step : steps)
            for (int i = 0; i < 4; ++i)
            {
                // Empties the log, so that the region taken below covers just the next two
                // updates.
                log->take();
                meter.setLevel (0, step[0]);
                meter.setLevel (1, step[1]);
                const auto region = log->takeRegion();
                for (const auto& area : region)
                {
                    if (i > 0)  // held or falling: a few rows, not the meter
                        EXPECT_LT (area.getHeight(), 40) << step[0] << " " << step[1] << " " << i;
                    ++partial;
                }
                juce::Graphics g (frame);
                // The scale has to be set before the clip, because the region is in the meter's
                // logical coordinates while the frame has twice as many pixels each way.
                g.addTransform (juce::AffineTransform::scale (2.0f));
                g.reduceClipRegion (region);
                if (! g.isClipEmpty())
                {
                    // The old pixels must be cleared first: the meter paints translucent colours,
                    // which would otherwise build up over the previous frame. The clip keeps this
                    // fill to the reported region.
                    g.fillAll (base);
                    meter.paintEntireComponent (g, true);
                }
                // A full paint of the same state is the reference. A difference of 1 is let
                // through as rounding; when nothing was reported, the frame must already match as
                // it stands.
                const auto whole = renderComponent (meter, 2.0f, base);
                int differing = 0;
                for (int y = 0; y < whole.getHeight(); ++y)
                    for (int x = 0; x < whole.getWidth(); ++x)
                        differing += colourDistance (whole.getPixelAt (x, y), frame.getPixelAt (x, y)) > 1 ? 1 : 0;
                ASSERT_EQ (differing, 0) << withReadout << " " << step[0] << " " << step[1] << " " << i;
            }
        // Guards against passing for want of any repaint: there are 7 x 4 = 28 rounds, and a log
        // that stayed empty would make the height checks meaningless.
        EXPECT_GT (partial, 20);

        // Silence on a meter at rest repaints nothing.
        for (int i = 0; i < 200; ++i)
        {
            meter.setLevel (0, 0.0f);
            meter.setLevel (1, 0.0f);
        }
        // Discards what the fall to silence reported, so that the check covers only the two
        // updates that change nothing.
        log->take();
        meter.setLevel (0, 0.0f);
        meter.setLevel (1, 0.0f);
        EXPECT_TRUE (log->take().empty());
    }
}

// Follows the same pattern as the level meter's ballistics test, but here the values are decibels
// of reduction that fall towards 0, with different rates.
TEST (ReductionMeter, FallsAndHoldsAsTheBallisticsSay)
{
    ReductionMeter meter (12.0f);
    meter.setReduction (12.0f);
    struct Row
    {
        int update;
        float displayed, peak;
    };
    // The bar loses 0.6 dB per update, so 12 dB is gone after 20. The peak holds through update
    // 44, then loses 0.4 dB per update from 45 on: 30 steps x 0.4 = 12, which reaches 0 at update
    // 74.
    const Row rows[] = { { 1, 11.4f, 12.0f }, { 10, 6.0f, 12.0f },   { 20, 0.0f, 12.0f },  { 44, 0.0f, 12.0f },
                         { 45, 0.0f, 11.6f }, { 46, 0.0f, 11.2f },  { 74, 0.0f, 0.0f },   { 80, 0.0f, 0.0f } };
    int update = 0;
    for (const auto& row : rows)
    {
        while (update < row.update)
        {
            meter.setReduction (0.0f);
            ++update;
        }
        EXPECT_NEAR (meter.displayedReduction(), row.displayed, 1e-3f) << "update " << row.update;
        EXPECT_NEAR (meter.heldPeak(), row.peak, 1e-3f) << "update " << row.update;
    }

    // Bad input counts as no reduction; a bad full scale is taken as 12.
    for (float x : { quietNaN, infinity, -infinity, -3.0f })
    {
        // A fresh meter for each value, so both readings come from that one input. Infinity counts
        // as no reduction, whereas a finite value above full scale fills the meter.
        ReductionMeter m (12.0f);
        m.setReduction (x);
        EXPECT_FLOAT_EQ (m.displayedReduction(), 0.0f) << x;
        EXPECT_FLOAT_EQ (m.heldPeak(), 0.0f) << x;
    }
    for (float scale : { 0.0f, -5.0f, quietNaN, infinity })
        EXPECT_FLOAT_EQ (ReductionMeter (scale).fullScale(), 12.0f) << scale;
}

// The reduction meter grows downwards, so its gradient runs from the light colour at the top to
// the deep one at the bottom, and a position is simply y / 390.
TEST (ReductionMeter, HangsFromTheTopWithMarksEveryThreeDecibelsBelowFullScale)
{
    const juce::ColourGradient bar (palette::accentLight, 0.0f, 0.0f, palette::accentDeep, 0.0f, 390.0f, false);
    const auto well = over (base, withAlphaByte (juce::Colours::black, 89));

    ReductionMeter meter (12.0f);
    meter.setSize (12, 390);
    meter.setReduction (15.0f);  // beyond full scale: the whole height
    meter.setReduction (15.0f);
    for (float scale : scales)
    {
        const auto image = renderComponent (meter, scale, base);
        for (float y : { 3.0f, 200.0f, 386.0f })
            EXPECT_LE (colourDistance (colourAt (image, 3.0f, y, scale), bar.getColourAtPosition (y / 390.0f)), 4)
                << scale << " y " << y;
    }

    struct Case
    {
        float fullScale;
        std::vector<float> marks;
    };
    // Marks are 3 / full scale x 390 apart: 97.5 for 12 dB and 78 for 15 dB. None is drawn at full
    // scale itself, the bottom edge, so a 3 dB meter has no marks at all.
    const Case cases[] = { { 12.0f, { 97.5f, 195.0f, 292.5f } }, { 15.0f, { 78.0f, 156.0f, 234.0f, 312.0f } },
                           { 3.0f, {} } };
    for (const auto& c : cases)
    {
        ReductionMeter empty (c.fullScale);
        empty.setSize (12, 390);
        for (float scale : scales)
        {
            const auto image = renderComponent (empty, scale, base);
            // The held peak at 0 lies on the top edge; the marks below it.
            const auto rows = markRows (image, 6.0f, scale, well, palette::divider);
            // Leaves out the peak marker in the top 2 pixels, which may be close enough to the
            // divider colour to be picked up as a mark.
            std::vector<float> below;
            for (auto y : rows)
                if (y > 2.0f)
                    below.push_back (y);
            ASSERT_EQ (below.size(), c.marks.size()) << c.fullScale << " scale " << scale;
            for (size_t i = 0; i < below.size(); ++i)
                EXPECT_NEAR (below[i], c.marks[i], 1.0f) << c.fullScale << " scale " << scale;
        }
    }

    // A 6 dB bar reaches half way; its held peak marker sits at its end.
    ReductionMeter half (12.0f);
    // 6 of 12 dB ends at 195: y 150 is inside the bar and y 240 in the empty well. The 6 dB mark
    // falls on 195 too, so the ink around it is compared with the text colour of the peak marker,
    // not merely looked for.
    half.setSize (12, 390);
    half.setReduction (6.0f);
    for (float scale : scales)
    {
        const auto image = renderComponent (half, scale, base);
        EXPECT_LE (colourDistance (colourAt (image, 3.0f, 150.0f, scale), bar.getColourAtPosition (150.0f / 390.0f)), 4)
            << scale;
        EXPECT_LE (colourDistance (colourAt (image, 3.0f, 240.0f, scale), well), 3) << scale;
        EXPECT_LE (colourDistance (strongestInk (image, { 2.0f, 193.0f, 8.0f, 4.0f }, scale, well), palette::text), 60)
            << scale;
    }
}

// ---------------------------------------------------------------- History

TEST (History, ReadsOldestFirstAndWraps)
{
    // The ring starts full of the fill value, so its size is 4 before anything is pushed and
    // reading any entry is valid.
    History h (4, -60.0f);
    EXPECT_EQ (h.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (h[i], -60.0f);

    struct Step
    {
        float pushed;
        std::vector<float> oldestFirst;
        int write;
    };
    // The write index is the slot the next push fills. It returns to 0 with the fourth push; the
    // fifth then replaces the 1, which leaves 2 as the oldest and the index at 1.
    const Step steps[] = {
        { 1.0f, { -60.0f, -60.0f, -60.0f, 1.0f }, 1 }, { 2.0f, { -60.0f, -60.0f, 1.0f, 2.0f }, 2 },
        { 3.0f, { -60.0f, 1.0f, 2.0f, 3.0f }, 3 },    { 4.0f, { 1.0f, 2.0f, 3.0f, 4.0f }, 0 },
        { 5.0f, { 2.0f, 3.0f, 4.0f, 5.0f }, 1 },
    };
    for (const auto& s : steps)
    {
        h.push (s.pushed);
        EXPECT_EQ (h.writeIndex(), s.write) << s.pushed;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (h[i], s.oldestFirst[static_cast<size_t> (i)]) << s.pushed << " entry " << i;
        EXPECT_FLOAT_EQ (h.newest(), s.pushed);
    }
    EXPECT_FLOAT_EQ (h.oldest(), 2.0f);

    // Any float is kept; a length below 1 is taken as 1.
    h.push (quietNaN);
    // The entries are now 4, 5, NaN and infinity. NaN is never equal to itself, so it needs isnan,
    // while infinity can be compared directly.
    h.push (infinity);
    EXPECT_TRUE (std::isnan (h[2]));
    EXPECT_EQ (h.newest(), infinity);
    History one (0, 7.0f);
    EXPECT_EQ (one.size(), 1);
    one.push (3.0f);
    EXPECT_FLOAT_EQ (one.newest(), 3.0f);
    EXPECT_FLOAT_EQ (one.oldest(), 3.0f);
}

// ---------------------------------------------------------------- SmartTag

TEST (SmartTag, DrawsItsTextOnlyWhenThereIsOneAndNeverTakesAClick)
{
    SmartTag tag;
    tag.setSize (164, 12);
    EXPECT_TRUE (allPixels (renderComponent (tag, 2.0f, base), base));

    // Setting the same text again must not cost a second repaint.
    const auto count = tag.repaintCount();
    tag.setText ("Smart +1.5 dB  >  4.5 dB");
    tag.setText ("Smart +1.5 dB  >  4.5 dB");
    EXPECT_EQ (tag.repaintCount(), count + 1);
    for (float scale : scales)
    {
        const auto image = renderComponent (tag, scale, base);
        const auto ink = strongestInk (image, { 0.0f, 0.0f, 164.0f, 12.0f }, scale, base);
        // The colour is checked at scale 2 only, where the thin strokes of such small text cover
        // more whole pixels.
        if (scale == 2.0f)
            EXPECT_LE (colourDistance (ink, over (base, withAlphaByte (palette::accentLight, 230))), 40);
        // Centred: the ink starts and ends about as far from each edge, with room to spare.
        EXPECT_FALSE (anyInk (image, { 0.0f, 0.0f, 10.0f, 12.0f }, scale, base));
        EXPECT_FALSE (anyInk (image, { 154.0f, 0.0f, 10.0f, 12.0f }, scale, base));
        const auto inked = lirra::test::inkBounds (image, base, 40).toFloat() / scale;
        // Compares the space left of the ink with the space right of it, after converting from
        // device to logical pixels.
        EXPECT_NEAR (inked.getX(), 164.0f - inked.getRight(), 2.0f) << scale;
    }

    // Clicks pass through, with or without text, to whatever lies behind.
    juce::Component parent;
    // The point (50, 15) used below lies inside the tag's bounds, so getting the parent back means
    // the tag refused the hit. The parent must be visible, since getComponentAt finds nothing in
    // an invisible component.
    parent.setSize (200, 40);
    parent.setVisible (true);
    parent.addAndMakeVisible (tag);
    tag.setBounds (10, 10, 164, 12);
    EXPECT_EQ (parent.getComponentAt (50, 15), &parent);
    tag.setText ({});
    EXPECT_EQ (parent.getComponentAt (50, 15), &parent);
    EXPECT_TRUE (allPixels (renderComponent (tag, 1.0f, base), base));
}

// ---------------------------------------------------------------- bad input

TEST (Meters, AViewOfZeroWidthOrHeightPaintsNothing)
{
    // Each view is given something to show first, so a blank result comes from its size and not
    // from an empty state.
    LevelMeter level;
    level.setLevel (0, 1.0f);
    ReductionMeter reduction (12.0f);
    reduction.setReduction (6.0f);
    SmartTag tag;
    tag.setText ("Smart x1.50  >  3.0:1");
    for (juce::Component* view : std::initializer_list<juce::Component*> { &level, &reduction, &tag })
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 30), juce::Point<int> (30, 0) })
        {
            view->setSize (size.x, size.y);
            EXPECT_TRUE (allPixels (renderComponent (*view, 2.0f, base), base)) << size.toString();
        }

    // Narrower than the 6 px gap between its bars, a meter has bars of no width
    // rather than negative ones.
    for (int width = 1; width <= 6; ++width)
    {
        // Half of the width less 6 would be negative here: width 1 would give -2.5, which must be
        // held at 0, and width 6 gives exactly 0.
        level.setSize (width, 100);
        EXPECT_FLOAT_EQ (level.geometry().barWidth(), 0.0f) << width;
    }
}
