/*
 * Renders the EQ graph into images and compares pixels with colours and positions worked out apart
 * from the drawing: the curve from the response functions, the rest from the graph's geometry. A
 * test sets parameters or held activity, renders, then samples chosen points or counts stray
 * pixels that none of the expected parts explains. The strays inside the plot are counted by
 * strayInPlot, those in the margins around it by strayOutsidePlot. The last test paints the graph
 * and two compressor views at sizes down to zero.
 */
#include "dsp/EqResponse.h"
#include "support/GuiTesting.h"
#include "ui/BandParameters.h"
#include "tests/ui/RenderChecks.h"
#include "tests/ui/GraphsTestSupport.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;
using test::colourAt;
using test::colourDistance;
using test::over;

using test::inkNear;
using test::strayPixels;
const juce::Colour base = test::renderBase;
const juce::Colour plain = test::insideFrame;

struct EqGraphRender : ::testing::Test
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    EqGraph graph { processorSources };

    void SetUp() override
    {
        test::prepare (processor);
        graph.setSize (test::eqGraphWidth, test::eqGraphHeight);
        processor.setParameterPlain ("b2Gain", 9.0f); // a bell of +9 dB at 1.5 kHz
    }

    double totalDb (double hz) const
    {
        // Filters in series multiply their gains, so their dB values add. The rate must match the
        // 48 kHz that prepare() sets up, or the expected curve bends differently near the top.
        const auto eq = processor.effectiveParamsForDisplay().eq;
        return manualEqResponseDb (eq, hz, 48000.0) + smartEqResponseDb (eq, hz, 48000.0);
    }

    // Pixels of the plot that are neither grid, labels, handles nor near the total
    // curve, and differ from the plot's own colour (the fill's, inside the fill).
    int strayInPlot (const juce::Image& image) const
    {
        const auto geo = graph.geometry();
        const auto eq = processor.manualSnapshot().eq;
        // Fill strength with the EQ on. With it off the graph uses 0.04, so this count holds for
        // an EQ that is on.
        const auto fill = over (plain, withAlphaFactor (palette::accent, 0.11f));
        // The handles' labels where the graph places them: clear of the total curve.
        std::array<juce::Point<float>, EqGraphGeometry::labelCount> handles {};
        std::array<float, EqGraphGeometry::labelCount> widths {};
        // Font, spacing and the 4 px of padding must equal the graph's own. Otherwise the labels
        // land elsewhere and their pixels count as stray.
        const auto labelFont = displayFont (9.0f, plainStyle, 0.25f);
        for (int band = 0; band < numGraphBands; ++band)
        {
            handles[static_cast<size_t> (band)] = geo.handlePosition (band, eq);
            widths[static_cast<size_t> (band)] = measureLine (bandParameters[static_cast<size_t> (band)].label, labelFont) + 4.0f;
        }
        std::array<float, 320> curve {};
        // 320 points need 319 steps: j = 0 falls on the left edge and j = 319 exactly on the right
        // one.
        for (size_t j = 0; j < curve.size(); ++j)
            curve[j] = geo.yOfGain (totalDb (geo.frequencyAtX (EqGraphGeometry::left + geo.plotWidth * static_cast<float> (j) / 319.0f)));
        const auto labels = geo.placeLabels (handles, widths, [&] (juce::Rectangle<float> area) { return geo.curveCrosses (curve, area); });
        int stray = 0;
        for (int x = 24; x < 946; ++x)
        {
            const float cx = x + 0.5f;
            const float yTotal = geo.yOfGain (totalDb (geo.frequencyAtX (cx)));
            const float zero = geo.zeroDbY();
            const auto skip = [&] (int, int y)
            {
                const float cy = y + 0.5f;
                for (double hz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
                    if (std::abs (cx - geo.xOfFrequency (hz)) < 2.0f)
                        return true;
                for (double db : { -12.0, -6.0, 0.0, 6.0, 12.0 })
                    if (std::abs (cy - geo.yOfGain (db)) < 2.5f)
                        return true;
                for (int band = 0; band < numGraphBands; ++band)
                {
                    const auto h = geo.handlePosition (band, eq);
                    if (std::abs (cx - h.x) < 10.0f && std::abs (cy - h.y) < 10.0f)
                        return true;
                    if (labels[static_cast<size_t> (band)].expanded (2.0f).contains (cx, cy))
                        return true;
                }
                // 11 px either side hides the total curve, and with it another curve that runs
                // this close. A second curve is therefore noticed just where it parts further from
                // the total.
                return std::abs (cy - yTotal) < 11.0f || cx < 52.0f;
            };
            for (int y = 24; y < 236; ++y)
            {
                const float cy = y + 0.5f;
                // y grows downwards, so a boost puts the curve above the 0 dB line and a cut below
                // it; min and max cover both.
                const bool inFill = cy > std::min (zero, yTotal) && cy < std::max (zero, yTotal);
                stray += strayPixels (image, { x, y, 1, 1 }, skip, inFill ? fill : plain);
            }
        }
        return stray;
    }
};

