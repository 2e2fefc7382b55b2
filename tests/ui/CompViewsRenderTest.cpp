/*
 * Paints the compressor's transfer curve and its level history into images and compares colours at
 * points worked out from the views' own geometry, so the expected positions follow the layout.
 * Settings reach the views through a source object: a real processor behind its adapter, or a fake
 * that holds the manual and the heard settings apart. Live levels and history entries are handed
 * to the views directly. The pixel tests change settings and then render; the repaint tests call
 * refresh() and read the logged areas, where take() also empties the log, so each reading covers
 * just the steps since the one before.
 */
#include "support/GuiTesting.h"
#include "tests/ui/GraphsTestSupport.h"
#include "tests/ui/FakeSources.h"
#include "tests/ui/RenderChecks.h"
#include "tests/ui/RepaintAreaLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;
using test::colourAt;
using test::colourDistance;
using test::inkNear;
using test::over;
// The colour put behind a view when rendering, and the one expected inside its frame where nothing
// is drawn. Translucent ink is predicted by blending it over the second.
const juce::Colour base = test::renderBase;
const juce::Colour plain = test::insideFrame;

// The members depend on their order: the sources are built from the processor and the curve from
// the sources, and destruction runs the other way round.
struct CompCurveRender : ::testing::Test
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    CompCurve curve { processorSources };

    void SetUp() override { curve.setSize (300, 372); }

    // Turns a pair of levels in dB into view coordinates, asking the curve for its geometry at
    // each call so that a resize is taken into account.
    juce::Point<float> at (float input, float output) const
    {
        const auto geo = curve.geometry();
        return { geo.xOfInput (input), geo.yOfOutput (output) };
    }
    // Uses the settings in effect at the moment of the call, so the same input gives a different
    // point after a parameter or the smart layer changes.
    juce::Point<float> onCurve (float input) const
    {
        return at (input, CompCurve::outputLevel (input, processor.effectiveParamsForDisplay().cp));
    }
};

TEST_F (CompCurveRender, RatioOneLiesOnTheUnityLine)
{
    // At 1:1 the output equals the input whatever the threshold, so points with equal coordinates
    // must carry the curve's ink over the whole range.
    processor.setParameterPlain ("cpRatio", 1.0f);
    const auto image = test::renderComponent (curve, 2.0f, base);
    for (float v : { -57.0f, -45.0f, -33.0f, -18.0f, -3.0f })
        EXPECT_TRUE (inkNear (image, at (v, v), palette::accent, 0.0f, 30, 2.0f)) << v;

    // At 4:1 the curve leaves the unity line above the threshold.
    processor.setParameterPlain ("cpRatio", 4.0f);
    const auto bent = test::renderComponent (curve, 2.0f, base);
    EXPECT_TRUE (inkNear (bent, at (-33.0f, -33.0f), palette::accent, 0.0f, 30, 2.0f));
    // Checks both sides of the change: the old place on the unity line is empty and the newly
    // computed point is inked, so a curve that vanished would not pass.
    EXPECT_FALSE (inkNear (bent, at (-3.0f, -3.0f), palette::accent, 2.0f, 60, 2.0f));
    EXPECT_TRUE (inkNear (bent, onCurve (-3.0f), palette::accent, 0.0f, 30, 2.0f));
}

TEST_F (CompCurveRender, KneeZeroTurnsSharplyAtTheThreshold)
{
    processor.setParameterPlain ("cpThresh", -30.0f);
    processor.setParameterPlain ("cpRatio", 10.0f);
    struct Case
    {
        float knee;
        bool onTheSharpCorner;
    };
    // Both probes sit 1.5 dB from the corner at -30 dB. Above it, 10:1 turns 1.5 dB of input into
    // 0.15 dB of output, so -28.5 gives -29.85. A knee of 0 passes through both points; one of 18
    // dB rounds the corner off and misses them.
    for (const auto c : { Case { 0.0f, true }, Case { 18.0f, false } })
    {
        processor.setParameterPlain ("cpKnee", c.knee);
        const auto image = test::renderComponent (curve, 2.0f, base);
        // Either side of the corner: the unity line below, 10:1 above.
        for (const auto p : { at (-31.5f, -31.5f), at (-28.5f, -30.0f + 1.5f / 10.0f) })
            EXPECT_EQ (inkNear (image, p, palette::accent, 0.0f, 30, 2.0f), c.onTheSharpCorner) << c.knee;
    }
    // The processor still holds the last case of the loop, hence the knee of 18.0 dB in the title.
    EXPECT_EQ (curve.titleText(), "Curve  10.0:1 at -30.0 dBFS, knee 18.0 dB");
}

