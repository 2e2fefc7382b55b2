/*
 * Renders the header and the footer at two scales and checks where their texts, rules and dividers
 * land and in which colours. Positions that depend on a text are worked out from the measured
 * width of that text in the font expected for it, so the checks hold with whichever display face
 * is in use. Search areas are given in component units and multiplied by the scale, and the ink
 * found in them is divided by it again.
 */
#include "support/GuiTesting.h"
#include "quillkit/WidgetTesting.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

using namespace tvn::quill;
using lirra::test::colourAt;
using lirra::test::colourDistance;
using lirra::test::inkBounds;
using lirra::test::over;
using lirra::test::renderComponent;

namespace
{
// Serves both as the backdrop of the renders and as the colour that ink must differ from.
const juce::Colour base = palette::background;
}

TEST (Header, PutsTheBrandRuleAfterTheMeasuredBrandMark)
{
    QuillmereHeader header;
    header.setSize (1024, 76);
    header.setTitleText ("Lirra");
    header.setSubtitle ("Intelligent Vocal Dynamics & Tone");
    header.setDividers ({ 804.0f, 938.0f });
    header.setTitleWidth (552.0f);
    // Both start as true, so the check passes only if the header really reports that it lets
    // clicks through.
    bool self = true, children = true;
    header.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    const auto rule = QuillmereHeader::brandRule();
    EXPECT_FLOAT_EQ (rule.getX(), 34.0f + measureLine ("QUILLMERE", QuillmereHeader::brandFont()) + 14.0f);

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (header, scale, base);
        // The rule (y 17.5 .. 18.5), found as ink in its rows right of the brand mark.
        const auto rows = (juce::Rectangle<float> (rule.getX() - 6.0f, 17.5f, 60.0f, 1.0f) * scale)
                              .getSmallestIntegerContainer();
        // At scale 1 the rule covers half of rows 17 and 18 and is faint, hence the low threshold
        // of 8; at scale 2 it fills rows 35 and 36. The area starts 6 pixels before the rule,
        // inside the 14 pixel gap, so the brand mark stays out.
        const auto ink = inkBounds (image, base, 8, rows);
        EXPECT_NEAR (ink.getX() / scale, rule.getX(), 0.6f) << scale;
        EXPECT_NEAR (ink.getRight() / scale, rule.getRight(), 0.6f) << scale;

        // The dividers: outline at alpha 178, one pixel wide from y 40 to 63.
        for (const auto x : { 804.0f, 938.0f })
            EXPECT_LE (colourDistance (colourAt (image, x + 0.5f, 50.0f, scale),
                                       over (base, withAlphaByte (palette::outline, 178))),
                       1)
                << x << " " << scale;
        // Just above the dividers' top at y 40 the backdrop must be untouched.
        EXPECT_EQ (colourAt (image, 804.5f, 38.0f, scale), base) << scale;

        // The title starts at x 33 and stays within its width.
        const auto title = inkBounds (image, base, 40, (juce::Rectangle<float> (0, 29, 700, 32) * scale).toNearestInt());
        EXPECT_NEAR (title.getX() / scale, 34.0f, 2.5f) << scale;
        EXPECT_LT (title.getRight() / scale, 33.0f + 552.0f) << scale;
    }

    // A title too long for its width shrinks to fit it.
    header.setTitleText (juce::String::repeatedString ("Lirra ", 30));
    const auto image = renderComponent (header, 1.0f, base);
    // The area searched reaches x 700, well past the title's limit of 33 + 552 = 585, so a title
    // that overran would be noticed.
    const auto title = inkBounds (image, base, 40, { 0, 29, 700, 32 });
    EXPECT_NEAR (title.getRight(), 33.0f + 552.0f, 3.0f);
}

TEST (Footer, VersionOnTheRightAndTheMakerOnTheLeft)
{
    QuillmereFooter footer;
    footer.setSize (968, 22);
    footer.setVersionText ("1.0.0");
    const auto quiet = withAlphaFactor (palette::textDim, legibleAlpha (0.7f));
    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = renderComponent (footer, scale, base);
        // The hairline on top.
        EXPECT_EQ (colourAt (image, 400.0f, 0.5f, scale), palette::divider) << scale;
        // Starts below the hairline, which would otherwise count as ink.
        const auto text = (juce::Rectangle<float> (0, 2, 968, 20) * scale).toNearestInt();

        // "v1.0.0" ends at the right edge.
        const auto right = inkBounds (image, base, 30, text.withLeft (juce::roundToInt (600 * scale)));
        // The "v" is added by the footer, so it belongs to the measured text although it was not
        // passed in.
        const auto versionWidth = measureLine ("v1.0.0", displayFont (10.0f, plainStyle, 0.2f));
        EXPECT_NEAR (right.getRight() / scale, 968.0f, 2.0f) << scale;
        EXPECT_NEAR (right.getWidth() / scale, versionWidth, 2.5f) << scale;

        // "QUILLMERE" from x 0, then "by Torvane" 7 pixels after the measured brand word.
        const auto brand = measureLine ("QUILLMERE", displayFont (9.0f, plainStyle, 0.5f));
        // The cut 3 pixels after the brand word falls in the 7 pixel gap before "by", so each word
        // is measured alone.
        const auto left = inkBounds (image, base, 30, text.withRight (juce::roundToInt ((brand + 3.0f) * scale)));
        const auto by = inkBounds (image, base, 20,
                                   text.withLeft (juce::roundToInt ((brand + 3.0f) * scale))
                                       .withRight (juce::roundToInt (300 * scale)));
        EXPECT_NEAR (left.getX() / scale, 0.0f, 1.5f) << scale;
        EXPECT_NEAR (by.getX() / scale, std::round (brand + 7.0f), 2.0f) << scale;
        // The bounds are in image pixels, while the area passed here is in component units.
        const auto ink = lirra::test::strongestInk (image, base, left.toFloat() / scale, scale);
        EXPECT_LE (colourDistance (ink, over (base, quiet)), 20) << scale;
    }
}
