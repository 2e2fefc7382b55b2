/*
 * Checks the five-slot chain strip from both ends: the component that draws it, and the rules that
 * turn a processor's state into slots. Component tests feed hand-made slots through setSlot and
 * read the outcome from callbacks, repaint counts, layout results or a rendered image compared
 * with palette colours. Rule tests set parameters on a LirraProcessor, let buildChainSlots make
 * the slots and compare their texts and states. refreshChainStrip joins the two halves by putting
 * built slots and the highlight into a strip. Slots count from 0 at the left, and -1 stands for no
 * slot.
 */
#include "plugin/LirraProcessor.h"
#include "ui/ViewTesting.h"
#include "ui/Views.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace lirra::test;
using lirra::ui::ChainSlot;
using lirra::ui::ChainStrip;
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

namespace
{
// The colour the strips are rendered on. It shows between the slots, so a pixel that still has it
// was not painted.
const auto base = palette::panel;

// Sets the fields that most tests vary. offDetail, dimmed, badge and dotSubject keep their
// defaults, and a test that needs them sets them afterwards. An activity of -1 means a slot
// without a bar.
ChainSlot slotWith (juce::String title, juce::String detail, bool on, float activity)
{
    ChainSlot s;
    s.title = std::move (title);
    s.detail = std::move (detail);
    s.on = on;
    s.activity = activity;
    return s;
}

// The editor's strip: 552 x 50, so slots are 92.8 wide.
struct StripFixture
{
    // The callbacks capture this, so a fixture has to stay where it was built.
    StripFixture()
    {
        strip.setSize (552, 50);
        strip.onSelect = [this] (int i) { selected.push_back (i); };
        strip.onToggle = [this] (int i) { toggled.push_back (i); };
    }
    ChainStrip strip;
    // Slot indices in the order the callbacks gave them, so a double call shows up as well as a
    // wrong index.
    std::vector<int> selected, toggled;
};
} // namespace

// ---------------------------------------------------------------- panelForSlot

TEST (PanelForSlot, FollowsTheRoutingChoice)
{
    using lirra::ui::panelForSlot;
    using lirra::ui::slotForPanel;
    // Rows are routings, columns are slots, values are the panels shown there. The two ends stay
    // put; routing 1 swaps the panels of slots 1 and 2, routing 2 those of slots 2 and 3.
    const int expected[3][5] = { { 0, 1, 2, 3, 4 }, { 0, 2, 1, 3, 4 }, { 0, 1, 3, 2, 4 } };
    for (int routing = 0; routing < 3; ++routing)
        for (int slot = 0; slot < 5; ++slot)
        {
            EXPECT_EQ (panelForSlot (slot, routing), expected[routing][slot]) << routing << " " << slot;
            // The way back must land on the slot it started from. Under routing 2, slot 2 shows
            // panel 3, so panel 3 has to give slot 2 again.
            EXPECT_EQ (slotForPanel (expected[routing][slot], routing), slot) << routing << " " << slot;
        }
    EXPECT_EQ (panelForSlot (1, -3), 1) << "below 0 is routing 0";
    EXPECT_EQ (panelForSlot (2, 7), 3) << "above 2 is routing 2";
    // A slot index out of range is not clamped as the routing is: it has no panel, and -1 says so.
    EXPECT_EQ (panelForSlot (-1, 0), -1);
    EXPECT_EQ (panelForSlot (5, 0), -1);
    // The Learn panel is not a stage of the chain, so no slot stands for it.
    EXPECT_EQ (slotForPanel (lirra::ui::learnPanel, 1), -1);
}

// ---------------------------------------------------------------- ChainStrip mouse

TEST (ChainStrip, APowerDotTogglesOnlyAndTheRestOfASlotSelects)
{
    StripFixture f;
    const auto geo = f.strip.geometry();
    // Five slots take 5 x 92.8 = 464 of the 552 pixels, and the other 88 go to the gaps. The check
    // is an ASSERT because the points in the loop are offsets from this width.
    ASSERT_FLOAT_EQ (geo.slotWidth(), 92.8f);

    enum Expect { toggle, select, nothing };
    struct Case
    {
        float x, y;
        Expect expect;
        int slot;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 5; ++i)
    {
        // The same offsets are tried on all five slots. The dot's centre is 13 from the right
        // edge. Its box reaches at least 10.5 to each side (23.5 and 2.5 hit) but less than 12 (25
        // and 1 miss).
        const auto x0 = geo.slotX (i), sw = geo.slotWidth();
        cases.push_back ({ x0 + sw - 13.0f, 13.0f, toggle, i });   // the dot itself
        cases.push_back ({ x0 + sw - 23.5f, 2.5f, toggle, i });    // corners of its box
        cases.push_back ({ x0 + sw - 2.5f, 23.5f, toggle, i });
        cases.push_back ({ x0 + sw - 13.0f, 30.0f, select, i });   // under the box
        cases.push_back ({ x0 + sw - 1.0f, 13.0f, select, i });    // right of the box
        cases.push_back ({ x0 + sw - 25.0f, 13.0f, select, i });   // left of the box
        cases.push_back ({ x0 + 20.0f, 15.0f, select, i });        // title
        cases.push_back ({ x0 + 1.0f, 49.0f, select, i });
        if (i < 4)
            cases.push_back ({ x0 + sw + 11.0f, 25.0f, nothing, -1 });  // the arrow gap
    }
    // Outside the component, right of its 552 and below its 50 pixels. JUCE can report such
    // positions while a button is held and the pointer leaves the component.
    cases.push_back ({ 560.0f, 25.0f, nothing, -1 });
    cases.push_back ({ 50.0f, 51.0f, nothing, -1 });

    for (const auto& c : cases)
    {
        // Cleared for each point, so that a leftover from the click before cannot pass for a
        // result.
        f.selected.clear();
        f.toggled.clear();
        clickAt (f.strip, { c.x, c.y });
        const auto where = juce::String (c.x) + ", " + juce::String (c.y);
        EXPECT_EQ (f.toggled, c.expect == toggle ? std::vector<int> { c.slot } : std::vector<int> {}) << where;
        // Both lists are compared for each click: the dot must not select as well, and a gap must
        // leave both empty.
        EXPECT_EQ (f.selected, c.expect == select ? std::vector<int> { c.slot } : std::vector<int> {}) << where;
    }
}

