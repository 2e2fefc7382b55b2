/*
 * Renders the Learn panel, its bar and their parts into images, both as PNG files for viewing and
 * for checks on individual pixels. ImagesOfEveryState walks one processor through a capture, its
 * result, an applied correction and a failed analysis, and saves a picture at each stop; its steps
 * build on one another and cannot be reordered freely. The remaining tests need no processor: they
 * paint a ProposalItem or Paragraph through paintInto and compare the ink found with the geometry
 * and palette. Coordinates in these checks are unscaled, with the scale passed alongside.
 */
#include "plugin/ApplyRecommendation.h"
#include "support/GuiTesting.h"
#include "ui/LearnTesting.h"
#include "ui/ViewTesting.h"
#include "quillkit/Palette.h"

#include <gtest/gtest.h>

using namespace lirra::test;
using lirra::LirraProcessor;
using lirra::learn::LearnStatus;
using lirra::ui::LearnPanel;
using lirra::ui::Paragraph;
using lirra::ui::ProposalItem;
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaFactor;

namespace
{
const auto base = palette::background;

void save (juce::Component& c, const juce::String& name)
{
    for (const auto scale : scales)
        EXPECT_TRUE (savePng (renderComponent (c, scale, base),
                              testImageFolder().getChildFile ("learn-" + name + "@" + juce::String (static_cast<int> (scale)) + "x.png")));
}

// The image is sized in device pixels while the callback draws in unscaled units: 400 x 54 at
// scale 2 gives 800 x 108. The software image type keeps the pixels in ordinary memory, where the
// tests can read them.
juce::Image paintInto (int w, int h, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (w * scale), juce::roundToInt (h * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (base);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// Bar and panel side by side as the editor places them, for a look.
void saveState (LirraProcessor& p, const juce::String& name, const std::function<void (LearnPanel&)>& adjust = {})
{
    // A new host for each picture means that what adjust does to the panel, such as switching the
    // view or unticking an item, does not reach the next picture.
    LearnHost host (p);
    host.showPanel (LearnHost::learnPanel);
    host.bar.refresh();
    // Refreshed before adjust runs, so the callback works on a panel that already shows the
    // processor's present state.
    host.panel.refresh();
    if (adjust)
        adjust (host.panel);
    save (host.panel, name);
    save (host.bar, "bar-" + name);
}
} // namespace

TEST_F (LearnUi, ImagesOfEveryState)
{
    saveState (proc(), "ready");

    // No audio has been played yet, so this capture is still waiting when its picture is taken.
    proc().startLearn();
    waitForCapture();
    saveState (proc(), "busy-waiting");

    // 6 s is enough voice for a result but short of the default 20 s, so the capture is still busy
    // for the picture and has to be stopped by hand.
    audio (singing (8.0)).playFor (6.0);
    settle();
    saveState (proc(), "busy");

    processor->stopLearn();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    saveState (proc(), "proposals");
    saveState (proc(), "proposals-picture", [] (LearnPanel& panel) { panel.resultSwitch().onSelect (1); });
    // A loud target: the Output gain proposal with its warning over the ceiling.
    proc().setLearnLoudnessTarget (-9.0);
    saveState (proc(), "proposals-loudness");
    // The target is cleared again so that the next picture lists the proposals without the Output
    // gain entry.
    proc().setLearnLoudnessTarget (std::nullopt);
    saveState (proc(), "adjust", [] (LearnPanel& panel) {
        panel.adjustButton().onClick();
        // Adjust has to be entered first, since a click on an item does nothing outside it. Index
        // 1 is the second item, so the result needs at least two proposals.
        const auto box = panel.itemBoxes()[1];
        panel.mouseDown (mouseEventAt (panel, box.getCentre()));
    });

    // Unticking in the picture before changed the panel's working copy, not this result, so the
    // correction is applied in full.
    const auto result = proc().learnResult();
    lirra::applyRecommendation (proc(), *result);
    saveState (proc(), "applied");

    proc().setLearnSeconds (0.0);
    proc().startLearn();
    waitForCapture();
    // 2 s stays below the 3 s of voice an analysis needs, which is what makes the later stop end
    // in the failed state.
    player->playFor (2.0);
    settle();
    saveState (proc(), "busy-until-stop");
    proc().stopLearn();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    saveState (proc(), "failed");
}

// An item ticked and left out, with and without the check box column.
TEST (ProposalItem, DrawsTickDividerAndFadesWhatIsLeftOut)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 400.0f, 54.0f);
    const ProposalItem::Geometry withBox { box, true }, without { box, false };
    // The 12 unit square is centred in the height, (54 - 12) / 2 = 21, and the mark sits 2.5
    // inside it. The texts start at 22 and take the remaining 378. They stack without gaps, 4 to
    // 21 to 35 to 50, leaving 4 free below.
    EXPECT_EQ (withBox.square(), juce::Rectangle<float> (5.0f, 21.0f, 12.0f, 12.0f));
    EXPECT_EQ (withBox.mark(), juce::Rectangle<float> (7.5f, 23.5f, 7.0f, 7.0f));
    EXPECT_EQ (withBox.titleArea(), juce::Rectangle<float> (22.0f, 4.0f, 378.0f, 17.0f));
    EXPECT_EQ (withBox.detailArea(), juce::Rectangle<float> (22.0f, 21.0f, 378.0f, 14.0f));
    EXPECT_EQ (withBox.reasonArea(), juce::Rectangle<int> (22, 35, 378, 15));
    EXPECT_EQ (without.titleArea().getX(), 0.0f);

