/*
 * Checks what the Learn panel says, where it puts things and what its controls do to the
 * processor, with the bar compared beside it. A shared list of states drives the text and layout
 * tests: each entry brings a fresh processor into one situation, and tables in the same order hold
 * the expectations. The interaction tests click controls and then look at both sides, the
 * processor's stored settings or correction and the panel's content. The panel edits a working
 * copy of the result, so ticks stay local until Apply. Changes made directly on the processor
 * become visible only after a refresh.
 */
#include "plugin/ApplyRecommendation.h"
#include "learn/ReportText.h"
#include "support/GuiTesting.h"
#include "ui/LearnTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

using namespace lirra::test;
using lirra::LirraProcessor;
using lirra::learn::LearnStatus;
using lirra::ui::LearnBar;
using lirra::ui::LearnPanel;
using View = lirra::ui::LearnPanel::View;
using IntRect = juce::Rectangle<int>;

namespace
{
// In the component's own coordinates, as the clicks on the buttons below use them.
juce::Point<float> centreOf (const juce::Component& c)
{
    return c.getLocalBounds().toFloat().getCentre();
}

// A child's name: a button's text, "picker" for the length and "target" for the loudness target.
juce::String childName (LearnPanel& panel, juce::Component* child)
{
    if (child == &panel.lengthPicker())
        return "picker";
    if (child == &panel.loudnessTarget())
        return "target";
    if (child == &panel.resultSwitch())
        return "switch";
    if (child == &panel.spectrumView())
        return "picture";
    // Whatever is not matched above must be an ActionButton. A child of another type needs its own
    // branch before this line, because the cast would give null and the call on it would fail.
    return dynamic_cast<lirra::ui::ActionButton*> (child)->text();
}

// The texts of the panel's visible children in child order.
juce::StringArray visibleChildren (LearnPanel& panel)
{
    // The order is part of the result, so the expected lists also pin the order in which the panel
    // holds its children.
    juce::StringArray names;
    for (auto* child : panel.getChildren())
        if (child->isVisible())
            names.add (childName (panel, child));
    return names;
}

juce::StringArray paragraphTexts (const LearnPanel& panel)
{
    juce::StringArray texts;
    for (const auto& p : panel.content().paragraphs)
        texts.add (p.text());
    return texts;
}

// Patterns with one placeholder leave b unused. With a = 3.04, "%.1f / 20 s" gives "3.0 / 20 s",
// the same rounding that the bar and panel are expected to show.
juce::String format (const char* pattern, double a, double b = 0.0)
{
    return juce::String::formatted (pattern, a, b);
}

// Entering a state on a fresh processor, as a user would get there.
struct State
{
    const char* name;
    // Takes the fixture, not a processor, because entering a state also needs its audio player and
    // its waiting helpers.
    std::function<void (LearnUi&)> enter;
    bool liveCapture = false;  // texts depend on audio having arrived within the last second
};

const std::vector<State>& states()
{
    static const std::vector<State> list = {
        { "ready", [] (LearnUi&) {} },
        { "busy", [] (LearnUi& t) {
              t.proc().startLearn();
              // Playback starts only once the capture is running, so that the 3 s played are heard
              // by it. settle then lets the figures come to rest before a test reads them.
              t.waitForCapture();
              t.audio().playFor (3.0);
              t.settle();
          }, true },
        { "waiting", [] (LearnUi& t) {
              // Starts a capture and plays nothing, so the engine stays at zero seconds and the
              // texts need no live audio.
              t.proc().startLearn();
              t.waitForCapture();
          } },
        { "until stop", [] (LearnUi& t) {
              // The length is stored before the start, since the capture is to run without a fixed
              // end.
              t.proc().setLearnSeconds (0.0);
              t.proc().startLearn();
              t.waitForCapture();
              t.audio().playFor (2.0);
              t.settle();
          }, true },
        { "proposals", [] (LearnUi& t) { t.analyse (5.0); } },
        { "failed", [] (LearnUi& t) { t.analyse (1.5); } },
        { "applied", [] (LearnUi& t) {
              t.analyse (5.0);
              // The result is applied as analysed, with nothing unticked, so the report lists
              // every proposal.
              lirra::applyRecommendation (t.proc(), *t.proc().learnResult());
          } },
    };
    return list;
}

// The long texts are compared as whole strings, so a change of wording in the panel has to be
// repeated here, including spaces at the joins of the literals and the blank lines between
// paragraphs.
const char* const readyLeft =
    "LIRRA listens to a representative passage of the vocal and proposes conservative EQ, de-essing and compression "
    "from what it measures. Nothing changes during the analysis, and nothing is applied until you choose APPLY.\n\n"
    "Start playback in the DAW, press LEARN, and let a typical section play. Choose how long to listen:";
const char* const readyRight =
    "Level, peaks, crest factor and the spread of phrase levels (400 ms windows). The pitch range. The noise floor in "
    "the pauses. The long-term spectrum of the voice against a broad reference balance of close-miked vocals. Narrow "
    "peaks that stay at one frequency whatever the pitch, always (a fixed resonance) or only in some passages (one that "
    "rings now and then). Sibilant events: unvoiced, noise-like bursts with most of their energy above 4 kHz, which "
    "bright sung vowels are not.\n\nWhat it proposes is deliberately small: EQ cuts of at most 3 dB and boosts of at "
    "most 1.5 dB, a high-pass only when there is rumble, de-essing only when sibilants were found, about 1.5-4 dB of "
    "compression on louder phrases. Each proposal shows the measurement behind it. They are estimates from signal "
    "statistics, not a diagnosis; tick or untick them with ADJUST, and INTENSITY scales whatever you apply.";
const char* const listening =
    "Listening. The sound is not changed while LIRRA analyses. Press STOP to finish early (at least 3 s of voice are "
    "needed).";
const char* const waiting = "Waiting for audio. Start playback in the DAW; the analysis counts only audio that arrives.";
// Follows the result's own note in the same paragraph, which is why it begins with the blank line.
const char* const failedTail = "\n\nPlay a longer or louder vocal passage and learn again.";
const char* const intensityNote =
    "INTENSITY scales every correction; at 0 % you hear your manual settings only. Knobs stay manual: the smart part is "
    "shown under them.";
} // namespace