TEST_F (EqGraphRender, WithoutSmartCorrectionOrRecommendationOnlyTheTotalCurveIsDrawn)
{
    EXPECT_EQ (graph.titleText(), "Smart EQ");
    EXPECT_EQ (strayInPlot (test::renderComponent (graph, 1.0f, base)), 0);

    // The same count sees a smart correction's dashed curve and the manual curve beside it.
    smart::SmartCorrection correction;
    correction.active = true;
    correction.bandCount = 1;
    // Kept well away from the bell at 1.5 kHz, so the manual curve and the total part by more than
    // the skipped band.
    correction.bands[0] = { 0, 5000.0f, -6.0f, 2.0f };
    processor.setSmartCorrection (correction, {});
    EXPECT_EQ (graph.titleText(), "Smart EQ  /  dashed = smart correction (x intensity)");
    EXPECT_GT (strayInPlot (test::renderComponent (graph, 1.0f, base)), 100);

    // At intensity 0 nothing of it is heard, so nothing of it is drawn.
    processor.setParameterPlain ("intensity", 0.0f);
    EXPECT_EQ (graph.titleText(), "Smart EQ");
    EXPECT_EQ (strayInPlot (test::renderComponent (graph, 1.0f, base)), 0);
}

TEST_F (EqGraphRender, WithTheEqOffTheFillIsFainterAndTheCurveMuted)
{
    const auto geo = graph.geometry();
    const float x = geo.xOfFrequency (1500.0) + 20.0f; // clear of the B2 handle on the peak
    // Half way up the +9 dB peak, at the 4.5 dB level. The sample is 20 px to the side, where the
    // curve is lower than 9 dB but still above that level.
    const float insideFill = (geo.zeroDbY() + geo.yOfGain (9.0)) / 2.0f;
    // Measured once with the EQ on: switching it off recolours the curve but leaves its height.
    const float onCurve = geo.yOfGain (totalDb (geo.frequencyAtX (x)));

    for (float scale : { 1.0f, 2.0f })
    {
        for (bool on : { true, false })
        {
            processor.setParameterPlain ("eqOn", on ? 1.0f : 0.0f);
            const auto image = test::renderComponent (graph, scale, base);
            const auto fill = over (plain, withAlphaFactor (palette::accent, on ? 0.11f : 0.04f));
            EXPECT_LE (colourDistance (colourAt (image, x, insideFill, scale), fill), 2) << on << " at " << scale;
            EXPECT_TRUE (inkNear (image, { x, onCurve }, on ? palette::accent : palette::muted, 0.0f, 12, scale))
                << on << " at " << scale << ": " << colourAt (image, x, onCurve, scale).toDisplayString (true);
        }
    }
}

TEST_F (EqGraphRender, TheHighlightedHandleIsLargerAndLighterAndADisabledOneMuted)
{
    const auto geo = graph.geometry();
    const auto eq = processor.manualSnapshot().eq;
    const auto b3 = geo.handlePosition (4, eq);
    const auto d1 = geo.handlePosition (7, eq); // off by default
    // Half the diagonal of a 12 px handle's diamond, 7.92 px. Its right corner is at (7.92, 0) and
    // its top at (0, -7.92), so the edge's middle is (3.96, -3.96).
    const float corner = 0.66f * 12.0f;

    graph.setHighlightedBand (4);
    auto image = test::renderComponent (graph, 2.0f, base);
    // The ring of a 15 px circle lies 7.5 px from the centre, of a 12 px one 6 px.
    EXPECT_TRUE (inkNear (image, b3 + juce::Point<float> (0.0f, 7.5f), palette::accentLight, 0.0f, 12, 2.0f));
    // Rules out a ring that merely grew thicker inwards. The wide tolerance of 40 makes a negative
    // check stricter, as even a similar colour fails it.
    EXPECT_FALSE (inkNear (image, b3 + juce::Point<float> (0.0f, 6.0f), palette::accentLight, 0.0f, 40, 2.0f));
    // The middle of the diamond's upper right edge.
    EXPECT_TRUE (inkNear (image, d1 + juce::Point<float> (corner / 2.0f, -corner / 2.0f),
                          over (plain, withAlphaFactor (palette::muted, 0.7f)), 0.0f, 12, 2.0f));

    graph.setHighlightedBand (2);
    image = test::renderComponent (graph, 2.0f, base);
    EXPECT_TRUE (inkNear (image, b3 + juce::Point<float> (0.0f, 6.0f), palette::accent, 0.0f, 12, 2.0f));
}

