/*
 * Checks the arithmetic that turns Hz and dB into pixels of the EQ graph and back, and what is
 * built on it: where the band handles lie, which one a click takes and where their labels go.
 * Nearly every test shares one constant geometry of the editor's size; just the zero-size test
 * builds others. The two conversions are pinned to fixed numbers first, and the handle tests then
 * use them for their expected positions. Settings come from a real processor's snapshot or, to get
 * past the parameter ranges, from an EqSettings filled by hand. The tests can run in any order.
 */
#include "tests/ui/GraphsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lirra::ui
{
namespace
{
// The editor's graph: plot width 932, height 216, 0 dB at y = 130.
const EqGraphGeometry panel (968.0f, 262.0f);
const double nan = std::numeric_limits<double>::quiet_NaN();

// The margins are 18 px left and right (968 - 36 = 932), 22 px above and 24 px below (262 - 46 =
// 216). Half the height, 108 px, stands for 15 dB, so 1 dB is 7.2 px and 0 dB lies at 22 + 108 =
// 130.
TEST (EqGraphGeometry, PlotOfTheEditorsGraph)
{
    EXPECT_FLOAT_EQ (panel.plotWidth, 932.0f);
    EXPECT_FLOAT_EQ (panel.plotHeight, 216.0f);
    EXPECT_FLOAT_EQ (panel.halfHeight, 108.0f);
    EXPECT_EQ (panel.plot(), juce::Rectangle<float> (18.0f, 22.0f, 932.0f, 216.0f));
}

// The axis is logarithmic over three decades: x = 18 + 932 * log (hz / 20) / log (1000). For 200
// Hz that is log (10) / log (1000), a third of the width.
TEST (EqGraphGeometry, FrequencyAndXBothWays)
{
    struct Case
    {
        double hz;
        float x;
    };
    // 632.46 Hz is the geometric middle of 20 Hz .. 20 kHz; 200 Hz and 2 kHz a third and two thirds.
    const Case cases[] = { { 20.0, 18.0f }, { 200.0, 18.0f + 932.0f / 3.0f }, { 632.455532, 484.0f },
                           { 2000.0, 18.0f + 2.0f * 932.0f / 3.0f }, { 20000.0, 950.0f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (panel.xOfFrequency (c.hz), c.x, 1e-3) << c.hz;
        // The tolerance is relative, as a pixel is worth far more Hz on the right: about 0.15 Hz
        // at 20 Hz but about 148 Hz at 20 kHz.
        EXPECT_NEAR (panel.frequencyAtX (c.x), c.hz, c.hz * 1e-5) << c.x;
    }

    // Past the plot the frequency holds at the ends; nonsense lands on the left edge.
    EXPECT_DOUBLE_EQ (panel.frequencyAtX (0.0f), 20.0);
    EXPECT_DOUBLE_EQ (panel.frequencyAtX (2000.0f), 20000.0);
    EXPECT_DOUBLE_EQ (panel.frequencyAtX (std::numeric_limits<float>::quiet_NaN()), 20.0);
    EXPECT_FLOAT_EQ (panel.xOfFrequency (0.0), 18.0f);
    EXPECT_FLOAT_EQ (panel.xOfFrequency (nan), 18.0f);
    // Unlike the way back, this direction does not clamp above 20 kHz: 40 kHz lands about 93.5 px
    // past the right edge, near x = 1043.5.
    EXPECT_NEAR (panel.xOfFrequency (40000.0), 950.0f + 932.0f * std::log (2.0f) / std::log (1000.0f), 1e-3);
}

TEST (EqGraphGeometry, GainAndYBothWays)
{
    struct Case
    {
        double db;
        float y;
    };
    // At 7.2 px per dB, -6 dB is 43.2 px below the middle: 130 + 43.2 = 173.2.
    const Case cases[] = { { 15.0, 22.0f }, { 7.5, 76.0f }, { 0.0, 130.0f }, { -6.0, 173.2f }, { -15.0, 238.0f } };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (panel.yOfGain (c.db), c.y, 1e-4) << c.db;
        EXPECT_NEAR (panel.gainAtY (c.y), c.db, 1e-4) << c.y;
    }

    // Beyond +-15 dB both ways clamp to the plot's edges; NaN is 0 dB.
    EXPECT_FLOAT_EQ (panel.yOfGain (40.0), 22.0f);
    EXPECT_FLOAT_EQ (panel.yOfGain (-std::numeric_limits<double>::infinity()), 238.0f);
    EXPECT_FLOAT_EQ (panel.yOfGain (nan), 130.0f);
    EXPECT_DOUBLE_EQ (panel.gainAtY (0.0f), 15.0);
    EXPECT_DOUBLE_EQ (panel.gainAtY (400.0f), -15.0);
}

// band is the index in the graph, 0 for the high-pass up to 8 for D2. db is the height at which
// the handle should sit, not always a parameter's value: for D1 and D2 it is minus the range.
struct HandleCase
{
    int band;
    double hz;
    double db;
};

TEST (EqGraphGeometry, HandlesOfAllNineBandsFollowTheirParameters)
{
    LirraProcessor processor;
    const std::pair<const char*, float> settings[] = {
        { "eqHpf", 120.0f },     { "eqLowFreq", 300.0f }, { "eqLowGain", 6.0f },   { "b1Freq", 400.0f },
        { "b1Gain", -3.0f },     { "b2Freq", 2500.0f },   { "b2Gain", 12.0f },     { "b3Freq", 6000.0f },
        { "b3Gain", -12.0f },    { "eqHighFreq", 9000.0f }, { "eqHighGain", 4.5f }, { "eqLpf", 12000.0f },
        { "d1Freq", 700.0f },    { "d1Range", 6.0f },     { "d2Freq", 3500.0f },   { "d2Range", 0.0f },
    };
    // A value that was not taken ends the test, since the expected positions rest on all of them.
    for (const auto& [id, value] : settings)
        ASSERT_TRUE (processor.setParameterPlain (id, value));

    // The pass filters sit on the 0 dB line; the dynamic bands show their cut below it.
    const HandleCase cases[] = { { 0, 120.0, 0.0 },    { 1, 300.0, 6.0 },    { 2, 400.0, -3.0 },
                                 { 3, 2500.0, 12.0 },  { 4, 6000.0, -12.0 }, { 5, 9000.0, 4.5 },
                                 { 6, 12000.0, 0.0 },  { 7, 700.0, -6.0 },   { 8, 3500.0, 0.0 } };
    const auto eq = processor.manualSnapshot().eq;
    for (const auto& c : cases)
    {
        const auto p = panel.handlePosition (c.band, eq);
        EXPECT_NEAR (p.x, panel.xOfFrequency (c.hz), 0.05f) << c.band;
        // Worked out here without yOfGain, so the handles are checked independently of it. D1 with
        // a range of 6 gives 130 + 108 * 6 / 15 = 173.2.
        EXPECT_NEAR (p.y, 130.0f - 108.0f * static_cast<float> (c.db) / 15.0f, 1e-3f) << c.band;
        // These settings keep the handles more than 13 px apart, so each one is found at its own
        // position.
        EXPECT_EQ (panel.hitTest (p, eq), c.band) << c.band;
    }
}

TEST (EqGraphGeometry, HandlesStayInThePlotAtEveryRangeEnd)
{
    for (bool top : { false, true })
    {
        LirraProcessor processor;
        // Sets all parameters, not just the EQ's, to the bottom or top of their normalised range.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (top ? 1.0f : 0.0f);
        const auto eq = processor.manualSnapshot().eq;
        for (int band = 0; band < numGraphBands; ++band)
        {
            const auto p = panel.handlePosition (band, eq);
            EXPECT_TRUE (p.x >= panel.left && p.x <= panel.right()) << band << " at " << p.x;
            EXPECT_TRUE (p.y >= panel.top && p.y <= panel.bottom()) << band << " at " << p.y;
        }
    }

    // Settings beyond any range (a corrupt snapshot) are held at the edges.
    EqSettings wild;
    wild.b1Freq = 1.0e9f;
    wild.b1Gain = 1.0e9f;
    wild.b2Freq = -5.0f;
    wild.b2Gain = std::numeric_limits<float>::quiet_NaN();
    // handlePosition holds x at the right edge, which xOfFrequency alone would not do for a
    // frequency this high.
    EXPECT_EQ (panel.handlePosition (2, wild), juce::Point<float> (950.0f, 22.0f));
    // The negative frequency goes to the left edge and the NaN gain to the 0 dB line.
    EXPECT_EQ (panel.handlePosition (3, wild), juce::Point<float> (18.0f, 130.0f));
}

TEST (EqGraphGeometry, HitTestTakesTheNearestWithinThirteenPixelsAndTheLowerIndexOnATie)
{
    // Gains not set here keep their defaults; B1 and B2 share a spot only as long as those two
    // defaults are equal.
    EqSettings eq;
    eq.b1Freq = 1000.0f;
    eq.b2Freq = 1000.0f; // B1 and B2 on one spot: B1 wins everywhere around it
    eq.b3Freq = 2000.0f;
    eq.d2Freq = 2000.0f;
    eq.d2Range = 0.0f;   // D2 under B3
    const auto b1 = panel.handlePosition (2, eq);
    const auto b3 = panel.handlePosition (4, eq);

    EXPECT_EQ (panel.hitTest (b1, eq), 2);
    EXPECT_EQ (panel.hitTest (b1 + juce::Point<float> (12.9f, 0.0f), eq), 2);
    EXPECT_EQ (panel.hitTest (b1 + juce::Point<float> (0.0f, -13.0f), eq), -1); // 13 is not closer than 13
    // 3 px across and 4 px down make a distance of 5, well within reach.
    EXPECT_EQ (panel.hitTest (b3 + juce::Point<float> (-3.0f, 4.0f), eq), 4);
    // B3 and D2 on one spot: B3; D2 cutting 3 dB lies 21.6 px lower and is found there.
    const auto d2 = panel.handlePosition (8, eq);
    EXPECT_EQ (panel.hitTest (d2, eq), 4);
    eq.d2Range = 3.0f;
    // 3 dB * 7.2 = 21.6 px, which is beyond B3's reach of 13, so D2 is no longer hidden by the
    // lower index.
    EXPECT_EQ (panel.hitTest (panel.handlePosition (8, eq), eq), 8);
    EXPECT_EQ (panel.hitTest ({ 500.0f, 30.0f }, eq), -1);
}

TEST (EqGraphGeometry, ZeroSizeHasNoPlotAndStillAnswers)
{
    // The second size is not zero but smaller than the margins of 36 by 46 px, which leaves no
    // plot either.
    for (const auto& size : { juce::Point<float> (0.0f, 0.0f), juce::Point<float> (20.0f, 30.0f) })
    {
        const EqGraphGeometry none (size.x, size.y);
        EXPECT_TRUE (none.isEmpty());
        EXPECT_DOUBLE_EQ (none.frequencyAtX (100.0f), 20.0);
        EXPECT_DOUBLE_EQ (none.gainAtY (10.0f), 0.0);
        EXPECT_EQ (none.handlePosition (3, EqSettings {}), juce::Point<float> (18.0f, 22.0f));
        // With no plot the handles fall together in the top left corner, and the tie goes to the
        // lowest index.
        EXPECT_EQ (none.hitTest ({ 18.0f, 22.0f }, EqSettings {}), 0);
    }
}
TEST (EqGraphGeometry, HandleLabelsNeverOverlapEachOtherTheHandlesOrTheCurve)
{
    using Handles = std::array<juce::Point<float>, EqGraphGeometry::labelCount>;
    using Widths = std::array<float, EqGraphGeometry::labelCount>;
    struct Case
    {
        const char* name;
        Handles handles;
        Widths widths;
        float curveY;  // a flat curve through the plot at this height
    };
    const auto at = [] (float x, float y) { return juce::Point<float> (x, y); };
    // Bands not in a case sit far apart along the bottom, unlabelled (width 0).
    const auto with = [&] (std::initializer_list<juce::Point<float>> points, float width)
    {
        Handles h {};
        Widths w {};
        int i = 0;
        // The spare handles stand 100 px apart at x = 40, 140, 240 and so on.
        for (auto& p : h)
            p = at (40.0f + 100.0f * static_cast<float> (i++), 230.0f);
        i = 0;
        for (const auto& p : points)
        {
            h[static_cast<size_t> (i)] = p;
            w[static_cast<size_t> (i++)] = width;
        }
        return std::pair { h, w };
    };
    std::vector<Case> cases;
    const auto add = [&] (const char* name, std::initializer_list<juce::Point<float>> points, float width, float curve)
    {
        const auto [h, w] = with (points, width);
        cases.push_back ({ name, h, w, curve });
    };
    add ("three on one point, on the curve", { at (500, 130), at (500, 130), at (500, 130) }, 16.0f, 130.0f);
    add ("two a few pixels apart", { at (500, 130), at (505, 128) }, 16.0f, 130.0f);
    add ("the curve right above them", { at (500, 130), at (503, 131) }, 16.0f, 114.0f);
    // The handles are 1 px below the plot's top edge at y = 22, so there is no room for a label
    // above them.
    add ("at the top of the plot", { at (300, 23), at (302, 23) }, 26.0f, 70.0f);
    // A 16 px label centred on x = 948 would reach 956, past the right edge at 950, and has to
    // move inwards.
    add ("at the right edge", { at (948, 130), at (945, 130) }, 16.0f, 130.0f);

    for (const auto& c : cases)
    {
        // The callback tells placeLabels whether a rectangle touches the curve, with 1 px to spare
        // above and below. The curve is flat across the whole plot, so x plays no part.
        const auto labels = panel.placeLabels (c.handles, c.widths, [&] (juce::Rectangle<float> r) {
            return c.curveY >= r.getY() - 1.0f && c.curveY <= r.getBottom() + 1.0f;
        });
        for (size_t i = 0; i < labels.size(); ++i)
        {
            // A width of 0 means no label: the result must be empty, and the other checks do not
            // apply.
            if (c.widths[i] <= 0.0f)
            {
                EXPECT_TRUE (labels[i].isEmpty()) << c.name;
                continue;
            }
            const auto& r = labels[i];
            // A label may be moved to find room but not made narrower.
            EXPECT_FLOAT_EQ (r.getWidth(), c.widths[i]) << c.name;
            EXPECT_TRUE (panel.plot().contains (r)) << c.name << " label " << i << " " << r.toString();
            EXPECT_FALSE (c.curveY >= r.getY() - 1.0f && c.curveY <= r.getBottom() + 1.0f)
                << c.name << " label " << i << " on the curve";
            for (size_t j = 0; j < labels.size(); ++j)
            {
                if (j != i && c.widths[j] > 0.0f)
                    EXPECT_FALSE (r.intersects (labels[j])) << c.name << " labels " << i << " and " << j;
                const auto& p = c.handles[j];
                // Handles count as squares of 16 px around their centre. j = i is included on
                // purpose, as a label must keep clear of its own handle too.
                const juce::Rectangle<float> handle (p.x - 8.0f, p.y - 8.0f, 16.0f, 16.0f);
                if (c.widths[j] > 0.0f)
                    EXPECT_FALSE (r.intersects (handle)) << c.name << " label " << i << " on handle " << j;
            }
        }
    }
}
} // namespace
} // namespace lirra::ui