// Four of the five events change the hovered slot: none to 1, 1 to none over the gap, none to 4,
// and 4 to none on exit. The move from 130 to 140 stays inside slot 1 and must not repaint, hence
// count + 4.
TEST (ChainStrip, HoverFollowsThePointerAndRepaintsOnChange)
{
    StripFixture f;
    const auto count = f.strip.repaintCount();
    f.strip.mouseMove (mouseEventAt (f.strip, { 130.0f, 20.0f }, 0, {}));
    EXPECT_EQ (f.strip.hoveredSlot(), 1);
    f.strip.mouseMove (mouseEventAt (f.strip, { 140.0f, 30.0f }, 0, {}));
    f.strip.mouseMove (mouseEventAt (f.strip, { 210.0f, 25.0f }, 0, {}));  // gap
    EXPECT_EQ (f.strip.hoveredSlot(), -1);
    f.strip.mouseMove (mouseEventAt (f.strip, { 500.0f, 25.0f }, 0, {}));
    EXPECT_EQ (f.strip.hoveredSlot(), 4);
    f.strip.mouseExit (mouseEventAt (f.strip, { 600.0f, 25.0f }, 0, {}));
    EXPECT_EQ (f.strip.hoveredSlot(), -1);
    EXPECT_EQ (f.strip.repaintCount(), count + 4);
}

// setSlot stores what it gets but repaints only for a visible change, so a caller can feed it all
// slots again and again without redrawing a strip that stands still.
TEST (ChainStrip, RepaintsOnlyWhenASlotWouldLookDifferent)
{
    StripFixture f;
    std::array<ChainSlot, 5> slots { slotWith ("INPUT", "0.0 dB  /  HPF 80 Hz", false, 0.5f),
                                     slotWith ("EQ", "Flat", true, -1.0f),
                                     slotWith ("DE-ESS", "Natural  6.0 dB", true, 0.2f),
                                     slotWith ("COMPRESS", "Intimate  2.0:1", true, 0.1f),
                                     slotWith ("OUTPUT", "0.0 dB", true, 0.7f) };
    const auto feed = [&]
    {
        for (int i = 0; i < 5; ++i)
            f.strip.setSlot (i, slots[static_cast<size_t> (i)]);
    };
    const auto start = f.strip.repaintCount();
    // The first round changes all five slots from their defaults and the second finds nothing new,
    // so the two add 5 repaints and not 10.
    feed();
    feed();
    EXPECT_EQ (f.strip.repaintCount(), start + 5) << "the same slots twice";

    struct Case
    {
        const char* what;
        std::function<void (ChainSlot&)> change;
        bool repaints;
    };
    // NaN is the awkward row. A plain test for a difference above 0.003 is false for NaN and would
    // never repaint, while the negated form would repaint on each call. It has to count as one
    // change.
    const Case cases[] = {
        { "activity +0.002", [] (ChainSlot& s) { s.activity += 0.002f; }, false },
        { "activity +0.004", [] (ChainSlot& s) { s.activity += 0.004f; }, true },
        { "activity NaN", [] (ChainSlot& s) { s.activity = std::nanf (""); }, true },
        { "title", [] (ChainSlot& s) { s.title = "IN"; }, true },
        { "detail", [] (ChainSlot& s) { s.detail = "+1.0 dB  /  HPF 80 Hz"; }, true },
        { "off detail", [] (ChainSlot& s) { s.offDetail = "Off"; }, true },
        { "on", [] (ChainSlot& s) { s.on = ! s.on; }, true },
    };
    for (const auto& c : cases)
    {
        auto changed = slots[0];
        c.change (changed);
        const auto before = f.strip.repaintCount();
        f.strip.setSlot (0, changed);
        // The second, equal call must add nothing, also for NaN, which does not compare equal to
        // itself.
        f.strip.setSlot (0, changed);
        EXPECT_EQ (f.strip.repaintCount() - before, c.repaints ? 1 : 0) << c.what;
        // Back to the starting slot, outside the counted stretch, so that each row differs from it
        // in one field only.
        f.strip.setSlot (0, slots[0]);
    }

    // Small steps that never pass 0.003 at once are stored but not drawn.
    auto drifting = slots[2];
    const auto before = f.strip.repaintCount();
    for (int i = 0; i < 5; ++i)
    {
        // Five steps of 0.0025 take the activity from 0.2 to 0.2125, well past 0.003 in sum. Each
        // step is measured against the value stored last, not the one drawn last, so none of them
        // repaints.
        drifting.activity += 0.0025f;
        f.strip.setSlot (2, drifting);
    }
    EXPECT_EQ (f.strip.repaintCount(), before);
    // The newest value must be held all the same, so that a repaint for another reason draws it.
    EXPECT_FLOAT_EQ (f.strip.slot (2).activity, drifting.activity);

    const auto beforeHighlight = f.strip.repaintCount();
    f.strip.setHighlightedSlot (1);  // the initial highlight
    f.strip.setHighlightedSlot (3);
    f.strip.setHighlightedSlot (3);
    f.strip.setHighlightedSlot (-1);
    // Only the steps from 1 to 3 and from 3 to -1 change anything. Asking for the highlight
    // already in place costs no repaint.
    EXPECT_EQ (f.strip.repaintCount(), beforeHighlight + 2);
}