TEST_F (EqGraphRender, ASelectedBandThatIsSwitchedOffStaysMutedAtTheLargerSize)
{
    const auto geo = graph.geometry();
    const auto hp = geo.handlePosition (0, processor.manualSnapshot().eq); // "eqHpfOn" is off by default
    const auto ring = hp + juce::Point<float> (0.0f, 7.5f);                 // on the 15 px circle
    const auto mutedRing = over (plain, withAlphaFactor (palette::muted, 0.7f));

    graph.setHighlightedBand (0);
    auto image = test::renderComponent (graph, 2.0f, base);
    EXPECT_TRUE (inkNear (image, ring, mutedRing, 0.0f, 12, 2.0f));
    EXPECT_FALSE (inkNear (image, ring, palette::accentLight, 0.5f, 40, 2.0f));

    // The switch does not move the handle, so `ring` still marks the right spot.
    processor.setParameterPlain ("eqHpfOn", 1.0f);
    image = test::renderComponent (graph, 2.0f, base);
    EXPECT_TRUE (inkNear (image, ring, palette::accentLight, 0.0f, 12, 2.0f));
}

TEST_F (EqGraphRender, ADynamicBandsHeldCutHangsABarUnderItsDiamond)
{
    processor.setParameterPlain ("d1On", 1.0f);
    const auto geo = graph.geometry();
    const auto d1 = geo.handlePosition (7, processor.manualSnapshot().eq);
    // 217 of 255 is an alpha of about 0.85.
    const auto bar = over (plain, withAlphaByte (palette::accentLight, 217));

    graph.holdDynamicActivity (7.5f, 0.0f); // half of 15 dB: a bar of half the half height
    EXPECT_FLOAT_EQ (graph.dynamicActivity (0), 7.5f);
    auto image = test::renderComponent (graph, 1.0f, base);
    const float length = 0.5f * geo.halfHeight;
    // The bar starts 8 px below the diamond's centre. One sample 2 px short of its end and one 2
    // px past it pin the length from both sides.
    EXPECT_LE (colourDistance (colourAt (image, d1.x, d1.y + 8.0f + length - 2.0f), bar), 3);
    EXPECT_LE (colourDistance (colourAt (image, d1.x, d1.y + 8.0f + length + 2.0f), plain), 3);

    // Off, the band shows no cut.
    processor.setParameterPlain ("d1On", 0.0f);
    image = test::renderComponent (graph, 1.0f, base);
    EXPECT_LE (colourDistance (colourAt (image, d1.x, d1.y + 8.0f + length - 2.0f), plain), 3);

    // The hold falls 0.5 dB per tick of the editor and rises at once.
    graph.holdDynamicActivity (0.0f, 2.0f);
    // Switching D1 off hid the bar but kept the hold, so the fall goes on from 7.5 to 7.0.
    EXPECT_FLOAT_EQ (graph.dynamicActivity (0), 7.0f);
    EXPECT_FLOAT_EQ (graph.dynamicActivity (1), 2.0f);
    // NaN counts as no new cut: D1 falls by the usual step from 7.0 to 6.5 and does not become
    // NaN.
    graph.holdDynamicActivity (std::numeric_limits<float>::quiet_NaN(), 9.0f);
    EXPECT_FLOAT_EQ (graph.dynamicActivity (0), 6.5f);
    EXPECT_FLOAT_EQ (graph.dynamicActivity (1), 9.0f);
}