TEST_F (CompCurveRender, LiveDotOnlyWhileOnAndAboveMinusSixty)
{
    // A dot needs a level inside the plot and the compressor switched on. The cases break one
    // condition at a time: a level below -60, the switch off, and NaN, which has no place on the
    // axis.
    for (const auto& [level, on, dot] : { std::tuple { -20.0f, true, true }, std::tuple { -70.0f, true, false },
                                         std::tuple { -20.0f, false, false },
                                         std::tuple { std::numeric_limits<float>::quiet_NaN(), true, false } })
    {
        processor.setParameterPlain ("cpOn", on ? 1.0f : 0.0f);
        curve.setLiveInputLevel (level);
        const auto image = test::renderComponent (curve, 1.0f, base);
        // The pixel sampled is the curve point for -20 dB in each case, and the dot is told from
        // the curve by the text colour.
        EXPECT_EQ (colourDistance (colourAt (image, onCurve (-20.0f).x, onCurve (-20.0f).y), palette::text) < 10, dot)
            << level << " " << on;
    }
}

TEST_F (CompCurveRender, TheManualCurveIsDashedWhenTheSmartLayerMovesThreshold)
{
    // Without a correction the curve heard is the manual one.
    const auto manualPoint = at (-6.0f, CompCurve::outputLevel (-6.0f, processor.manualSnapshot().cp));
    const auto dashes = withAlphaByte (palette::textDim, 153);
    auto image = test::renderComponent (curve, 2.0f, base);
    EXPECT_TRUE (inkNear (image, manualPoint, palette::accent, 0.0f, 30, 2.0f));

    // The smart layer lowers the threshold by 12 dB: the curve heard leaves the
    // manual one, which stays, dashed, 6 dB above it at -6 dBFS.

    smart::SmartCorrection correction;
    // The threshold correction is an offset in dB. The manual threshold is -18, so -12 gives the
    // -30 in the title. At -6 dBFS and 2:1 the manual output is -18 + 12 / 2 = -12 and the heard
    // one -30 + 24 / 2 = -18, hence the 6 dB between the curves.
    correction.active = true;
    correction.cpUsed = true;
    correction.cpThresh = -12.0f;
    processor.setSmartCorrection (correction, {});
    image = test::renderComponent (curve, 2.0f, base);
    // A gap between two dashes may fall on the exact point, so this check allows a distance of 4
    // where the solid curve is checked with 0.
    EXPECT_TRUE (inkNear (image, manualPoint, over (plain, dashes), 4.0f, 18, 2.0f));
    EXPECT_EQ (curve.titleText(), "Curve  2.0:1 at -30.0 dBFS, knee 6.0 dB");
}

TEST_F (CompCurveRender, WhileOnlyTheLiveDotMovesOnlyTheAreasItLeftAndReachedRepaint)
{
    // JUCE ignores repaint requests from an invisible component, so without this the log would
    // stay empty.
    curve.setVisible (true);
    auto* log = new test::RepaintAreaLog (curve);  // owned by the view
    // Throws away whatever the setup logged, so that the first refresh is judged alone.
    log->take();
    const auto whole = std::vector<juce::Rectangle<int>> { curve.getLocalBounds() };

    curve.refresh();
    EXPECT_EQ (log->take(), whole) << "the first refresh draws everything";
    curve.refresh();
    EXPECT_TRUE (log->take().empty()) << "nothing moved";

    // The 8 px square around the dot's centre. It is computed when called, so it must be used
    // before the settings that shape the curve change.
    const auto dotArea = [&] (float input)
    {
        const auto p = onCurve (input);
        return juce::Rectangle<float> (p.x - 4.0f, p.y - 4.0f, 8.0f, 8.0f);
    };
    curve.setLiveInputLevel (-30.0f);
    curve.refresh();
    auto areas = log->take();
    ASSERT_EQ (areas.size(), 1u) << "no dot before: only where it appears";
    EXPECT_TRUE (areas[0].toFloat().contains (dotArea (-30.0f)));
    // Leaves room for rounding outwards to whole pixels but rules out a repaint of the 300 px wide
    // view.
    EXPECT_LE (areas[0].getWidth(), 12);

    curve.setLiveInputLevel (-12.0f);
    curve.refresh();
    areas = log->take();
    // The area left comes first and the area reached second; the checks below rely on that order.
    ASSERT_EQ (areas.size(), 2u);
    EXPECT_TRUE (areas[0].toFloat().contains (dotArea (-30.0f)));
    EXPECT_TRUE (areas[1].toFloat().contains (dotArea (-12.0f)));

    curve.setLiveInputLevel (-70.0f);  // below the plot: the dot goes
    curve.refresh();
    areas = log->take();
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_TRUE (areas[0].toFloat().contains (dotArea (-12.0f)));

    // Anything the curves or the title are drawn from repaints the whole view.
    for (const auto& [id, value] : { std::pair { "cpThresh", -30.0f }, std::pair { "cpRatio", 6.0f },
                                     std::pair { "cpKnee", 2.0f }, std::pair { "cpOn", 0.0f } })
    {
        // The changes add up over the loop, one new setting per pass. The dot is already gone, so
        // a repaint here can come from the setting alone.
        processor.setParameterPlain (id, value);
        curve.refresh();
        EXPECT_EQ (log->take(), whole) << id;
    }
}