// ---------------------------------------------------------------- ChainStrip painting

TEST (ChainStrip, PaintsHighlightDotsActivityAndArrowsAtTheirPoints)
{
    StripFixture f;
    // Together the slots cover the cases to draw: off at exactly 0.97, highlighted without a bar,
    // just above 0.97, hovered at half, and full.
    f.strip.setSlot (0, slotWith ("INPUT", "0.0 dB  /  HPF 80 Hz", false, 0.97f));
    f.strip.setSlot (1, slotWith ("EQ", "Flat", true, -1.0f));
    f.strip.setSlot (2, slotWith ("DE-ESS", "Natural  6.0 dB", true, 0.98f));
    f.strip.setSlot (3, slotWith ("COMPRESS", "Intimate  2.0:1", true, 0.5f));
    f.strip.setSlot (4, slotWith ("OUTPUT", "0.0 dB", true, 1.0f));
    f.strip.setHighlightedSlot (1);
    // Hover is set without a mouse event, and on another slot than the highlight, so that one
    // image shows both fills.
    f.strip.setHoveredSlot (3);
    const auto geo = f.strip.geometry();
    const auto h = geo.height;

    for (float scale : scales)
    {
        // Rendered anew for each scale. colourAt gets the scale along with the strip's own
        // coordinates, so the same points serve all of them.
        const auto image = renderComponent (f.strip, scale, base);
        const auto at = [&] (float x, float y) { return colourAt (image, x, y, scale); };
        const auto trace = juce::String ("scale ") + juce::String (scale);

        // Slot fills, left of the texts, over the slots' opaque base (what lies behind
        // the strip never shows through).
        const auto slotBase = palette::background;
        // A plain slot darkens its base with black at 0.26, a hovered one only at 0.18, and a
        // highlighted one is tinted with accent at alpha 33 instead.
        const auto plain = over (slotBase, withAlphaFactor (juce::Colours::black, 0.26f));
        EXPECT_LE (colourDistance (at (geo.slotX (0) + 6.0f, 30.0f), plain), 3) << trace;
        EXPECT_LE (colourDistance (at (geo.slotX (1) + 6.0f, 30.0f), over (slotBase, withAlphaByte (palette::accent, 33))),
                   3)
            << trace;
        EXPECT_LE (colourDistance (at (geo.slotX (3) + 6.0f, 30.0f),
                                   over (slotBase, withAlphaFactor (juce::Colours::black, 0.18f))),
                   3)
            << trace;

        // Dots: lit in accentLight with its glow around; unlit only a ring in `track`.
        const auto dotCentre = [&] (int i) { return geo.dot (i).getCentre(); };
        EXPECT_LE (colourDistance (at (dotCentre (2).x, dotCentre (2).y), palette::accentLight), 3) << trace;
        // One pixel before the dot lies in the glow: accent at alpha 64 over the fill. Slot 2
        // serves here because it is neither highlighted nor hovered, so its fill is the plain one.
        EXPECT_LE (colourDistance (at (geo.dotX (2) - 1.0f, 13.0f), over (plain, withAlphaByte (palette::accent, 64))),
                   4)
            << trace;
        EXPECT_LE (colourDistance (at (dotCentre (0).x, dotCentre (0).y), plain), 3) << trace;
        // The ring is thin and blends with the fill at its edges, so the strongest colour around
        // the dot is taken and 30 is allowed instead of 3.
        EXPECT_LE (colourDistance (strongestInk (image, geo.dot (0).expanded (1.0f), scale, plain), palette::track), 30)
            << trace;

        // Activity: exactly 0.97 in accent, above in accentLight; no bar for -1.
        const auto barY = h - 5.0f;
        EXPECT_LE (colourDistance (at (geo.slotX (0) + 20.0f, barY), palette::accent), 3) << trace;
        EXPECT_LE (colourDistance (at (geo.slotX (2) + 20.0f, barY), palette::accentLight), 3) << trace;
        EXPECT_LE (colourDistance (at (geo.slotX (4) + 20.0f, barY), palette::accentLight), 3) << trace;
        // Without a bar not even an empty track is drawn: the highlight fill goes on unbroken at
        // the bar's height.
        EXPECT_LE (colourDistance (at (geo.slotX (1) + 20.0f, barY), over (slotBase, withAlphaByte (palette::accent, 33))), 3)
            << trace;
        // Half a bar: accent up to the middle of the track, the track after it.
        const auto track = geo.activityTrack (3);
        // At 0.5 the bar ends halfway along the track. Reading at 0.45 and 0.55 stays clear of the
        // blended edge.
        EXPECT_LE (colourDistance (at (track.getX() + track.getWidth() * 0.45f, barY), palette::accent), 3) << trace;
        EXPECT_LE (colourDistance (at (track.getX() + track.getWidth() * 0.55f, barY),
                                   over (over (slotBase, withAlphaFactor (juce::Colours::black, 0.18f)),
                                         withAlphaByte (palette::track, 153))),
                   3)
            << trace;

        // Arrows in the gaps after slots 0 to 3, none after slot 4.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE (colourDistance (at (geo.slotX (i) + geo.slotWidth() + 18.0f, h / 2.0f), palette::outline), 30)
                << trace << " arrow " << i;
        // The stretch from 1 to 5 pixels after slot 0 must stay untouched, with no tolerance. The
        // first pixel is left out because the slot ends at a fraction of a pixel, which it shares
        // with the gap.
        EXPECT_FALSE (anyInk (image, { geo.slotX (0) + geo.slotWidth() + 1.0f, 0.0f, 4.0f, h }, scale, base, 0))
            << trace;
    }
}