// One row per state: what the bar and the panel say.
TEST_F (LearnUi, TextsOfEveryState)
{
    struct Expected
    {
        LearnStatus status;
        View view;
        juce::String barWord, barLine, barButton;
        float progress;
        juce::String heading, rightHeading, figure, figureLine;
        juce::StringArray paragraphs, children;
    };
    using Facts = const lirra::learn::LearnEngine&;
    // The rows are functions because several figures exist only after the capture has run: the
    // seconds, the voice time and the level are read from the engine and formatted the way the
    // views should do it.
    const std::function<Expected (Facts, LirraProcessor&)> rows[] = {
        [] (Facts, LirraProcessor&) {
            // The paragraphs are listed left column first. The progress of -1 says that no capture
            // is running, so the bar has nothing to draw.
            return Expected { LearnStatus::Ready, View::Ready, "Ready", "Play the vocal, then learn", "Learn", -1.0f,
                              "Learn  /  Ready", "What LEARN measures", "", "", { readyLeft, readyRight },
                              { "picker", "target", "Learn", "Load reference...", "Clear" } };
        },
        [] (Facts e, LirraProcessor&) {
            return Expected { LearnStatus::Busy, View::Busy, "Analysing",
                              format ("%.1f / 20 s  voice %.1f s", e.capturedSeconds(), e.voiceSeconds()), "Stop",
                              static_cast<float> (e.capturedSeconds() / 20.0), "Learn  /  Analysing", "",
                              format ("%.1f / 20 s", e.capturedSeconds()),
                              format ("Voice detected %.1f s  /  level %.1f dBFS", e.voiceSeconds(), e.levelDb()),
                              { listening }, { "Stop", "Cancel" } };
        },
        [] (Facts, LirraProcessor&) {
            // Fixed values are possible here because nothing was played: 0 s captured, 0 s of
            // voice, and a level of -120 dBFS for silence. The progress is 0 and not -1, as the
            // capture has a fixed length.
            return Expected { LearnStatus::Busy, View::Busy, "Analysing", "Waiting for audio", "Stop", 0.0f,
                              "Learn  /  Analysing", "", "0.0 / 20 s", "Voice detected 0.0 s  /  level -120.0 dBFS",
                              { waiting }, { "Stop", "Cancel" } };
        },
        [] (Facts e, LirraProcessor&) {
            // Without a fixed length the "/ 20 s" part disappears from the bar's line and the
            // panel's figure, and the progress is -1 although a capture is running.
            return Expected { LearnStatus::Busy, View::Busy, "Analysing",
                              format ("%.1f s  voice %.1f s", e.capturedSeconds(), e.voiceSeconds()), "Stop", -1.0f,
                              "Learn  /  Analysing", "", format ("%.1f s", e.capturedSeconds()),
                              format ("Voice detected %.1f s  /  level %.1f dBFS", e.voiceSeconds(), e.levelDb()),
                              { listening }, { "Stop", "Cancel" } };
        },
        [] (Facts, LirraProcessor& p) {
            const auto r = p.learnResult();
            juce::StringArray left;
            left.add (lirra::learn::summaryText (*r));
            // The note becomes a second paragraph only when there is one; an empty string in the
            // list would not match the panel's content.
            if (r->note.isNotEmpty())
                left.add (r->note);
            // The spectrum view is left out of the children: it stays hidden until the switch
            // selects it.
            return Expected { LearnStatus::ResultReady, View::Proposals, "Recommendations available",
                              LearnBar::proposalsLine (static_cast<int> (r->proposals.size())), "Learn",
                              -1.0f, "Learn  /  Recommendations available", "Proposals (measured, conservative)", "", "",
                              left, { "target", "Apply", "Adjust", "Discard", "switch" } };
        },
        [] (Facts, LirraProcessor& p) {
            return Expected { LearnStatus::ResultReady, View::Failed, "Analysis failed", "Not enough audio",
                              "Learn", -1.0f, "Learn  /  Analysis failed", "", "", "",
                              { p.learnResult()->note + failedTail },
                              { "picker", "Learn again", "Discard", "Load reference...", "Clear" } };
        },
        [] (Facts, LirraProcessor& p) {
            const auto& report = p.currentReport();
            return Expected { LearnStatus::Applied, View::Applied, "Applied",
                              juce::String (report.titles.size()) + " corrections x intensity", "Learn", -1.0f,
                              "Learn  /  Applied", "Applied corrections", "", "", { report.summary, intensityNote },
                              { "picker", "Learn again", "Remove correction" } };
        },
    };
    // Guards the pairing by index: a state without a row would otherwise be read past the end of
    // the table.
    ASSERT_EQ (std::size (rows), states().size());

    for (size_t i = 0; i < states().size(); ++i)
    {
        const auto& state = states()[i];
        SCOPED_TRACE (state.name);
        // A new processor for each state keeps stored lengths, results and corrections of the
        // earlier ones out of it.
        restart();
        state.enter (*this);

        // Both read the processor once at construction.
        LearnBar bar (sources());
        LearnPanel panel (sources());
        bar.setSize (404, 58);
        panel.setSize (968, 410);
        // After more than a second without audio the views say "Waiting for audio". This stops the
        // test with a clear reason if the machine was slow, instead of a confusing mismatch of
        // texts.
        if (state.liveCapture)
            ASSERT_LT (proc().learn().secondsSinceAudio(), 1.0) << "the machine stalled for a second";

        // Evaluated after both views were built, so it relies on the engine's figures standing
        // still since settle.
        const auto expected = rows[i] (proc().learn(), proc());
        EXPECT_EQ (bar.status(), expected.status);
        EXPECT_EQ (bar.statusWord(), expected.barWord);
        EXPECT_EQ (bar.line(), expected.barLine);
        EXPECT_EQ (bar.learnButton().text(), expected.barButton);
        // The bar's button is lit while it offers to learn and unlit while it reads "Stop".
        EXPECT_EQ (bar.learnButton().isLit(), expected.barButton == "Learn");
        EXPECT_NEAR (bar.progress(), expected.progress, 1.0e-5);

        EXPECT_EQ (panel.status(), expected.status);
        EXPECT_EQ (panel.view(), expected.view);
        const auto& c = panel.content();
        EXPECT_EQ (c.heading, expected.heading);
        EXPECT_EQ (c.rightHeading, expected.rightHeading);
        EXPECT_EQ (c.figure, expected.figure);
        EXPECT_EQ (c.figureLine, expected.figureLine);
        EXPECT_EQ (paragraphTexts (panel), expected.paragraphs);
        EXPECT_EQ (visibleChildren (panel), expected.children);
        // The reference line belongs to the views that also show the "Load reference..." and
        // "Clear" buttons; elsewhere its text must be empty.
        const bool referenceShown = expected.view == View::Ready || expected.view == View::Failed;
        EXPECT_EQ (c.reference.text(), referenceShown ? "Reference: built-in balance" : "");
        // Checked in all states, including those where these buttons are hidden: being lit does
        // not depend on the state.
        EXPECT_TRUE (panel.learnButton().isLit());
        EXPECT_TRUE (panel.applyButton().isLit());

        // The lists: the proposals while a result is on offer, the report once applied.
        if (expected.view == View::Proposals)
        {
            const auto r = proc().learnResult();
            // An assertion, not an expectation, because the loop below indexes both lists with the
            // same k.
            ASSERT_EQ (c.items.size(), r->proposals.size());
            for (size_t k = 0; k < c.items.size(); ++k)
            {
                EXPECT_EQ (c.items[k].title, r->proposals[k].title);
                EXPECT_EQ (c.items[k].detail, r->proposals[k].detail);
                EXPECT_EQ (c.items[k].reason, r->proposals[k].reason);
                // A fresh result starts with everything ticked; leaving something out takes a
                // click in Adjust.
                EXPECT_TRUE (c.items[k].included);
            }
        }
        else if (expected.view == View::Applied)
        {
            const auto& report = proc().currentReport();
            ASSERT_EQ (static_cast<int> (c.items.size()), report.titles.size());
            // Compares the whole item at once. Its last field is true because an applied
            // correction has nothing left to leave out.
            for (int k = 0; k < report.titles.size(); ++k)
                EXPECT_EQ (c.items[(size_t) k], (lirra::ui::ProposalItem { report.titles[k], report.details[k], report.reasons[k], true }));
            EXPECT_FALSE (c.checkBoxes);
        }
        else
            EXPECT_TRUE (c.items.empty());
    }
}