TEST (CompHistoryRender, RepaintsEverySecondRefreshAndAtOnceWhenTheThresholdMoves)
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    CompHistory history (processorSources);
    history.setSize (290, 372);
    history.setVisible (true);
    auto* log = new test::RepaintAreaLog (history);
    log->take();
    int repaints = 0;
    for (int i = 0; i < 20; ++i)
    {
        // The same entry is pushed each time: the pace of repaints must depend on the refreshes,
        // not on whether the values differ.
        history.push (-20.0f, -24.0f, 4.0f);
        history.refresh();
        repaints += static_cast<int> (log->take().size());
    }
    EXPECT_EQ (repaints, 10);
    // Continues the alternation: 20 refreshes gave 10 repaints, and the 21st is due again.
    history.refresh();
    ASSERT_EQ (log->take().size(), 1u);

    // The next refresh would be a skipped one by the alternation, so a repaint there shows that a
    // moved threshold does not wait its turn.
    processor.setParameterPlain ("cpThresh", -31.0f);
    history.refresh();
    EXPECT_EQ (log->take().size(), 1u) << "the threshold line moved";
    history.refresh();
    EXPECT_TRUE (log->take().empty());
}

TEST (CompHistoryRender, BarsFromAFiftiethOfADecibelUpToFortyPercentAtTwelve)
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    CompHistory history (processorSources);
    history.setSize (32 + 149 * 6, 48 + 300); // 6 px per entry, plot 300 px high
    const auto geo = history.geometry();

    // Entries 20, 40, 60, 80 carry 0.05, 6, 12 and 30 dB; every other entry none.
    const std::pair<int, float> entries[] = { { 20, 0.05f }, { 40, 6.0f }, { 60, 12.0f }, { 80, 30.0f } };
    // Pushing exactly as many entries as the history holds makes the push number equal to the
    // entry index, since entry 0 is the oldest.
    for (int i = 0; i < CompHistory::length; ++i)
    {
        float r = 0.0f;
        for (const auto& [index, db] : entries)
            if (index == i)
                r = db;
        history.push (-60.0f, -60.0f, r);
    }
    EXPECT_FLOAT_EQ (history.reduction (60), 12.0f);

    const auto bar = over (plain, withAlphaByte (palette::accent, 128));
    const auto image = test::renderComponent (history, 1.0f, base);
    const auto isBar = [&] (int i, float y) { return colourDistance (colourAt (image, geo.xOfEntry (i) + 0.5f, y), bar) <= 3; };

    // By the scale of the larger bars, 120 px for 12 dB, 0.05 dB is a bar of 0.5 px. The plot
    // starts at y 24, so 2 px further down must be clear.
    EXPECT_FALSE (isBar (20, 26.0f));
    EXPECT_TRUE (isBar (40, 24.0f + 60.0f - 1.0f));   // 6 dB: 20 % of 300
    EXPECT_FALSE (isBar (40, 24.0f + 60.0f + 1.0f));
    for (int i : { 60, 80 })                           // 12 dB and beyond: 40 %
    {
        EXPECT_TRUE (isBar (i, 24.0f + 100.0f));
        EXPECT_TRUE (isBar (i, 24.0f + 120.0f - 1.0f));
        EXPECT_FALSE (isBar (i, 24.0f + 120.0f + 1.0f));
    }
}

TEST (CompHistoryRender, NeighbouringBarsJoinWithoutSeams)
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    CompHistory history (processorSources);
    history.setSize (290, 372); // the editor's size: bars 1.74 px wide, edges between pixels
    for (int i = 0; i < CompHistory::length; ++i)
        history.push (-60.0f, -60.0f, 12.0f);

    const auto geo = history.geometry();
    const auto bar = over (plain, withAlphaByte (palette::accent, 128));
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = test::renderComponent (history, scale, base);
        // A row 40 px into the plot. A 12 dB bar covers 40 % of the 324 px plot, about 130 px, so
        // the row runs through the bars.
        const int y = static_cast<int> ((geo.top + 40.0f) * scale);
        int seams = 0;
        // Starts at the first whole pixel and stops before the last entry, which keeps the partly
        // covered pixels at the outer ends out of the count. Between them, translucent bars that
        // overlap or leave a gap would differ from the flat bar colour.
        for (int x = static_cast<int> (std::ceil (geo.xOfEntry (0) * scale));
             x < static_cast<int> (geo.xOfEntry (CompHistory::length - 1) * scale); ++x)
            if (colourDistance (image.getPixelAt (x, y), bar) > 3)
                ++seams;
        EXPECT_EQ (seams, 0) << "at scale " << scale;
    }
}