// Two strips are compared with each other, so no glyph or colour has to be known. One gets mixed
// case and the other capitals; equal images show that the strip raises the case itself.
TEST (ChainStrip, DrawsTheDetailInUpperCaseAndTheOffDetailWhileOff)
{
    StripFixture a, b;
    a.strip.setSlot (1, slotWith ("EQ", "Shaped + smart", true, -1.0f));
    b.strip.setSlot (1, slotWith ("EQ", "SHAPED + SMART", true, -1.0f));
    // Widens the scaled box to whole pixels, so that rounding cuts no text off at its edges.
    const auto region = [] (const juce::Image& image, juce::Rectangle<float> area, float scale)
    { return image.getClippedImage ((area * scale).getSmallestIntegerContainer()); };
    const auto sameImage = [] (const juce::Image& x, const juce::Image& y)
    {
        // Sizes come first, which keeps the loops below inside both images.
        if (x.getWidth() != y.getWidth() || x.getHeight() != y.getHeight())
            return false;
        for (int py = 0; py < x.getHeight(); ++py)
            for (int px = 0; px < x.getWidth(); ++px)
                if (x.getPixelAt (px, py) != y.getPixelAt (px, py))
                    return false;
        return true;
    };

    const auto box = a.strip.geometry().detailBox (1);
    for (float scale : scales)
    {
        EXPECT_TRUE (sameImage (region (renderComponent (a.strip, scale, base), box, scale),
                                region (renderComponent (b.strip, scale, base), box, scale)))
            << scale;

        // Off: the off detail, upper case, in place of the detail.
        auto off = slotWith ("EQ", "Shaped + smart", false, -1.0f);
        off.offDetail = "Bypassed";
        a.strip.setSlot (1, off);
        auto offUpper = off;
        offUpper.offDetail = "BYPASSED";
        // The details differ on purpose: the images can match only if the detail is not drawn
        // while the slot is off.
        offUpper.detail = "something else";
        b.strip.setSlot (1, offUpper);
        EXPECT_TRUE (sameImage (region (renderComponent (a.strip, scale, base), box, scale),
                                region (renderComponent (b.strip, scale, base), box, scale)))
            << scale;
        // Both strips are switched on again, because the next scale begins by comparing the
        // running slots.
        a.strip.setSlot (1, slotWith ("EQ", "Shaped + smart", true, -1.0f));
        b.strip.setSlot (1, slotWith ("EQ", "SHAPED + SMART", true, -1.0f));
    }
}

// ---------------------------------------------------------------- chain slot rules

class ChainSlotRulesTest : public ::testing::Test
{
protected:
    // Takes the value in the parameter's own units rather than as 0 to 1; routing, for one, is
    // given as 0, 1 or 2.
    void set (const char* id, float value) { tvn::quill::setParameterValue (processor.parameterState(), id, value); }

    // Reads the processor anew on each call, so a set made before it shows in the result.
    std::array<ChainSlot, 5> slots (const lirra::ui::ChainMeterReadings& meters = {})
    {
        return lirra::ui::buildChainSlots (processor.effectiveParamsForDisplay(), processor.parameterState(), meters);
    }

    // googletest builds a new fixture for each test, so each one starts from the processor's
    // defaults.
    lirra::LirraProcessor processor;
};