// Where the children of each state sit (the editor gives the panel 968 x 410),
// and that no text, list or child runs into another.
TEST_F (LearnUi, PanelLayoutOfEveryStateHasNoOverlaps)
{
    // One row per state, in the order of the list. Within a row the entries are found by name, so
    // their order is free. The same control may move between states: the picker is at y 208 when
    // ready and at y 364 next to "Learn again".
    const std::vector<std::pair<const char*, IntRect>> bounds[] = {
        { { "picker", { 22, 208, 300, 26 } }, { "target", { 22, 244, 300, 46 } }, { "Learn", { 22, 362, 110, 30 } },
          { "Load reference...", { 22, 332, 150, 24 } }, { "Clear", { 182, 332, 80, 24 } } },
        { { "Stop", { 22, 362, 110, 30 } }, { "Cancel", { 144, 362, 110, 30 } } },
        { { "Stop", { 22, 362, 110, 30 } }, { "Cancel", { 144, 362, 110, 30 } } },
        { { "Stop", { 22, 362, 110, 30 } }, { "Cancel", { 144, 362, 110, 30 } } },
        { { "target", { 22, 346, 300, 46 } }, { "Apply", { 378, 362, 120, 30 } }, { "Adjust", { 508, 362, 120, 30 } },
          { "Discard", { 638, 362, 120, 30 } }, { "switch", { 22, 40, 180, 22 } } },
        { { "picker", { 144, 364, 300, 26 } }, { "Learn again", { 22, 362, 110, 30 } }, { "Discard", { 638, 362, 120, 30 } },
          { "Load reference...", { 22, 332, 150, 24 } }, { "Clear", { 182, 332, 80, 24 } } },
        { { "picker", { 144, 364, 300, 26 } }, { "Learn again", { 22, 362, 110, 30 } },
          { "Remove correction", { 776, 362, 170, 30 } } },
    };
    ASSERT_EQ (std::size (bounds), states().size());

    for (size_t i = 0; i < states().size(); ++i)
    {
        const auto& state = states()[i];
        SCOPED_TRACE (state.name);
        restart();
        state.enter (*this);

        // The exact positions are given for 968 alone. At 760 the margins, the text fit and the
        // overlaps are still checked, which shows that the layout holds in a narrower panel.
        for (const auto width : { 968, 760 })
        {
            SCOPED_TRACE (width);
            LearnPanel panel (sources());
            panel.setSize (width, 410);

            std::vector<juce::Rectangle<float>> taken;
            for (auto* child : panel.getChildren())
            {
                if (! child->isVisible())
                    continue;
                const auto name = childName (panel, child);
                if (width == 968)
                {
                    // A visible child that has no entry stops the test here, before the iterator
                    // is used.
                    const auto it = std::find_if (bounds[i].begin(), bounds[i].end(), [&] (auto& b) { return name == b.first; });
                    ASSERT_NE (it, bounds[i].end()) << name;
                    EXPECT_EQ (child->getBounds(), it->second) << name;
                }
                // Keeps children at least 16 units from the panel's edges. At a height of 410 the
                // limit below is 394, and the target next to the proposals ends at 346 + 46 = 392.
                EXPECT_TRUE (panel.getLocalBounds().reduced (16).contains (child->getBounds())) << name;
                taken.push_back (child->getBounds().toFloat());
            }

            const auto& c = panel.content();
            for (const auto& p : c.paragraphs)
            {
                EXPECT_LE (p.textHeight(), p.area().getHeight()) << p.text();
                // Fitting is not enough: a paragraph can fit by shrinking its font, so the fitted
                // height must also equal the one asked for.
                EXPECT_EQ (p.fittedFontHeight(), p.fontHeight()) << "shrunk: " << p.text();
                // Uses the height of the words, not of the whole area. An area may therefore reach
                // over a child as long as its text ends above it.
                taken.push_back (p.area().withHeight (p.textHeight()));
            }
            // An empty reference takes no space, so it is left out of the overlap check.
            if (c.reference.text().isNotEmpty())
            {
                EXPECT_LE (c.reference.textHeight(), c.reference.area().getHeight());
                taken.push_back (c.reference.area().withHeight (c.reference.textHeight()));
            }
            for (const auto& box : panel.itemBoxes())
                taken.push_back (box);
            // The figure and its line take up space only in a capture; in other states their
            // places may be used by something else.
            if (c.figure.isNotEmpty())
            {
                taken.push_back (panel.geometry().figure());
                taken.push_back (panel.geometry().figureLine());
            }

            // Each pair is compared once. Rectangles that merely touch do not intersect, so items
            // stacked edge to edge pass.
            for (size_t a = 0; a < taken.size(); ++a)
                for (size_t b = a + 1; b < taken.size(); ++b)
                    EXPECT_FALSE (taken[a].intersects (taken[b])) << taken[a].toString() << " and " << taken[b].toString();
        }
    }
}