    const float scale = 2.0f;
    for (const bool included : { true, false })
    {
        SCOPED_TRACE (included);
        const ProposalItem item { "Low-mid bell -0.6 dB", "226 Hz, Q 1.0", "200-500 Hz is +5.2 dB (estimate)", included };
        const auto image = paintInto (400, 54, scale, [&] (juce::Graphics& g) { item.paint (g, box, true); });
        // Leaving an item out multiplies the opacity of its texts by 0.4: the title goes from 0.95
        // to 0.38. The divider and the square's outline are expected at the same colour in both
        // passes.
        const auto f = included ? 1.0f : 0.4f;

        EXPECT_LE (colourDistance (colourAt (image, 200.0f, 53.2f, scale), palette::divider), 2);
        // A strip 0.8 wide across the square's left edge at x 5, at mid-height, so it meets
        // neither the corners nor the mark.
        EXPECT_LE (colourDistance (strongestInk (image, { 4.6f, 25.0f, 0.8f, 4.0f }, scale, base), palette::outline), 40);
        // (11, 27) is the centre of the mark; without a tick the background must show through
        // there.
        EXPECT_LE (colourDistance (colourAt (image, 11.0f, 27.0f, scale), included ? palette::accentLight : base), 2);
        EXPECT_LE (colourDistance (strongestInk (image, withBox.titleArea(), scale, base),
                                   over (base, withAlphaFactor (palette::text, f * 0.95f))), 8);
        EXPECT_LE (colourDistance (strongestInk (image, withBox.detailArea(), scale, base),
                                   over (base, withAlphaFactor (palette::accentLight, f * 0.9f))), 12);
        EXPECT_LE (colourDistance (strongestInk (image, withBox.reasonArea().toFloat(), scale, base),
                                   over (base, withAlphaFactor (palette::textDim, f * 0.9f))), 8);
    }

    // Outside Adjust there is no column: the title starts at the left edge.
    const ProposalItem item { "Compressor Intimate", "about 1.0 dB", "crest 10.7 dB (estimate)", true };
    const auto image = paintInto (400, 54, scale, [&] (juce::Graphics& g) { item.paint (g, box, false); });
    // With the column the title would start at 22, so ink within the first 4 units proves that the
    // text moved left.
    EXPECT_TRUE (anyInk (image, { 0.0f, 4.0f, 4.0f, 17.0f }, scale, base));
}