// Each row sets up a processor and checks one slot. A slot that is off still carries its normal
// detail, with the off text beside it; which of the two is drawn is left to the strip.
TEST_F (ChainSlotRulesTest, TextsDescribeWhatRunsNow)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> parameters;
        std::function<void (lirra::smart::SmartCorrection&)> correction;  // null: none
        // The index under the default routing, which puts EQ, De-ess and Compress in slots 1 to 3.
        int slot;
        const char* title;
        const char* detail;
        // For Input this follows the high-pass switch, for EQ and De-ess the module's own switch,
        // and for Output it is the opposite of bypass.
        bool on;
        const char* offDetail;
    };
    // The EQ reads Shaped as soon as one gain is off zero or a filter is on: a cut of 0.1 is
    // enough, and +2 with -2 counts although the sum is 0. Smart corrections and dynamic bands
    // leave it Flat and are appended instead, smart before dyn.
    const std::vector<Case> cases = {
        { "defaults: input high-pass off", {}, nullptr, 0, "INPUT", "0.0 dB  /  HPF 80 Hz", false,
          "0.0 dB  /  HPF off" },
        { "input gain, polarity, high-pass on",
          { { "inGain", 3.5f }, { "inPolarity", 1.0f }, { "inHpfOn", 1.0f }, { "inHpf", 120.0f } }, nullptr, 0, "INPUT",
          "+3.5 dB  /  INV  /  HPF 120 Hz", true, "+3.5 dB  /  INV  /  HPF off" },
        { "flat", {}, nullptr, 1, "EQ", "Flat", true, "Bypassed" },
        { "flat with the low-pass on", { { "eqLpfOn", 1.0f } }, nullptr, 1, "EQ", "Shaped", true, "Bypassed" },
        { "flat with the high-pass on", { { "eqHpfOn", 1.0f } }, nullptr, 1, "EQ", "Shaped", true, "Bypassed" },
        { "a small cut", { { "eqHighGain", -0.1f } }, nullptr, 1, "EQ", "Shaped", true, "Bypassed" },
        { "gains cancelling in sum still shape", { { "b1Gain", 2.0f }, { "b2Gain", -2.0f } }, nullptr, 1, "EQ",
          "Shaped", true, "Bypassed" },
        { "a dynamic band", { { "d2On", 1.0f } }, nullptr, 1, "EQ", "Flat + dyn", true, "Bypassed" },
        { "off", { { "eqOn", 0.0f }, { "eqLpfOn", 1.0f } }, nullptr, 1, "EQ", "Shaped", false, "Bypassed" },
        { "a smart band", {},
          [] (lirra::smart::SmartCorrection& c)
          {
              c.bandCount = 1;
              c.bands[0] = { 0, 3000.0f, -2.0f, 2.0f };
          },
          1, "EQ", "Flat + smart", true, "Bypassed" },
        { "a smart high-pass and a dynamic band", { { "d1On", 1.0f } },
          [] (lirra::smart::SmartCorrection& c) { c.hpfHz = 90.0f; }, 1, "EQ", "Flat + smart + dyn", true,
          "Bypassed" },
        { "de-esser", {}, nullptr, 2, "DE-ESS", "Natural  6.0 dB", true, "Bypassed" },
        { "de-esser with a smart range", { { "dsMode", 2.0f }, { "dsOn", 0.0f } },
          [] (lirra::smart::SmartCorrection& c)
          {
              // The smart range is added to the set one: 6.0 + 1.5 = 7.5 dB. The text shows the
              // sum although the de-esser is off in this row.
              c.dsUsed = true;
              c.dsRange = 1.5f;
          },
          2, "DE-ESS", "Focused  7.5 dB", false, "Bypassed" },
        { "compressor", { { "cpMode", 1.0f }, { "cpRatio", 4.0f } }, nullptr, 3, "COMPRESS", "Balanced  4.0:1", true,
          "Bypassed" },
        { "compressor with a smart ratio", {},
          [] (lirra::smart::SmartCorrection& c)
          {
              c.cpUsed = true;
              // A logarithm, so adding it multiplies the ratio: log 1.5 is a factor of 1.5, and
              // 2.0:1 becomes 3.0:1.
              c.cpLogRatio = std::log (1.5f);
          },
          3, "COMPRESS", "Intimate  3.0:1", true, "Bypassed" },
        { "output", {}, nullptr, 4, "OUTPUT", "0.0 dB", true, "Bypassed" },
        { "output raised", { { "output", 2.5f } }, nullptr, 4, "OUTPUT", "+2.5 dB", true, "Bypassed" },
        { "output lowered and bypassed", { { "output", -0.1f }, { "bypass", 1.0f } }, nullptr, 4, "OUTPUT", "-0.1 dB",
          false, "Bypassed" },
    };

    for (const auto& c : cases)
    {
        // A processor for each row instead of the fixture's, so that no parameter or correction
        // carries over to the next.
        lirra::LirraProcessor fresh;
        for (const auto& [id, value] : c.parameters)
            tvn::quill::setParameterValue (fresh.parameterState(), id, value);
        if (c.correction != nullptr)
        {
            lirra::smart::SmartCorrection correction;
            correction.active = true;
            c.correction (correction);
            fresh.setSmartCorrection (correction, {});
        }
        // No audio has been processed by now, so the texts have to follow from the parameters and
        // the correction alone.
        const auto s = lirra::ui::buildChainSlots (fresh.effectiveParamsForDisplay(), fresh.parameterState(), {});
        const auto& slot = s[static_cast<size_t> (c.slot)];
        EXPECT_EQ (slot.title, juce::String (c.title)) << c.what;
        EXPECT_EQ (slot.detail, juce::String (c.detail)) << c.what;
        EXPECT_EQ (slot.on, c.on) << c.what;
        EXPECT_EQ (slot.offDetail, juce::String (c.offDetail)) << c.what;
    }
}