TEST (CompHistoryRender, ReadsOldestFirstAndDrawsTheOutputAtItsLevel)
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    CompHistory history (processorSources);
    history.setSize (290, 372);
    // A history without entries reads as silence at the floor of -60 dB with no reduction, so it
    // can be drawn from the start.
    EXPECT_FLOAT_EQ (history.input (0), -60.0f);
    EXPECT_FLOAT_EQ (history.reduction (149), 0.0f);

    // The remainder keeps the sign of its left operand, so push i carries -(i % 60). Of 160 pushes
    // the first 10 fall out of the 150 places: the oldest left is i = 10 with -10 dB, the newest i
    // = 159 with -39 dB.
    for (int i = 0; i < 160; ++i)
        history.push (static_cast<float> (-i % 60), -30.0f, 0.0f);
    EXPECT_FLOAT_EQ (history.input (0), -10.0f);  // the 11th push is now the oldest
    EXPECT_FLOAT_EQ (history.input (149), -39.0f);

    // Values that are not finite are replaced on the way in: levels by -60, even for positive
    // infinity, and the reduction by 0.
    history.push (std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (history.input (149), -60.0f);
    EXPECT_FLOAT_EQ (history.output (149), -60.0f);
    EXPECT_FLOAT_EQ (history.reduction (149), 0.0f);

    const auto geo = history.geometry();
    const auto image = test::renderComponent (history, 2.0f, base);
    // Entry 100 is well clear of the newest one, whose output of -60 dB pulls the line down at the
    // right edge.
    EXPECT_LE (colourDistance (colourAt (image, geo.xOfEntry (100), geo.yOfLevel (-30.0f), 2.0f), palette::accent), 30);
}
// The threshold line and the curve follow the settings heard, not the knobs:
// the smart layer moves the threshold from -40 to -20 dB (both clear of the grid).
TEST (CompViewsFromTheirSource, ThresholdAndTitleAreTheOnesHeard)
{
    test::FakeCompressor source;
    source.manual.cpThresh = -40.0f;
    source.heard.cp.cpThresh = -20.0f;
    // Equal ratios leave the threshold as the one difference between the two sets of settings.
    source.heard.cp.cpRatio = source.manual.cpRatio = 4.0f;

    CompHistory history (source);
    history.setSize (290, 372);
    const auto geo = history.geometry();
    const auto image = test::renderComponent (history, 1.0f, base);
    // The dashed line, 4 px on and 4 off, left of its label, on the rows either side of its level.
    const auto inkAlong = [&] (float db)
    {
        // Samples 118 columns on two rows. With dashes and gaps of equal length about 59 columns
        // are inked, so a line confined to a single pixel row still exceeds the 40 asked for
        // below.
        int ink = 0;
        for (float x = geo.left + 2.0f; x < geo.left + 120.0f; x += 1.0f)
            for (float dy : { -0.5f, 0.5f })
                ink += colourDistance (colourAt (image, x, geo.yOfLevel (db) + dy), plain) > 40 ? 1 : 0;
        return ink;
    };
    EXPECT_GT (inkAlong (-20.0f), 40);
    EXPECT_EQ (inkAlong (-40.0f), 0);

    CompCurve curve (source);
    curve.setSize (300, 372);
    EXPECT_EQ (curve.titleText(), "Curve  4.0:1 at -20.0 dBFS, knee 6.0 dB");
    // The heard curve is drawn; the manual one, 20 dB of threshold away, dashed under it.
    const auto curveImage = test::renderComponent (curve, 2.0f, base);
    const auto cg = curve.geometry();
    // At -6 dBFS and 4:1 the heard output is -20 + 14 / 4 = -16.5 dB and the manual one -40 + 34 /
    // 4 = -31.5 dB. The two points lie 15 dB apart, so neither check can pick up the other curve.
    const auto heardAt = juce::Point<float> (cg.xOfInput (-6.0f), cg.yOfOutput (CompCurve::outputLevel (-6.0f, source.heard.cp)));
    const auto manualAt = juce::Point<float> (cg.xOfInput (-6.0f), cg.yOfOutput (CompCurve::outputLevel (-6.0f, source.manual)));
    EXPECT_TRUE (inkNear (curveImage, heardAt, palette::accent, 0.0f, 30, 2.0f));
    EXPECT_TRUE (inkNear (curveImage, manualAt, over (plain, withAlphaByte (palette::textDim, 153)), 4.0f, 18, 2.0f));
}
} // namespace
} // namespace lirra::ui