// The most proposals a result can hold (four EQ bands, high-pass, two dynamic
// bands, de-esser, compressor), with texts far too long: the list shrinks to end
// above the buttons and every text stays inside its item.
TEST (ProposalItem, NineLongItemsStayAboveTheButtonsAndInsideTheColumn)
{
    const LearnPanel::Geometry geo { 968.0f, 410.0f };
    const auto boxes = geo.itemBoxes (9);
    ASSERT_EQ (boxes.size(), 9u);
    // Three items keep the full height of 54. Nine at that height would need 486, more than the
    // whole panel's 410, so the heights have to shrink.
    EXPECT_EQ (geo.itemBoxes (3)[2], juce::Rectangle<float> (378.0f, 148.0f, 568.0f, 54.0f));
    EXPECT_LE (boxes.back().getBottom(), static_cast<float> (geo.bottomRowY()) - 8.0f + 0.01f);

    const juce::String longText = juce::String::repeatedString ("Narrow peak at 3.15 kHz, +7.4 dB above its surroundings ", 4);
    for (const auto scale : scales)
    {
        const auto image = paintInto (968, 410, scale, [&] (juce::Graphics& g) {
            for (size_t i = 0; i < boxes.size(); ++i)
                ProposalItem { longText, longText, longText, i % 2 == 0 }.paint (g, boxes[i], true);
        });
        savePng (image, testImageFolder().getChildFile ("learn-nine-items@" + juce::String ((int) scale) + "x.png"));
        // The first 22 units are cut off so that a check box cannot pass for text: each item must
        // still show its title.
        for (const auto& box : boxes)
            EXPECT_TRUE (anyInk (image, box.withTrimmedLeft (22.0f).withHeight (12.0f), scale, base));
        // The empty zones start half a unit outside the column, which runs from 378 to 946, so
        // blended edge pixels are not taken for stray ink.
        EXPECT_FALSE (anyInk (image, { 378.0f, boxes.back().getBottom() + 0.5f, 568.0f, 410.0f - boxes.back().getBottom() - 1.0f },
                              scale, base, 2)) << "ink below the list";
        EXPECT_FALSE (anyInk (image, { 946.5f, 0.0f, 968.0f - 946.5f, 410.0f }, scale, base, 2)) << "ink right of the column";
        EXPECT_FALSE (anyInk (image, { 0.0f, 0.0f, 377.5f, 410.0f }, scale, base, 2)) << "ink left of the column";
    }
}

TEST (Paragraph, ShrinksToItsBoxAndNeverDrawsOutsideIt)
{
    const juce::Rectangle<float> box (20.0f, 20.0f, 200.0f, 60.0f);
    const juce::String shortText ("Only 1.2 s of vocal signal was detected; at least 3 s are needed.");
    const juce::String longText = juce::String::repeatedString (shortText + " ", 3);
    const juce::String endless = juce::String::repeatedString (shortText + " ", 12);

    // One, three and twelve copies of the sentence give the three outcomes: it fits at 12, it fits
    // after shrinking, or it is still too tall at the smallest allowed scale and has to be
    // clipped.
    const Paragraph fits (shortText, box, 12.0f, 0.85f), shrinks (longText, box, 12.0f, 0.85f), clipped (endless, box, 12.0f, 0.85f);
    EXPECT_EQ (fits.fittedFontHeight(), 12.0f);
    EXPECT_LT (shrinks.fittedFontHeight(), 12.0f);
    EXPECT_GE (shrinks.fittedFontHeight(), 12.0f * Paragraph::minimumScale);
    EXPECT_LE (shrinks.textHeight(), box.getHeight());
    EXPECT_FLOAT_EQ (clipped.fittedFontHeight(), 12.0f * Paragraph::minimumScale);
    EXPECT_GT (clipped.textHeight(), box.getHeight());

    for (const auto* p : { &fits, &shrinks, &clipped })
        for (const auto scale : scales)
        {
            // The image is larger than the box, with 20 units to the right and 120 below, so text
            // that escapes would land where the next checks look.
            const auto image = paintInto (240, 200, scale, [&] (juce::Graphics& g) { p->draw (g); });
            EXPECT_TRUE (anyInk (image, box, scale, base));
            EXPECT_FALSE (anyInk (image, { 0.0f, box.getBottom(), 240.0f, 200.0f - box.getBottom() }, scale, base, 2));
            EXPECT_FALSE (anyInk (image, { box.getRight(), 0.0f, 240.0f - box.getRight(), 200.0f }, scale, base, 2));
            EXPECT_LE (colourDistance (strongestInk (image, box, scale, base), over (base, withAlphaFactor (palette::text, 0.85f))), 8);
        }
}