// Levels map -60 to 0 dB onto 0 to 1, gain reductions 0 to 12 dB, and both are clamped. In the
// second row -30 gives 30/60 = 0.5, -6 gives 54/60 = 0.9, 3 gives 3/12 = 0.25 and 6 gives 6/12 =
// 0.5.
TEST_F (ChainSlotRulesTest, ActivityComesFromTheMetersAsTheyShowThem)
{
    struct Case
    {
        // The readings come as input level, output level, de-esser reduction and compressor
        // reduction. The expected values follow the slots instead, with the output last.
        lirra::ui::ChainMeterReadings meters;
        float input, deEss, compress, output;
    };
    // NaN has to come out as 0. A clamp made of plain comparisons can let it through, since they
    // are all false for it.
    const float nan = std::nanf ("");
    const Case cases[] = {
        { { -60.0f, -60.0f, 0.0f, 0.0f }, 0.0f, 0.0f, 0.0f, 0.0f },
        { { -30.0f, -6.0f, 3.0f, 6.0f }, 0.5f, 0.25f, 0.5f, 0.9f },
        { { 4.0f, 0.0f, 15.0f, 12.0f }, 1.0f, 1.0f, 1.0f, 1.0f },
        { { -90.0f, nan, -2.0f, nan }, 0.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = slots (c.meters);
        EXPECT_FLOAT_EQ (s[0].activity, c.input);
        EXPECT_FLOAT_EQ (s[1].activity, -1.0f) << "the EQ has no bar";
        EXPECT_FLOAT_EQ (s[2].activity, c.deEss);
        EXPECT_FLOAT_EQ (s[3].activity, c.compress);
        EXPECT_FLOAT_EQ (s[4].activity, c.output);
    }
}

TEST_F (ChainSlotRulesTest, ModulesFollowTheRoutingAndTheSelectedPanelIsHighlighted)
{
    // Titles of slots 1 to 3 for each routing. Input and Output are left out because no routing
    // moves them.
    const std::array<const char*, 3> orders[] = { { "EQ", "DE-ESS", "COMPRESS" },
                                                  { "DE-ESS", "EQ", "COMPRESS" },
                                                  { "EQ", "COMPRESS", "DE-ESS" } };
    ChainStrip strip;
    strip.setSize (552, 50);
    const lirra::ui::ChainMeterReadings meters { -20.0f, -24.0f, 2.0f, 4.0f };
    for (int routing = 0; routing < 3; ++routing)
    {
        // The same processor and strip go through all three routings, so the strip also has to
        // drop the order of the round before.
        set ("routing", static_cast<float> (routing));
        const auto s = slots (meters);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (s[static_cast<size_t> (i + 1)].title, orders[routing][i]) << routing;

        // The De-ess slot is highlighted wherever the routing puts it.
        lirra::ui::refreshChainStrip (strip, processor.effectiveParamsForDisplay(), processor.parameterState(), meters,
                                      lirra::ui::deEssPanel);
        // Checked by title because the index moves: it is 2, 1 and 3 for routings 0, 1 and 2.
        EXPECT_EQ (strip.slot (strip.highlightedSlot()).title, "DE-ESS") << routing;
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE (strip.slot (i).looksDifferentFrom (s[static_cast<size_t> (i)])) << routing << " " << i;
    }

    // The same state refreshed again repaints nothing; the Learn panel highlights no slot.
    const auto before = strip.repaintCount();
    lirra::ui::refreshChainStrip (strip, processor.effectiveParamsForDisplay(), processor.parameterState(), meters,
                                  lirra::ui::deEssPanel);
    EXPECT_EQ (strip.repaintCount(), before);
    lirra::ui::refreshChainStrip (strip, processor.effectiveParamsForDisplay(), processor.parameterState(), meters,
                                  lirra::ui::learnPanel);
    EXPECT_EQ (strip.highlightedSlot(), -1);
    // The slots are unchanged, so the one repaint comes from the highlight leaving slot 3.
    EXPECT_EQ (strip.repaintCount(), before + 1);
}

// Covers empty sizes and one that is merely too narrow: 80 pixels are fewer than the 88 that the
// gaps take at 552, so no width is left for a slot.
TEST (ChainStrip, AStripWithoutRoomForItsSlotsPaintsNothing)
{
    StripFixture f;
    f.strip.setSlot (0, slotWith ("INPUT", "0.0 dB", true, 0.5f));
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (0, 50), juce::Point<int> (552, 0),
                       juce::Point<int> (80, 50) })
    {
        f.strip.setSize (size.x, size.y);
        EXPECT_TRUE (allPixels (renderComponent (f.strip, 2.0f, base), base)) << size.toString();
        // The first point hits the Input slot at the usual size. The second would catch a slot of
        // no size that still claims its own corner.
        clickAt (f.strip, { 10.0f, 10.0f });
        clickAt (f.strip, { 0.0f, 0.0f });
    }
    EXPECT_TRUE (f.selected.empty());
    EXPECT_TRUE (f.toggled.empty());
}