TEST_F (LearnUi, PickerShowsTheStoredLengthAndStoresTheChoice)
{
    LearnPanel panel (sources());
    panel.setSize (968, 410);
    EXPECT_EQ (panel.pickerIndex(), 1) << "20 s when nothing is stored";
    EXPECT_EQ (panel.lengthPicker().items(), (juce::StringArray { "10 S", "20 S", "30 S", "UNTIL STOP" }));

    // A stored length selects the nearest of 10, 20 and 30: 14.9 goes to 10 and 15.0 to 20, 24.9
    // to 20 and 25.0 to 30. Longer ones such as 120 stay at 30, and zero or less means "Until
    // stop".
    const std::pair<double, int> stored[] = { { 0.0, 3 },  { -5.0, 3 }, { 3.0, 0 },  { 10.0, 0 }, { 14.9, 0 }, { 15.0, 1 },
                                              { 20.0, 1 }, { 24.9, 1 }, { 25.0, 2 }, { 30.0, 2 }, { 120.0, 2 } };
    for (const auto& [seconds, index] : stored)
    {
        proc().setLearnSeconds (seconds);
        panel.refresh();
        EXPECT_EQ (panel.pickerIndex(), index) << seconds;
        EXPECT_EQ (panel.lengthPicker().selectedItem(), index) << seconds;
    }

    const double choices[] = { 10.0, 20.0, 30.0, 0.0 };
    const auto& picker = panel.lengthPicker();
    // The last stored length left index 2 selected. In this order each click lands on a segment
    // that is not already selected, so it has to cause a change.
    for (const int index : { 3, 0, 2, 1 })
    {
        const auto segment = picker.geometry();
        // Aims at the middle of the segment; 13 is half the picker's height of 26.
        clickAt (panel.lengthPicker(), { segment.segmentX (index) + segment.segmentWidth() / 2.0f, 13.0f });
        EXPECT_EQ (proc().learnSeconds(), choices[index]);
        EXPECT_EQ (panel.pickerIndex(), index);
        EXPECT_EQ (picker.selectedItem(), index);
    }

    // The stored choice is what the next capture listens for.
    clickAt (panel.lengthPicker(), { picker.geometry().segmentX (3) + 10.0f, 13.0f });
    // The loop ended with 20 s stored, so a length of 0 in the engine can only come from the click
    // on the fourth segment.
    clickAt (panel.learnButton(), centreOf (panel.learnButton()));
    waitForCapture();
    EXPECT_EQ (proc().learn().learnSeconds(), 0.0);
}

