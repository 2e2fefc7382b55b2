/*
 * Covers the free drawing and text helpers, the choice of typeface, and the way a parameter is
 * set. The painting tests put a lambda into a canvas, render it to an image, and look for pixels
 * that differ from the backdrop. Positions found in an image are in image pixels, so they are
 * divided by the render scale before being compared with component coordinates. The parameter test
 * instead listens to a test processor and counts the gestures it receives.
 */
#include "support/GuiTesting.h"
#include "quillkit/StripTestLayout.h"
#include "quillkit/TestProcessor.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::over;

namespace
{
// Paints with a lambda, for testing the free drawing functions.
struct Canvas : juce::Component
{
    // Must be set before the canvas is rendered, since calling an empty std::function throws.
    std::function<void (juce::Graphics&)> painter;
    void paint (juce::Graphics& g) override { painter (g); }
};

// Horizontal extent of the pixels that differ from the base colour in one row.
juce::Range<int> inkColumns (const juce::Image& image, int row, juce::Colour base)
{
    // A negative row means that every row is searched; otherwise only that one row counts. The
    // result is in image pixels, so callers divide it by the scale.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if ((row < 0 || y == row) && colourDistance (image.getPixelAt (x, y), base) > 40)
            {
                if (first < 0)
                    first = x;
                // The outer loop walks the columns from left to right, so the latest hit is also
                // the rightmost and needs no comparison.
                last = x;
            }
    // The end is one past the last inked column: ink in columns 3 to 7 gives 3 to 8, a length of
    // 5. An image without ink gives an empty range.
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

TEST (TypefaceChoice, FollowsThePreferenceOrderAndFallsBackToTheEmbeddedSerif)
{
    struct Case
    {
        juce::StringArray installed;
        juce::String expected;
    };
    // The order of the installed list does not matter: Palatino Linotype wins although DejaVu Sans
    // stands before it. Matching ignores case, and the answer has the preference list's spelling,
    // so "book antiqua" comes back as "Book Antiqua".
    const Case cases[] = {
        { { "DejaVu Sans", "Palatino Linotype", "Georgia" }, "Palatino Linotype" },
        { { "book antiqua", "Georgia" }, "Book Antiqua" },
        { { "Constantia", "Times New Roman", "DejaVu Serif" }, "Constantia" },
        { { "Times New Roman" }, "Times New Roman" },
        { { "DejaVu Sans", "Liberation Serif" }, "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chooseTypefaceName (c.installed), c.expected) << c.installed.joinIntoString (", ");
}

TEST (TypefaceChoice, EveryDisplayFontUsesTheChosenFace)
{
    const auto name = displayTypefaceName();
    ASSERT_TRUE (name.isNotEmpty());
    for (int style : { plainStyle, boldStyle, italicStyle })
        EXPECT_EQ (displayFont (13.0f, style).getTypefacePtr()->getName(), name);

    // This machine has none of the preferred faces: the embedded serif serves.
    if (chooseTypefaceName (juce::Font::findAllTypefaceNames()).isEmpty())
    {
        EXPECT_EQ (name, "TeX Gyre Pagella");
        // The name check in the loop would pass even if each style resolved to the regular face,
        // so the style names are checked as well.
        EXPECT_TRUE (displayFont (13.0f, boldStyle).getTypefacePtr()->getStyle().containsIgnoreCase ("bold"));
        EXPECT_TRUE (displayFont (13.0f, italicStyle).getTypefacePtr()->getStyle().containsIgnoreCase ("italic"));
    }
}

TEST (MeasureLine, LeavesOutTheKerningAfterTheLastGlyph)
{
    const auto plain = displayFont (20.0f);
    // The kerning is a proportion of the font height: 0.25 x 20 adds 5 pixels per gap, so the four
    // gaps of a five-letter word add 20, not 25.
    const auto spaced = displayFont (20.0f, plainStyle, 0.25f);
    // Counting one gap fewer than the glyphs would give -1 gap for an empty text, a width of -5;
    // it has to be zero.
    EXPECT_EQ (measureLine ("", spaced), 0.0f);
    const auto a = measureLine ("QUILL", plain);
    EXPECT_GT (a, 10.0f);
    // Five glyphs carry four gaps of kerning between them.
    EXPECT_NEAR (measureLine ("QUILL", spaced), a + 4.0f * 0.25f * 20.0f, 0.01f);
}

TEST (FittedLine, ATooWideTextShrinksToTheWidthCentredOnTheMiddle)
{
    Canvas canvas;
    canvas.setSize (200, 60);
    const juce::Rectangle<float> box (40.0f, 10.0f, 120.0f, 40.0f);
    const juce::String text = "A LINE MUCH TOO WIDE FOR ITS BOX";
    const auto font = displayFont (20.0f, plainStyle, 0.1f);
    // If the text already fitted, the shrinking would not be exercised at all.
    ASSERT_GT (measureLine (text, font), box.getWidth());
    canvas.painter = [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        drawFittedLine (g, text, box, font, juce::Justification::centred);
    };

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = lirra::test::renderComponent (canvas, scale);
        // At scale 2 the box's edges, x 40 and 160, are expected near columns 80 and 320.
        const auto ink = inkColumns (image, -1, juce::Colours::black);
        // The line spans the box's width (glyph side bearings allow a pixel or two).
        EXPECT_NEAR (ink.getStart() / scale, box.getX(), 2.5f) << scale;
        EXPECT_NEAR (ink.getEnd() / scale, box.getRight(), 2.5f) << scale;

        // Vertically the ink sits around the box's middle.
        int top = image.getHeight(), bottom = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (colourDistance (image.getPixelAt (x, y), juce::Colours::black) > 40)
                {
                    // The bottom is kept as one past the last inked row, so half the sum of both
                    // is the true middle: near row 30 at scale 1 and row 60 at scale 2.
                    top = std::min (top, y);
                    bottom = std::max (bottom, y + 1);
                }
        EXPECT_NEAR ((top + bottom) / 2.0f / scale, box.getCentreY(), 2.5f) << scale;
    }
}

TEST (FittedLine, AShortTextKeepsItsSizeAndHonoursTheJustification)
{
    Canvas canvas;
    canvas.setSize (300, 30);
    const auto font = displayFont (14.0f);
    const juce::String text = "EQ";
    const auto w = measureLine (text, font);
    const juce::Rectangle<float> box (50.0f, 5.0f, 200.0f, 20.0f);

    struct Case
    {
        juce::Justification justification;
        float expectedLeft;
    };
    // The text is narrower than the box, so only its start moves: x 50, then 150 less half its
    // width, then 250 less its whole width.
    for (const auto& c : { Case { juce::Justification::centredLeft, box.getX() },
                           Case { juce::Justification::centred, box.getCentreX() - w / 2.0f },
                           Case { juce::Justification::centredRight, box.getRight() - w } })
    {
        canvas.painter = [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            drawFittedLine (g, text, box, font, c.justification);
        };
        const auto ink = inkColumns (lirra::test::renderComponent (canvas), -1, juce::Colours::black);
        EXPECT_NEAR (ink.getStart(), c.expectedLeft, 2.0f);
        // The ink must be as wide as the unshrunk measurement, which shows that a fitting text is
        // not scaled.
        EXPECT_NEAR (ink.getLength(), w, 3.0f);
    }
}

TEST (PanelFrame, FillsDarkAndStrokesTheDividerColour)
{
    Canvas canvas;
    canvas.setSize (100, 80);
    canvas.painter = [] (juce::Graphics& g) { drawPanelFrame (g, { 0.0f, 0.0f, 100.0f, 80.0f }, 1.0f); };
    const auto base = palette::background;
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = lirra::test::renderComponent (canvas, scale, base);
        // The panel's fill is translucent, so the expected colour is composited over the same
        // backdrop that the image was rendered on.
        const auto inside = over (base, withAlphaFactor (juce::Colours::black, 0.22f));
        EXPECT_LE (colourDistance (colourAt (image, 50.0f, 40.0f, scale), inside), 2);
        // The hairline runs along x = 0.5 on the left edge, away from the corners.
        EXPECT_LE (colourDistance (colourAt (image, 0.5f, 40.0f, scale), over (inside, palette::divider)), 40);
    }
}

TEST (SetParameterValue, SendsOneCompleteGestureOnlyWhenTheValueMoves)
{
    lirra::test::TestProcessor processor (lirra::test::stripTestLayout());
    // Created before the first change so that it sees each gesture from its start.
    lirra::test::GestureCounter gestures (processor);
    auto& parameters = processor.state;

    setParameterValue (parameters, "cpRatio", 4.0f);
    EXPECT_NEAR (parameters.getRawParameterValue ("cpRatio")->load(), 4.0f, 0.01f);
    EXPECT_EQ (gestures.begins ("cpRatio"), 1);
    EXPECT_EQ (gestures.ends ("cpRatio"), 1);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());

    setParameterValue (parameters, "cpRatio", 4.0f);  // already there
    // An unknown parameter ID is ignored: no gesture is opened on any other parameter, which is
    // why the total is compared next.
    setParameterValue (parameters, "noSuchParameter", 1.0f);
    EXPECT_EQ (gestures.totalBegins(), 1);

    // Plain values snap to the legal ones: a choice takes its nearest index.
    setParameterValue (parameters, "dsMode", 1.7f);
    // 1.7 is nearest to index 2; cutting off the fraction would give 1.
    EXPECT_EQ (parameters.getRawParameterValue ("dsMode")->load(), 2.0f);
}