// A detail that fits, such as FLAT + DYN, stays on one line. Others break at slashes, at double
// spaces and before a plus. Slashes and spaces vanish at the break, while the plus opens the next
// line.
TEST (ChainStrip, LongDetailsBreakAtTheirSeparatorsOntoLinesThatKeepTheirSize)
{
    // The editor's strip is 552 wide: each slot's detail has 68.8 px.
    const auto width = ChainStrip::Geometry { 552.0f, 50.0f }.detailWidth();
    // The slot's 92.8 less 24. The check is an ASSERT because the breaks expected below hold for
    // this width.
    ASSERT_NEAR (width, 68.8f, 0.01f);

    struct Case
    {
        const char* detail;
        juce::StringArray lines;
    };
    const Case cases[] = {
        { "BYPASSED", { "BYPASSED" } },
        { "+2.0 DB  /  HPF 90 HZ", { "+2.0 DB", "HPF 90 HZ" } },
        { "+12.0 DB  /  INV  /  HPF 120 HZ", { "+12.0 DB", "INV", "HPF 120 HZ" } },
        { "SHAPED + SMART + DYN", { "SHAPED", "+ SMART", "+ DYN" } },
        { "FLAT + DYN", { "FLAT + DYN" } },
        { "NATURAL  7.5 DB", { "NATURAL", "7.5 DB" } },
        { "INTIMATE  3.0:1", { "INTIMATE", "3.0:1" } },
    };
    for (const auto& c : cases)
    {
        // The third argument is left out here, and the rows show that its default allows three
        // lines.
        const auto layout = ChainStrip::layoutDetail (c.detail, width);
        EXPECT_EQ (layout.lines, c.lines) << c.detail << " gave " << layout.lines.joinIntoString (" | ");
        // Breaking comes before shrinking: once broken, each of these details fits at a height of
        // 9 or more.
        EXPECT_GE (layout.fontHeight, 9.0f) << c.detail;
    }

    // The editor's strip is 60 high and has room for the three lines; a 50-pixel
    // strip has two, and a detail that needs more is shrunk onto them.
    EXPECT_EQ ((ChainStrip::Geometry { 552.0f, 60.0f }.detailLines()), 3);
    // The extra parentheses are needed: braces do not keep the preprocessor from splitting the
    // macro's arguments at the comma inside them.
    EXPECT_EQ ((ChainStrip::Geometry { 552.0f, 50.0f }.detailLines()), 2);
    // With two lines allowed, the last two parts have to share one. That line is too wide at 9, so
    // the height drops below it.
    const auto squeezed = ChainStrip::layoutDetail ("SHAPED + SMART + DYN", width, 2);
    EXPECT_EQ (squeezed.lines, juce::StringArray ({ "SHAPED", "+ SMART + DYN" }));
    EXPECT_LT (squeezed.fontHeight, 9.0f);

    // A long detail without separators stays one (shrunk) line.
    const auto single = ChainStrip::layoutDetail ("ABCDEFGHIJKLMNOPQRSTUVWXYZ", width);
    EXPECT_EQ (single.lines.size(), 1);
}

// One long title must not make all five hard to read. The shared height therefore has a floor, and
// a title that does not fit there is abbreviated instead of shrinking the others further.
TEST (ChainStrip, TheFiveTitlesShareOneReadableHeightAndATooLongOneIsAbbreviated)
{
    const auto width = ChainStrip::Geometry { 552.0f, 60.0f }.textWidth();
    struct Case
    {
        std::array<juce::String, 5> titles, shown;
        // Bounds rather than one number, because the height depends on measured glyph widths.
        // Equal bounds, as in the second row, demand the full height.
        float lowest, highest;
    };
    const Case cases[] = {
        // The editor's five: "COMPRESS" does not fit at 10 and reads "COMP".
        { { "INPUT", "EQ", "DE-ESS", "COMPRESS", "OUTPUT" }, { "INPUT", "EQ", "DE-ESS", "COMP", "OUTPUT" }, 10.0f, 12.5f },
        // Short titles keep the full height.
        { { "IN", "EQ", "DS", "CP", "OUT" }, { "IN", "EQ", "DS", "CP", "OUT" }, 12.5f, 12.5f },
    };
    for (const auto& c : cases)
    {
        const auto layout = ChainStrip::layoutTitles (c.titles, width);
        EXPECT_TRUE (layout.titles == c.shown) << c.titles[3];
        EXPECT_GE (layout.fontHeight, c.lowest);
        EXPECT_LE (layout.fontHeight, c.highest);
        // Abbreviated or not, each title has to fit when measured at the height the layout
        // returned.
        for (const auto& title : layout.titles)
            EXPECT_LE (tvn::quill::measureLine (title, tvn::quill::displayFont (layout.fontHeight, tvn::quill::plainStyle, 0.3f)),
                       width)
                << title;
    }
}