// The loudness target: its segments and its number field store the target the next
// result is priced for, and a stored target shows; a result on offer follows it.
TEST_F (LearnUi, TargetPickerStoresTheLoudnessTargetAndTheProposalsFollowIt)
{
    LearnPanel panel (sources());
    panel.setSize (968, 410);
    auto& target = panel.loudnessTarget();
    auto& segments = target.picker();
    EXPECT_EQ (segments.items(), (juce::StringArray { "OFF", "-14", "-16", "-19", "-23" }));
    EXPECT_EQ (segments.selectedItem(), 0) << "off when nothing is stored";

    // Listed in the order of the clicks, not of the segments: (index + 4) % 5 takes segment 1 to
    // entry 0 and segment 0, OFF, to entry 4.
    const std::optional<double> bySegment[] = { -14.0, -16.0, -19.0, -23.0, std::nullopt };
    for (const int index : { 1, 2, 3, 4, 0 })
    {
        const auto geo = segments.geometry();
        clickAt (segments, { geo.segmentX (index) + geo.segmentWidth() / 2.0f, 13.0f });
        EXPECT_EQ (proc().learnLoudnessTarget(), bySegment[(index + 4) % 5]) << index;
        EXPECT_EQ (segments.selectedItem(), index);
        // Choosing a segment leaves the number field empty, so the target is never shown in two
        // places.
        EXPECT_TRUE (target.field().getText().isEmpty());
    }

    struct Typed
    {
        const char* text;
        std::optional<double> stored;
        int segment;
        const char* shown;
    };
    // The rows build on one another. A number without a segment of its own selects none (-1) and
    // stays in the field; -16 matches segment 2 and empties it. The last three inputs are refused:
    // -20 from the row before stays stored and its text comes back.
    const Typed typed[] = {
        { "-18.5", -18.5, -1, "-18.5" }, { "-16", -16.0, 2, "" },    { "-20", -20.0, -1, "-20" },
        { "4", -20.0, -1, "-20" },       { "-12-3", -20.0, -1, "-20" }, { "", -20.0, -1, "-20" },
    };
    for (const auto& t : typed)
    {
        SCOPED_TRACE (t.text);
        target.field().setText (t.text, false);
        // Setting the text sends no change message here, so the value is taken over by this call,
        // as when Return is pressed.
        target.field().onReturnKey();
        EXPECT_EQ (proc().learnLoudnessTarget(), t.stored);
        EXPECT_EQ (segments.selectedItem(), t.segment);
        EXPECT_EQ (target.field().getText(), t.shown);
    }

    // Stored elsewhere (a restored session): shown on the next refresh.
    proc().setLearnLoudnessTarget (-23.0);
    panel.refresh();
    EXPECT_EQ (segments.selectedItem(), 4);

    // With a result on offer the list carries the Output gain proposal for the
    // target; another target prices the same analysis and keeps what was unticked.
    analyse (5.0);
    panel.refresh();
    ASSERT_EQ (panel.view(), View::Proposals);
    ASSERT_TRUE (panel.loudnessTarget().isVisible());
    // Looks the list up again on each call, because a new target or tick changes the proposals.
    // The Output gain entry is expected at the end.
    const auto titleOfLast = [&panel] { return panel.workingCopy()->proposals.back().title; };
    EXPECT_TRUE (titleOfLast().startsWith ("Output gain ") && titleOfLast().endsWith (" to -23 LUFS")) << titleOfLast();

    // Clicks on items count only in Adjust, so it is entered before the first proposal is
    // unticked.
    clickAt (panel.adjustButton(), centreOf (panel.adjustButton()));
    clickAt (panel, panel.itemBoxes().front().getCentre());
    ASSERT_FALSE (panel.workingCopy()->proposals.front().included);

    const auto geo = segments.geometry();
    clickAt (segments, { geo.segmentX (2) + geo.segmentWidth() / 2.0f, 13.0f });
    EXPECT_TRUE (titleOfLast().endsWith (" to -16 LUFS")) << titleOfLast();
    // The new target changes the price of the same analysis. The tick left out before and the
    // Adjust mode must survive that, or the user's selection would be lost with each change of
    // target.
    EXPECT_FALSE (panel.workingCopy()->proposals.front().included);
    EXPECT_TRUE (panel.isAdjusting());
    EXPECT_EQ (panel.content().items.back().title, titleOfLast());

    // Leaving the compressor out measures the rest again.
    const auto& proposals = panel.workingCopy()->proposals;
    // Found by kind because its place depends on what the analysis proposed. Items and proposals
    // share one order, so the distance from the beginning is also the index of its box.
    const auto compressor = std::find_if (proposals.begin(), proposals.end(), [] (const lirra::learn::Proposal& p)
                                          { return p.kind == lirra::learn::ProposalKind::Compressor; });
    ASSERT_NE (compressor, proposals.end());
    // Copied before the click, since the click makes the panel compute this value again.
    const auto before = panel.workingCopy()->loudnessAfterLufs;
    clickAt (panel, panel.itemBoxes()[static_cast<size_t> (compressor - proposals.begin())].getCentre());
    EXPECT_NE (panel.workingCopy()->loudnessAfterLufs, before);
    EXPECT_EQ (panel.content().items.back().title, titleOfLast());

    // The first segment is OFF. Without a target the Output gain proposal has to leave the list,
    // so another kind is last.
    clickAt (segments, { geo.segmentX (0) + 5.0f, 13.0f });
    EXPECT_NE (panel.workingCopy()->proposals.back().kind, lirra::learn::ProposalKind::OutputGain);
}

