/*
 * Checks three level and response views twice over: first the numbers their geometry gives for
 * levels, frequencies and bars, then the pixels of rendered images at those places. Histories are
 * filled by pushing values, while the band view reads its settings from a processor through
 * ProcessorSources, so its tests move parameters and render or tick again. Expected colours are
 * built by laying translucent paint over the frame's fill, in the order the views draw them. NaN,
 * infinities and huge values run through the tests, since a view must keep them on the plot's
 * edges. Repaint counts show when a tick leads to drawing.
 */
#include "dsp/DeEsser.h"
#include "plugin/LirraProcessor.h"
#include "ui/ProcessorSources.h"
#include "ui/ViewTesting.h"
#include "ui/Views.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <limits>
#include <vector>

using namespace lirra::test;
using lirra::ui::DeEssBandView;
using lirra::ui::DeEssScope;
using lirra::ui::History;
using lirra::ui::InputScope;
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

namespace
{
const auto base = palette::background;
// The colour of an empty spot inside a frame: 22% black over the background. Expected shades are
// mixed over this, not over the bare background, because the frame is painted first.
const auto frameFill = over (base, withAlphaFactor (juce::Colours::black, 0.22f));
const float quietNaN = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

// Pushes as many values as the history holds, so no older entry is left and the plotted line is
// flat: any column can then be sampled.
void fillWith (History& h, float v)
{
    for (int i = 0; i < h.size(); ++i)
        h.push (v);
}

// Values no plot can place: they must all land on its edges.
void fillWithGarbage (History& h)
{
    // The order matters to the readout check: a history of 150 entries ends on index 149, and 149
    // % 7 = 2, so its newest value is -infinity.
    const float garbage[] = { quietNaN, infinity, -infinity, 1e30f, -1e30f, std::numeric_limits<float>::denorm_min(), -0.0f };
    for (int i = 0; i < h.size(); ++i)
        h.push (garbage[i % 7]);
}

// The row of a column whose pixel is closest to a colour.
float rowClosestTo (const juce::Image& image, float x, float scale, juce::Colour colour, float fromY, float toY)
{
    // If the range has no rows, best stays -1 and the result is a negative position, which no
    // expected level matches. On equal distances the upper row wins, as the comparison is strict.
    int best = -1, bestDistance = 1000;
    const auto px = static_cast<int> (x * scale);
    // The range is given in logical units and scaled to rows; the end is capped at the image
    // height so that no pixel below it is read.
    for (int y = static_cast<int> (fromY * scale); y < std::min (image.getHeight(), static_cast<int> (toY * scale)); ++y)
        if (const auto d = colourDistance (image.getPixelAt (px, y), colour); d < bestDistance)
        {
            bestDistance = d;
            best = y;
        }
    // Half a pixel leads to the row's centre before going back to logical units: row 408 at scale
    // 2 gives 204.25.
    return (static_cast<float> (best) + 0.5f) / scale;
}

// Whether two images agree on every pixel outside a logical rectangle.
bool sameOutside (const juce::Image& a, const juce::Image& b, juce::Rectangle<float> inside, float scale)
{
    // Pixels are judged by their centres against the scaled rectangle, so one cut by its edge
    // counts as inside if its centre is. Both images must have the same size, as the loops use the
    // first one's.
    const auto r = inside * scale;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (! r.contains (static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f)
                && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

// ---------------------------------------------------------------- InputScope

TEST (InputScope, StartsFlatAtTheBottomAndPlacesLevelsOnItsScale)
{
    InputScope scope;
    scope.setSize (560, 408);
    EXPECT_EQ (scope.peakHistory().size(), 200);
    EXPECT_EQ (scope.rmsHistory().size(), 200);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (scope.peakHistory()[i], -60.0f);

    // At 560 by 408 the plot runs from 16 to 544 across and from 24 to 384 down. 200 entries span
    // that width, with entry 0 on the left edge and entry 199 on the right.
    const auto geo = scope.geometry();
    EXPECT_FLOAT_EQ (geo.plotWidth(), 528.0f);
    EXPECT_FLOAT_EQ (geo.bottom(), 384.0f);
    EXPECT_FLOAT_EQ (geo.xOfEntry (0), 16.0f);
    EXPECT_FLOAT_EQ (geo.xOfEntry (199), 544.0f);

    struct Case
    {
        float db, y;
    };
    // 360 pixels for 60 dB make 6 per dB: -30 dB lies at 24 + 30 * 6 = 204. Levels above 0 or
    // below -60 stop at the edges, and NaN goes to the bottom as silence does.
    const Case cases[] = { { 0.0f, 24.0f },   { 6.0f, 24.0f },   { infinity, 24.0f },    { 1e30f, 24.0f },
                           { -30.0f, 204.0f }, { -6.0f, 60.0f },  { -60.0f, 384.0f }, { -100.0f, 384.0f },
                           { -infinity, 384.0f },  { quietNaN, 384.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (geo.yOfLevel (c.db), c.y) << c.db;

    // The peak line lies where the scale puts it, at both scales.
    for (const auto& c : { Case { -30.0f, 204.0f }, Case { -100.0f, 384.0f }, Case { quietNaN, 384.0f },
                           Case { infinity, 24.0f }, Case { -12.0f, 96.0f } })
    {
        fillWith (scope.peakHistory(), c.db);
        for (float scale : scales)
        {
            const auto image = renderComponent (scope, scale, base);
            // Below the top, the search leaves out the full-scale line at y = 24.
            const auto from = c.y < 30.0f ? 20.0f : 27.0f;
            // With a flat history the column at 300 is as good as another; the accent colour is
            // strongest at the line's centre, so the closest row gives its position within a
            // pixel.
            EXPECT_NEAR (rowClosestTo (image, 300.0f, scale, palette::accent, from, 400.0f), c.y, 1.0f)
                << c.db << " scale " << scale;
        }
    }
}

TEST (InputScope, AnyFloatInTheHistoriesStaysInsideThePlot)
{
    // The clean scope keeps its starting values, so it shows what the surroundings look like when
    // nothing strays. Outside the widened plot the two images must be equal pixel for pixel.
    InputScope clean, garbage;
    for (auto* s : { &clean, &garbage })
        s->setSize (560, 408);
    fillWithGarbage (garbage.peakHistory());
    fillWithGarbage (garbage.rmsHistory());
    // The plot (16, 24) to (544, 384), widened by the line's glow.
    const juce::Rectangle<float> plot (11.0f, 19.0f, 538.0f, 370.0f);
    for (float scale : scales)
        EXPECT_TRUE (sameOutside (renderComponent (clean, scale, base), renderComponent (garbage, scale, base), plot,
                                  scale))
            << scale;
}

TEST (InputScope, FillsTheRmsAreaAndDrawsTheFullScaleLine)
{
    InputScope scope;
    scope.setSize (560, 408);
    // -30 dB puts the top of the area at y = 204, between the two sampled points: 300 lies inside
    // it and 190 above it. The peak line is held on the bottom edge, away from both.
    fillWith (scope.rmsHistory(), -30.0f);
    fillWith (scope.peakHistory(), -60.0f);
    const auto area = over (frameFill, withAlphaByte (palette::accent, 41));
    for (float scale : scales)
    {
        const auto image = renderComponent (scope, scale, base);
        EXPECT_LE (colourDistance (colourAt (image, 300.0f, 300.0f, scale), area), 3) << scale;
        EXPECT_LE (colourDistance (colourAt (image, 300.0f, 190.0f, scale), frameFill), 3) << scale;
        EXPECT_LE (colourDistance (colourAt (image, 300.0f, 24.5f, scale),
                                   over (frameFill, withAlphaByte (palette::accentLight, 178))),
                   4)
            << scale;
        // Grid labels at the left of the plot, "-6" above its line.
        EXPECT_TRUE (anyInk (image, { 18.0f, 60.0f - 12.0f, 30.0f, 11.0f }, scale, frameFill)) << scale;
    }
}

// ---------------------------------------------------------------- DeEssScope

TEST (DeEssScope, StartsWithItsFillValuesAndClipsTheBandLine)
{
    // This scale runs from -50 to 20 dB over 188 pixels, from y = 24 to 212. Levels start at -60,
    // below the scale, and so lie on the bottom edge.
    DeEssScope scope;
    scope.setSize (560, 236);
    EXPECT_EQ (scope.levelHistory().size(), 150);
    EXPECT_EQ (scope.levelHistory().newest(), -60.0f);
    EXPECT_EQ (scope.thresholdHistory().newest(), 0.0f);
    EXPECT_EQ (scope.reductionHistory().newest(), 0.0f);

    const auto geo = scope.geometry();
    const auto b = geo.bottom();
    ASSERT_FLOAT_EQ (b, 212.0f);
    struct Case
    {
        float db, y;
    };
    // -15 dB is 35 of the 70 dB up, hence half the height, y = 118. 0 dB is 50 / 70 of the way up,
    // about y = 77.7.
    const Case cases[] = { { -50.0f, b },  { -60.0f, b },      { -infinity, b },       { quietNaN, b },
                           { 20.0f, 24.0f }, { 30.0f, 24.0f }, { infinity, 24.0f },    { 0.0f, b - 188.0f * 50.0f / 70.0f },
                           { -15.0f, b - 188.0f * 0.5f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (geo.yOfLevel (c.db), c.y) << c.db;

    DeEssScope garbage;
    garbage.setSize (560, 236);
    fillWithGarbage (garbage.levelHistory());
    fillWithGarbage (garbage.thresholdHistory());
    fillWithGarbage (garbage.reductionHistory());
    for (float scale : scales)
    {
        // The same comparison as for the input scope: the rectangle is the plot from (16, 24) to
        // (544, 212), grown by 5 pixels on each side for the glow.
        const auto g = renderComponent (garbage, scale, base);
        EXPECT_TRUE (sameOutside (renderComponent (scope, scale, base), g,
                                  { 11.0f, 19.0f, 538.0f, 198.0f }, scale))
            << scale;
    }
    // The newest garbage reduction is -infinity, which must read as no reduction instead of
    // reaching the text.
    EXPECT_EQ (garbage.readoutText(), "Reduction now 0.0 dB");
}

TEST (DeEssScope, ReductionBarsHangFromTheTopUpToFortyFivePercent)
{
    DeEssScope scope;
    scope.setSize (560, 236);
    const auto geo = scope.geometry();
    const auto ph = geo.plotHeight();

    struct Case
    {
        float db, height;
    };
    // 12 dB fills 45% of the plot, 0.45 * 188 = 84.6 pixels, and larger values stay there; 6 dB
    // gives 42.3. A reduction of 0.05 dB or less, a negative one or NaN makes no bar, while 0.06
    // dB already makes one 0.42 pixels high.
    const Case cases[] = { { 0.05f, 0.0f },   { 0.0f, 0.0f },          { -2.0f, 0.0f },         { quietNaN, 0.0f },
                           { 0.06f, 0.06f / 12.0f * 0.45f * ph },      { 6.0f, 0.5f * 0.45f * ph },
                           { 12.0f, 0.45f * ph }, { 40.0f, 0.45f * ph }, { infinity, 0.45f * ph } };
    for (const auto& c : cases)
    {
        const auto bar = geo.reductionBar (10, c.db);
        EXPECT_NEAR (bar.getHeight(), c.height, 1e-4f) << c.db;
        // A bar without height is not drawn, so its position is left unchecked.
        if (c.height > 0.0f)
        {
            EXPECT_FLOAT_EQ (bar.getY(), 24.0f) << c.db;
            EXPECT_NEAR (bar.getCentreX(), geo.xOfEntry (10), 1e-4f) << c.db;
            EXPECT_NEAR (bar.getWidth(), geo.entrySpacing(), 1e-4f) << c.db;
        }
    }

    // Rendered, with the lines kept at the bottom out of the way.
    fillWith (scope.levelHistory(), -60.0f);
    // The threshold starts at 0 dB, where its line would cross the bars at about y = 78, so it is
    // moved down as well.
    fillWith (scope.thresholdHistory(), -60.0f);
    const auto barColour = over (frameFill, withAlphaByte (palette::accent, 140));
    for (float reduction : { 12.0f, 0.05f })
    {
        fillWith (scope.reductionHistory(), reduction);
        for (float scale : scales)
        {
            const auto image = renderComponent (scope, scale, base);
            const auto expected = reduction > 0.05f ? barColour : frameFill;
            // A full bar ends at y = 108.6. The samples lie near its top, 1 pixel above its end
            // and 1.5 below; the last must show the bare frame in both cases. At 0.05 dB the first
            // two must as well.
            EXPECT_LE (colourDistance (colourAt (image, 300.0f, 30.0f, scale), expected), 3) << reduction;
            EXPECT_LE (colourDistance (colourAt (image, 300.0f, 24.0f + 0.45f * ph - 1.0f, scale), expected), 3)
                << reduction;
            EXPECT_LE (colourDistance (colourAt (image, 300.0f, 24.0f + 0.45f * ph + 1.5f, scale), frameFill), 3)
                << reduction;
        }
    }

    scope.reductionHistory().push (3.24f);
    EXPECT_EQ (scope.readoutText(), "Reduction now 3.2 dB");
    // Rounded as it stands, -0.01 could print as "-0.0"; the readout must show no minus sign.
    scope.reductionHistory().push (-0.01f);
    EXPECT_EQ (scope.readoutText(), "Reduction now 0.0 dB");
}

// ---------------------------------------------------------------- DeEssBandView

class DeEssBandViewTest : public ::testing::Test
{
protected:
    // Prepared before any test body runs, because the view takes its sample rate from the
    // processor. The size gives a plot from (14, 22) to (546, 106), which the expected positions
    // below rely on.
    DeEssBandViewTest()
    {
        processor.prepareToPlay (48000.0, 512);
        view.setSize (560, 128);
    }
    ~DeEssBandViewTest() override { processor.releaseResources(); }

    void set (const char* id, float value) { tvn::quill::setParameterValue (processor.parameterState(), id, value); }

    // The order of these three members matters: the sources refer to the processor and the view to
    // the sources, so each is built after what it uses and destroyed before it.
    lirra::LirraProcessor processor;
    lirra::ui::ProcessorSources processorSources { processor };
    DeEssBandView view { processorSources };
};

TEST_F (DeEssBandViewTest, TheTargetRegionFollowsTheMode)
{
    const auto geo = view.geometry();
    // Frequencies are spaced logarithmically from 1 to 20 kHz, and gains take 6 pixels per dB from
    // 0 down to -14 dB. NaN counts as no change and lies on the 0 dB line at y = 22.
    EXPECT_FLOAT_EQ (geo.xOfFrequency (1000.0f), 14.0f);
    EXPECT_FLOAT_EQ (geo.xOfFrequency (20000.0f), 546.0f);
    EXPECT_FLOAT_EQ (geo.yOfGain (0.0f), 22.0f);
    EXPECT_FLOAT_EQ (geo.yOfGain (-14.0f), 106.0f);
    EXPECT_FLOAT_EQ (geo.yOfGain (-30.0f), 106.0f);
    EXPECT_FLOAT_EQ (geo.yOfGain (3.0f), 22.0f);
    EXPECT_FLOAT_EQ (geo.yOfGain (quietNaN), 22.0f);

    const auto soft = geo.targetRegion (0, 6500.0f);
    const auto natural = geo.targetRegion (1, 6500.0f);
    const auto focused = geo.targetRegion (2, 6500.0f);
    EXPECT_FLOAT_EQ (soft.getX(), geo.xOfFrequency (6500.0f));
    EXPECT_FLOAT_EQ (soft.getRight(), geo.plotRight());
    // On a logarithmic axis an octave is equally wide everywhere: 532 * ln 2 / ln 20, about 123
    // pixels. Mode 1 shades one octave around the frequency and mode 2 an octave / 1.4, about 88
    // pixels; mode 0 shades from the frequency to the right edge.
    const auto octave = geo.plotWidth() * std::log (2.0f) / std::log (20.0f);
    EXPECT_NEAR (natural.getWidth(), octave, 1e-3f);
    EXPECT_NEAR (focused.getWidth(), octave / 1.4f, 1e-3f);
    EXPECT_NEAR (natural.getCentreX(), geo.xOfFrequency (6500.0f), 1e-3f);
    EXPECT_NEAR (focused.getCentreX(), geo.xOfFrequency (6500.0f), 1e-3f);
    EXPECT_FLOAT_EQ (natural.getY(), 22.0f);
    EXPECT_FLOAT_EQ (natural.getHeight(), geo.plotHeight());
    // Near the top of the axis a band is cut at the plot's right edge.
    EXPECT_FLOAT_EQ (geo.targetRegion (1, 18000.0f).getRight(), geo.plotRight());

    // Rendered: at the right edge only "Soft" shades; just outside the focused band only "Natural".
    const auto shaded = over (frameFill, withAlphaFactor (palette::accent, 0.1f));
    struct Case
    {
        int mode;
        float x;
        bool inside;
    };
    // 6500 Hz lies at x = 346.4, so mode 1 covers about 285 to 408 and mode 2 about 302 to 390.
    // 293 and 399 fall between the two, and 330 lies left of where mode 0 starts.
    const Case cases[] = { { 0, 544.0f, true },  { 1, 544.0f, false }, { 2, 544.0f, false },
                           { 1, 346.0f, true },  { 2, 346.0f, true },  { 1, 293.0f, true },
                           { 2, 293.0f, false }, { 1, 399.0f, true },  { 2, 399.0f, false },
                           { 0, 330.0f, false } };
    // Near the bottom of the plot, at about -12.6 dB, the shade can be sampled clear of the 0 dB
    // line.
    const auto y = 22.0f + 0.9f * geo.plotHeight();
    for (const auto& c : cases)
    {
        // No tick is needed before rendering: painting reads the current parameters, so the new
        // mode shows in the next image.
        set ("dsMode", static_cast<float> (c.mode));
        for (float scale : scales)
        {
            const auto image = renderComponent (view, scale, base);
            EXPECT_LE (colourDistance (colourAt (image, c.x, y, scale), c.inside ? shaded : frameFill), 2)
                << "mode " << c.mode << " x " << c.x << " scale " << scale;
        }
    }
}

TEST_F (DeEssBandViewTest, CurvesComeFromTheDeEssersResponseAndDimWhenOff)
{
    view.setLiveReduction (6.0f);
    const auto geo = view.geometry();
    const auto effective = processor.effectiveParamsForDisplay();
    EXPECT_EQ (DeEssBandView::titleFor (effective), "Target region  6.50 kHz  /  Natural  /  dashed = full range 6.0 dB");
    auto outside = effective;
    // A mode outside the known ones must give an empty name in the title, not a read past the
    // names.
    outside.ds.dsMode = 5;
    EXPECT_EQ (DeEssBandView::titleFor (outside), "Target region  6.50 kHz  /    /  dashed = full range 6.0 dB");

    // The live curve passes through the response at its points (the dashed full
    // range curve lies on it too at 6 dB; raise the range to part them).
    set ("dsRange", 12.0f);
    // Read again after the range was raised, since the response is computed from these settings
    // and the earlier copy still holds the old range.
    const auto ds = processor.effectiveParamsForDisplay().ds;
    for (int i : { 100, 110, 118, 130 })
    {
        const auto x = geo.xOfPoint (i);
        // The expected height comes from the de-esser's own response at the 6 dB live reduction
        // and the prepared rate of 48 kHz, so the view cannot drift from the processing unnoticed.
        const auto expectedY = geo.yOfGain (static_cast<float> (
            lirra::deEssResponse (6.0, DeEssBandView::Geometry::frequencyOfPoint (i), 48000.0, ds)));
        for (float scale : scales)
            EXPECT_NEAR (rowClosestTo (renderComponent (view, scale, base), x, scale, palette::accent, 22.0f, 107.0f),
                         expectedY, 1.2f)
                << "point " << i << " scale " << scale;
    }

    // Off: a fainter region and the live curve in `muted`.
    for (bool on : { true, false })
    {
        set ("dsOn", on ? 1.0f : 0.0f);
        // Without reduction the live curve lies flat on the 0 dB line at y = 22, where the small
        // box from 20 to 24 finds it.
        view.setLiveReduction (0.0f);
        const auto image = renderComponent (view, 2.0f, base);
        const auto x = geo.xOfFrequency (6500.0f);
        EXPECT_LE (colourDistance (colourAt (image, x, 22.0f + 0.9f * geo.plotHeight(), 2.0f),
                                   over (frameFill, withAlphaFactor (palette::accent, on ? 0.1f : 0.04f))),
                   2)
            << on;
        // The ink is measured against the shade beneath it, which is itself fainter when the
        // de-esser is off: 4% accent instead of 10%.
        const auto lineBackground = over (frameFill, withAlphaFactor (palette::accent, on ? 0.1f : 0.04f));
        EXPECT_LE (colourDistance (strongestInk (image, { x - 3.0f, 20.0f, 6.0f, 4.0f }, 2.0f, lineBackground),
                                   on ? palette::accent : palette::muted),
                   6)
            << on;
    }
}

TEST_F (DeEssBandViewTest, RepaintsOnTheLiveReductionAndOnTicksOnlyWhileShowing)
{
    EXPECT_EQ (view.sampleRate(), 48000.0);
    // Preparing again at another rate must reach the view without it being told, so the rate
    // cannot be a copy taken when it was built.
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (view.sampleRate(), 44100.0);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), 33);

    // Both calls that follow must repaint, including the one with NaN, which is stored as 0 so
    // that it never reaches the curve.
    const auto count = view.repaintCount();
    view.setLiveReduction (quietNaN);
    EXPECT_FLOAT_EQ (view.liveReduction(), 0.0f);
    view.setLiveReduction (4.5f);
    EXPECT_FLOAT_EQ (view.liveReduction(), 4.5f);
    EXPECT_EQ (view.repaintCount(), count + 2);
    ASSERT_FALSE (view.isShowing());  // never on a desktop in these tests
    view.tick();
    EXPECT_EQ (view.repaintCount(), count + 2);
}

// Shown as on a screen, for the timer's step.
struct ShownDeEssBandView : DeEssBandView
{
    using DeEssBandView::DeEssBandView;
    // Takes the place of the real visibility test, so tick() does its work although the component
    // is on no desktop.
    bool isShownOnScreen() const override { return true; }
};

TEST_F (DeEssBandViewTest, WhileShowingATickRepaintsOnlyWhenTheSettingsMoved)
{
    ShownDeEssBandView shown (processorSources);
    shown.setSize (560, 128);
    // Counted after setSize, so that a repaint caused by resizing is not taken for one from a
    // tick.
    auto count = shown.repaintCount();
    shown.tick();
    EXPECT_EQ (shown.repaintCount(), ++count) << "the first tick draws the settings";
    for (int i = 0; i < 5; ++i)
        shown.tick();
    EXPECT_EQ (shown.repaintCount(), count) << "nothing moved";

    // Each setting is changed alone and followed by two ticks: the first must repaint exactly
    // once, and the second not at all, which shows that the new value was remembered.
    for (const auto& [id, value] : { std::pair { "dsFreq", 8000.0f }, std::pair { "dsRange", 9.0f },
                                     std::pair { "dsMode", 2.0f }, std::pair { "dsOn", 0.0f } })
    {
        set (id, value);
        shown.tick();
        EXPECT_EQ (shown.repaintCount(), ++count) << id;
        shown.tick();
        EXPECT_EQ (shown.repaintCount(), count) << id;
    }
    // The rate is no parameter, but the response curve depends on it, so a tick has to compare it
    // too.
    processor.prepareToPlay (44100.0, 512);
    shown.tick();
    EXPECT_EQ (shown.repaintCount(), ++count) << "a new rate";
    processor.releaseResources();
}

// ---------------------------------------------------------------- bad input

TEST (Scopes, AViewOfZeroWidthOrHeightPaintsNothing)
{
    lirra::LirraProcessor processor;
    lirra::ui::ProcessorSources processorSources { processor };
    InputScope input;
    DeEssScope deEss;
    DeEssBandView band (processorSources);
    fillWithGarbage (input.peakHistory());
    fillWithGarbage (deEss.reductionHistory());
    band.setLiveReduction (9.0f);
    // A zero width or height leaves no plot to scale by, and two of the histories hold NaN and
    // infinities, so divisions and clamps meet their worst input here.
    for (juce::Component* view : std::initializer_list<juce::Component*> { &input, &deEss, &band })
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 200), juce::Point<int> (300, 0) })
        {
            view->setSize (size.x, size.y);
            EXPECT_TRUE (allPixels (renderComponent (*view, 2.0f, base), base)) << size.toString();
        }

    // Smaller than their margins, they still paint only inside themselves.
    for (juce::Component* view : std::initializer_list<juce::Component*> { &input, &deEss, &band })
    {
        // The input scope's margins take 32 pixels across and 48 down, so at 20 by 30 its plot
        // would have a negative size, which painting must survive.
        view->setSize (20, 30);
        const auto image = renderComponent (*view, 2.0f, base);
        EXPECT_EQ (image.getWidth(), 40);
    }
}