// Bypass and monitoring are independent of each other: the last row sets both and expects dimmed
// slots together with the badge.
TEST_F (ChainSlotRulesTest, BypassMonitorAndTheInputDotAreMarkedOnTheSlots)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> parameters;
        bool dimmed;        // slots 0 to 3
        const char* badge;  // on the Output slot
    };
    const Case cases[] = {
        { "as it opens", {}, false, "" },
        { "bypassed", { { "bypass", 1.0f } }, true, "" },
        { "monitoring the input", { { "monitor", 1.0f } }, false, "Monitor  Input" },
        { "monitoring the de-ess band, bypassed", { { "monitor", 2.0f }, { "bypass", 1.0f } }, true,
          "Monitor  De-ess Band" },
    };
    for (const auto& c : cases)
    {
        lirra::LirraProcessor fresh;
        for (const auto& [id, value] : c.parameters)
            tvn::quill::setParameterValue (fresh.parameterState(), id, value);
        const auto s = lirra::ui::buildChainSlots (fresh.effectiveParamsForDisplay(), fresh.parameterState(), {});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (s[static_cast<size_t> (i)].dimmed, c.dimmed) << c.what << " slot " << i;
        EXPECT_FALSE (s[4].dimmed) << c.what << ": the Output slot says Bypassed itself";
        EXPECT_EQ (s[4].badge, juce::String (c.badge)) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (s[static_cast<size_t> (i)].badge.isEmpty()) << c.what;
        // Only the Input slot's dot is a part of its stage.
        EXPECT_EQ (s[0].dotSubject, "HPF");
        // An empty subject means that the dot stands for the whole slot.
        for (int i = 1; i < 5; ++i)
            EXPECT_TRUE (s[static_cast<size_t> (i)].dotSubject.isEmpty());
    }
}

// Slots 1 and 2 get the same EQ slot except for dimmed, so what differs between them comes from
// that flag.
TEST (ChainStrip, DrawsDimmedSlotsUnlitTheBadgeInTheAccentAndTheInputDotWithItsLine)
{
    StripFixture f;
    // A height of 60 gives three detail lines. At 50 there are two, and the line with index 2 read
    // below would be missing.
    f.strip.setSize (552, 60);
    auto input = slotWith ("INPUT", "0.0 dB  /  HPF 80 Hz", true, 0.5f);
    input.dotSubject = "HPF";
    auto eq = slotWith ("EQ", "Flat", true, -1.0f);
    auto dimmedEq = eq;
    dimmedEq.dimmed = true;
    auto output = slotWith ("OUTPUT", "0.0 dB", true, 0.5f);
    output.badge = "Monitor  Input";
    f.strip.setSlot (0, input);
    f.strip.setSlot (1, eq);
    f.strip.setSlot (2, dimmedEq);
    f.strip.setSlot (4, output);
    // A new strip highlights slot 1. That would tint the running slot but not the dimmed one and
    // spoil the comparison.
    f.strip.setHighlightedSlot (-1);
    const auto geo = f.strip.geometry();
    for (float scale : scales)
    {
        const auto image = renderComponent (f.strip, scale, base);
        const auto at = [&] (juce::Point<float> p) { return colourAt (image, p.x, p.y, scale); };
        // The running slot's dot is lit, the dimmed one's is only a ring.
        EXPECT_LE (colourDistance (at (geo.dot (1).getCentre()), palette::accentLight), 3) << scale;
        // A lower bound is enough: the centre has to be far from lit, whatever fill shows inside
        // the ring.
        EXPECT_GT (colourDistance (at (geo.dot (2).getCentre()), palette::accentLight), 100) << scale;
        // The dimmed slot's title is quieter than the running one's.
        const auto title = [&] (int i) { return strongestInk (image, geo.titleBox (i), scale, base); };
        // The 0.05 is a margin, so that a difference from rounding alone does not pass.
        EXPECT_LT (title (2).getPerceivedBrightness(), title (1).getPerceivedBrightness() - 0.05f) << scale;
        // The Input slot's high-pass line is drawn in the colour of its lit dot.
        const auto hpfLine = strongestInk (image, geo.detailLineBox (0, 1), scale, base);
        EXPECT_LE (colourDistance (hpfLine, palette::accentLight), 40) << scale;
        // The badge lies on an accent chip on the last two lines of the Output slot.
        const auto chip = at ({ geo.textX (4) - 1.5f, geo.detailLineBox (4, 2).getCentreY() });
        // Read 1.5 pixels left of the text, where no letter covers the chip. Only a tint is asked
        // for: red has to exceed blue by more than 10.
        EXPECT_GT (chip.getRed() - chip.getBlue(), 10) << scale << " " << chip.toDisplayString (true);
        EXPECT_LE (colourDistance (strongestInk (image, geo.detailLineBox (4, 2), scale, base), palette::accentLight), 40)
            << scale;
    }
}