// A click on a proposal does nothing outside Adjust; in Adjust it ticks or
// unticks it. Apply needs one ticked and installs only the ticked ones.
TEST_F (LearnUi, AdjustLeavesProposalsOutAndApplyInstallsOnlyTheIncluded)
{
    // The analysis is finished before the panel is built, so the panel reads the result at
    // construction and needs no refresh.
    analyse (5.0);
    LearnPanel panel (sources());
    panel.setSize (968, 410);
    ASSERT_EQ (panel.view(), View::Proposals);
    const auto* working = panel.workingCopy();
    ASSERT_NE (working, nullptr);
    const auto count = working->proposals.size();
    // The steps below leave out the first proposal and still need an EQ or compressor proposal
    // among the rest.
    ASSERT_GE (count, 3u) << "the passage should give EQ and compressor proposals";
    ASSERT_EQ (panel.itemBoxes().size(), count);
    // The boxes are fetched for each click, so the position is that of the present layout.
    const auto clickItem = [&] (size_t k) { panel.mouseDown (mouseEventAt (panel, panel.itemBoxes()[k].getCentre())); };
    // Returns a copy of the flags in list order, so whole selections can be compared in one line.
    const auto included = [&] {
        std::vector<bool> flags;
        for (const auto& p : panel.workingCopy()->proposals)
            flags.push_back (p.included);
        return flags;
    };

    const auto repaints = panel.repaintCount();
    for (size_t k = 0; k < count; ++k)
        clickItem (k);
    EXPECT_EQ (included(), std::vector<bool> (count, true)) << "outside Adjust a click does nothing";
    // Ignored clicks must not cost a repaint either.
    EXPECT_EQ (panel.repaintCount(), repaints);

    clickAt (panel.adjustButton(), centreOf (panel.adjustButton()));
    EXPECT_TRUE (panel.isAdjusting());
    EXPECT_EQ (panel.adjustButton().text(), "Done");
    EXPECT_EQ (panel.content().rightHeading, "Adjust  /  click a proposal to include or leave it out");
    EXPECT_TRUE (panel.content().checkBoxes);

    clickItem (0);
    EXPECT_FALSE (included()[0]);
    EXPECT_FALSE (panel.content().items[0].included);
    EXPECT_TRUE (panel.applyButton().isEnabled());
    // A second click on the same item takes it back, so the checks that follow start from a full
    // selection again.
    clickItem (0);
    EXPECT_TRUE (included()[0]);

    // A click between the items, or on the left column, ticks nothing.
    panel.mouseDown (mouseEventAt (panel, { 200.0f, 100.0f }));
    // x 388 lies within the list's column, so it is only the 2 units below the last item that keep
    // this click from ticking it.
    panel.mouseDown (mouseEventAt (panel, { 378.0f + 10.0f, panel.itemBoxes().back().getBottom() + 2.0f }));
    EXPECT_EQ (included(), std::vector<bool> (count, true));

    for (size_t k = 0; k < count; ++k)
        clickItem (k);
    EXPECT_EQ (included(), std::vector<bool> (count, false));
    // Apply is disabled but stays in place when nothing is ticked, and comes back as soon as
    // something is.
    EXPECT_FALSE (panel.applyButton().isEnabled()) << "nothing to apply";
    EXPECT_TRUE (panel.applyButton().isVisible());

    // Tick all but the first (the strongest EQ proposal) back in.
    for (size_t k = 1; k < count; ++k)
        clickItem (k);
    EXPECT_TRUE (panel.applyButton().isEnabled());
    // The engine's own result is untouched: the panel works on its copy.
    for (const auto& p : proc().learnResult()->proposals)
        EXPECT_TRUE (p.included);

    // A copy by value: Apply discards the panel's working copy, and the checks below still need
    // its proposals and figures.
    const auto recommendation = *panel.workingCopy();
    // Created before the click so that it witnesses the parameter changes that Apply makes.
    GestureCounter gestures (proc());
    clickAt (panel.applyButton(), centreOf (panel.applyButton()));

    // Only the ticked proposals are in the correction and its report.
    juce::StringArray titles;
    for (size_t k = 1; k < count; ++k)
        titles.add (recommendation.proposals[k].title);
    EXPECT_EQ (proc().currentReport().titles, titles);
    const auto& correction = proc().currentCorrection();
    EXPECT_TRUE (correction.active);
    int eqProposals = 0;
    // Only EQ bands count towards bandCount; proposals of other kinds are kept elsewhere in the
    // correction.
    for (size_t k = 1; k < count; ++k)
        eqProposals += recommendation.proposals[k].kind == lirra::learn::ProposalKind::EqBand ? 1 : 0;
    EXPECT_EQ (correction.bandCount, eqProposals);
    // The index of a proposal points into eqBands only if it is an EQ proposal, so the kind is
    // asserted before the lookup.
    ASSERT_EQ (recommendation.proposals[0].kind, lirra::learn::ProposalKind::EqBand);
    const auto left = recommendation.eqBands[(size_t) recommendation.proposals[0].index];
    // Compares by frequency, as the installed bands may be numbered differently once one has been
    // left out.
    for (int b = 0; b < correction.bandCount; ++b)
        EXPECT_NE (correction.bands[(size_t) b].hz, left.hz) << "the unticked band was installed";
    EXPECT_TRUE (correction.cpUsed);

    // Apply moved the knobs, each in a gesture.
    auto& params = proc().parameterState();
    EXPECT_EQ (params.getRawParameterValue ("cpOn")->load(), 1.0f);
    EXPECT_EQ (params.getRawParameterValue ("cpAuto")->load(), 1.0f);
    EXPECT_NEAR (params.getRawParameterValue ("cpAttack")->load(), recommendation.cpAttack, 0.01);
    EXPECT_NEAR (params.getRawParameterValue ("cpRelease")->load(), recommendation.cpRelease, 0.5);
    // Without at least one change the next two checks would pass on nothing.
    EXPECT_GT (gestures.totalChanges(), 0);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());

    // The panel follows at once: the applied list, Remove correction, no Adjust.
    EXPECT_EQ (panel.view(), View::Applied);
    EXPECT_FALSE (panel.isAdjusting());
    EXPECT_EQ (panel.workingCopy(), nullptr);
    EXPECT_EQ (panel.content().items.size(), count - 1);
    EXPECT_TRUE (panel.removeButton().isVisible());

    // Built after Apply, so it starts out showing the correction. The later removal goes through
    // the panel, which is why this bar needs a refresh to notice it.
    LearnBar bar (sources());
    EXPECT_EQ (bar.line(), juce::String ((int) count - 1) + " corrections x intensity");

    clickAt (panel.removeButton(), centreOf (panel.removeButton()));
    EXPECT_FALSE (proc().currentCorrection().active);
    EXPECT_EQ (proc().learnStatus(), LearnStatus::Ready);
    EXPECT_EQ (panel.view(), View::Ready);
    bar.refresh();
    EXPECT_EQ (bar.line(), "Play the vocal, then learn");
}