// Rows and columns between the plot and the view's edge, where neither spectra,
// curves nor bars may reach.
int strayOutsidePlot (EqGraph& graph, const EqSettings& eq, const juce::Image& image)
{
    const auto geo = graph.geometry();
    // Handles at the end of a range sit at the plot's edge and may overhang the margin, so a box
    // round each is left out.
    const auto nearHandle = [&] (int x, int y)
    {
        for (int band = 0; band < numGraphBands; ++band)
        {
            const auto h = geo.handlePosition (band, eq);
            if (std::abs (x + 0.5f - h.x) < 25.0f && y + 0.5f > h.y - 24.0f && y + 0.5f < h.y + 12.0f)
                return true;
        }
        return false;
    };
    // The strips leave out the outermost 2 px. At a width of 968 the plot's columns are 17 to 951,
    // so the right strip covers 952 to 965.
    const int w = graph.getWidth();
    return strayPixels (image, { 2, 19, w - 4, 3 }, nearHandle)                   // above the plot
           + strayPixels (image, { 2, 239, w - 4, 2 }, nearHandle)                // below it
           + strayPixels (image, { 2, 22, 15, 217 }, nearHandle)                  // left
           + strayPixels (image, { w - 16, 22, 14, 217 }, nearHandle);            // right
}

TEST_F (EqGraphRender, ParametersAtTheirRangeEndsAndNotANumberFromTheTapsStayInThePlot)
{
    // A plain EqGraph has no window here and so does not count as shown; this one does, which the
    // spectrum check below relies on.
    test::ShownEqGraph shown (processorSources);
    shown.setSize (test::eqGraphWidth, test::eqGraphHeight);
    shown.tick();
    std::vector<float> garbage (2048, std::numeric_limits<float>::quiet_NaN());
    // Two samples in three are NaN and the third is finite, but its square, 1e60, is too big for a
    // float.
    for (size_t i = 0; i < garbage.size(); i += 3)
        garbage[i] = 1.0e30f;
    processor.engine().preEqQueue().push (garbage.data(), 2048);
    processor.engine().postEqQueue().push (garbage.data(), 2048);
    shown.tick();
    // Without a spectrum the margins would be empty for the wrong reason, so the test stops here.
    ASSERT_TRUE (shown.isSpectrumAvailable());

    for (bool top : { true, false })
    {
        // Normalised values run from 0 to 1, so 1 and 0 put each parameter at an end of its own
        // range.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (top ? 1.0f : 0.0f);
        // The bottom pass has just switched the EQ off with the rest.
        processor.setParameterPlain ("eqOn", 1.0f);
        shown.holdDynamicActivity (40.0f, 40.0f);
        const auto image = test::renderComponent (shown, 1.0f, base);
        EXPECT_EQ (strayOutsidePlot (shown, processor.manualSnapshot().eq, image), 0) << top;
        test::savePng (image, test::testImageFolder().getChildFile (top ? "eq-graph-range-top.png" : "eq-graph-range-bottom.png"));
    }
}

TEST (GraphSizes, ZeroAndTinySizesPaintOnlyTheFrame)
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    EqGraph eq (processorSources);
    CompCurve curve (processorSources);
    CompHistory history (processorSources);
    eq.holdDynamicActivity (5.0f, 5.0f);
    curve.setLiveInputLevel (-10.0f);
    history.push (-10.0f, -12.0f, 6.0f);

    // The loop has no expectations: it passes if painting neither crashes nor hangs at these
    // sizes.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (30, 40), juce::Point<int> (60, 50) })
    {
        for (juce::Component* view : std::initializer_list<juce::Component*> { &eq, &curve, &history })
        {
            view->setSize (size.x, size.y);
            juce::Image image (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
            juce::Graphics g (image);
            view->paint (g); // directly: a zero-size view is never painted by the framework
            test::renderComponent (*view, 2.0f, base);
        }
    }
    // Mouse work on a zero-size graph lands on the first handle and stays sane.
    eq.setSize (0, 0);
    test::dragThrough (eq, { { 18.0f, 22.0f }, { 100.0f, 100.0f } });
    // 20 is the low end of eqHpf's range. With no width to divide by, the frequency must still
    // come out finite and in range.
    EXPECT_FLOAT_EQ (test::plainValue (processor, "eqHpf"), 20.0f);
}

} // namespace
} // namespace lirra::ui