TEST_F (LearnUi, FailedAnalysisOffersLearnAgainAndDiscard)
{
    analyse (1.5);
    LearnPanel panel (sources());
    panel.setSize (968, 410);
    ASSERT_EQ (panel.view(), View::Failed);
    // A failed result also has a working copy; it carries the reason but gives no items to list.
    EXPECT_TRUE (panel.workingCopy()->note.contains ("at least 3 s are needed")) << panel.workingCopy()->note;
    EXPECT_TRUE (panel.itemBoxes().empty());

    clickAt (panel.discardButton(), centreOf (panel.discardButton()));
    EXPECT_EQ (panel.view(), View::Ready);
    // Discard reaches the processor and clears its result, so another view would not offer it
    // again.
    EXPECT_EQ (proc().learnResult(), nullptr);

    // With a correction applied, a discarded failure goes back to Applied.
    analyse (5.0);
    // The applied correction outlives the failed analysis that follows. Discarding that failure
    // must uncover it again and not fall back to Ready.
    lirra::applyRecommendation (proc(), *proc().learnResult());
    analyse (1.5);
    panel.refresh();
    ASSERT_EQ (panel.view(), View::Failed);
    clickAt (panel.discardButton(), centreOf (panel.discardButton()));
    EXPECT_EQ (panel.view(), View::Applied);

    // Learn again starts a capture of the stored length.
    analyse (1.5);
    panel.refresh();
    ASSERT_EQ (panel.learnButton().text(), "Learn again");
    clickAt (panel.learnButton(), centreOf (panel.learnButton()));
    // The click only requests the capture, so the test waits for Busy before the panel reads the
    // state.
    ASSERT_TRUE (waitForStatus (LearnStatus::Busy));
    panel.refresh();
    EXPECT_EQ (panel.view(), View::Busy);
    EXPECT_EQ (panel.workingCopy(), nullptr) << "the earlier result is gone with the new capture";
    clickAt (panel.cancelButton(), centreOf (panel.cancelButton()));
    // Cancelling goes back to Applied, not Ready, because the correction from before is still
    // installed.
    ASSERT_TRUE (waitForStatus (LearnStatus::Applied));
}

TEST_F (LearnUi, PanelRepaintsOnlyWhenWhatItShowsChanges)
{
    LearnPanel panel (sources());
    panel.setSize (968, 410);
    // Raised by one inside the expectations below, so each step allows exactly one more repaint
    // and the refresh after it allows none.
    auto count = panel.repaintCount();
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), count);

    proc().startLearn();
    waitForCapture();
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), ++count) << "Ready to Analysing";
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), count);

    // One second moves the figures enough to repaint, yet is too little for an analysis, so the
    // stop below yields the failed result that the last check needs.
    audio().playFor (1.0);
    settle();
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), ++count) << "the captured seconds moved";
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), count);

    proc().stopLearn();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    panel.refresh();
    EXPECT_EQ (panel.repaintCount(), ++count);
    // Adjust is not among the visible children of a failed result; pressing it regardless must
    // change nothing on the panel.
    clickAt (panel.adjustButton(), centreOf (panel.adjustButton()));
    EXPECT_EQ (panel.repaintCount(), count) << "a failed result has no Adjust";
}
