// Every text the editor draws, on every panel and in every state, at display
// scales 1 and 2: its font height and its contrast against the pixels behind it.

#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"
#include "ui/TextAudit.h"
#include "quillkit/Backdrop.h"

#include <gtest/gtest.h>

#include <functional>

namespace lirra::test
{
namespace
{
constexpr float minimumHeight = 9.0f;    // logical pixels at 100 %
constexpr float namingContrast = 4.5f;   // texts that carry a value or a name
constexpr float inactiveContrast = 3.0f; // the label of a control that cannot be used now

// The views that paint straight into the context, so every glyph is seen.
struct PlainPainting
{
    PlainPainting() { tvn::quill::Backdrop::setCachingEnabled (false); }
    // Runs on every way out of the scope, a failed ASSERT included, so tests that follow in the
    // same process get caching back.
    ~PlainPainting() { tvn::quill::Backdrop::setCachingEnabled (true); }
};

// One situation to measure. The setUp function runs on an editor that is already open, after the
// settings common to all states, and may override them.
struct State
{
    const char* name;
    std::function<void (EditorRig&, LirraEditor&)> setUp;
    // What is measured: the whole editor, or a view that covers most of it.
    std::function<juce::Component& (LirraEditor&)> root = [] (LirraEditor& editor) -> juce::Component& { return editor; };
    // Whether the rig's smart correction is applied first.
    bool corrected = true;
};

// The Learn bar and panel poll on timers of their own, which a headless test does not run.
void refreshLearnViews (LirraEditor& editor)
{
    // Call this last in a set-up, after the ticks, so that the views draw the status the processor
    // has reached by then.
    editor.learnBar().refresh();
    editor.learnPanel().refresh();
}

// Does the same as the default of State::root. It exists because an initialiser list has to name
// root before it can give a value for corrected.
juce::Component& editorItself (LirraEditor& editor)
{
    return editor;
}

// Measuring the browser alone keeps the texts of the views behind it out of the overlap check.
juce::Component& browserOf (LirraEditor& editor)
{
    return editor.presets().browser();
}

// Builds the table without touching any editor; each set-up runs later, when the test reaches its
// state. The loops therefore capture panel and band by value, as the loop variables are gone by
// then.
std::vector<State> states()
{
    std::vector<State> table;
    // Indexed by panel number, so the order must match the editor's and there must be a name for
    // each panel up to panelCount.
    const char* panelNames[] = { "input", "eq", "deess", "compress", "output", "learn" };
    for (int panel = 0; panel < LirraEditor::panelCount; ++panel)
        table.push_back ({ panelNames[panel], [panel] (EditorRig& rig, LirraEditor& editor) {
                              editor.showPanel (panel);
                              rig.play (1.0);
                          } });
    // Indexed by band number in the same way, up to bandCount.
    const char* bandNames[] = { "band-hp", "band-low", "band-b1", "band-b2", "band-b3",
                                "band-high", "band-lp", "band-dyn1", "band-dyn2" };
    for (int band = 0; band < LirraEditor::bandCount; ++band)
        table.push_back ({ bandNames[band], [band] (EditorRig& rig, LirraEditor& editor) {
                              editor.showPanel (ui::eqPanel);
                              editor.showBand (band);
                              rig.play (0.3);
                          } });
    // A program whose handles stack up: LP and B3 together, D2 and B2 near the curve.
    table.push_back ({ "megaphone", [] (EditorRig& rig, LirraEditor& editor) {
                          // A failed ASSERT in a set-up leaves only that function. The failure is
                          // recorded, but the test goes on to measure the editor as it stands.
                          ASSERT_TRUE (rig.processor.presetManager()->loadPreset ("factory:Megaphone").ok());
                          editor.showPanel (ui::eqPanel);
                          rig.play (0.5);
                      } });
    table.push_back ({ "bypass", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.set ("bypass", 1.0f);
                          editor.showPanel (ui::outputPanel);
                          rig.play (0.5);
                      } });
    table.push_back ({ "stages-off", [] (EditorRig& rig, LirraEditor& editor) {
                          for (auto* id : { "inHpfOn", "eqOn", "dsOn", "cpOn" })
                              rig.set (id, 0.0f);
                          editor.showPanel (ui::deEssPanel);
                          rig.play (0.5);
                      } });
    table.push_back ({ "monitor-input", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.set ("monitor", 1.0f);
                          editor.showPanel (ui::inputPanel);
                          rig.play (0.5);
                      } });
    // Two of the ten seconds are played, so the capture is still running when the texts are
    // measured.
    table.push_back ({ "learn-listening", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.processor.setLearnSeconds (10.0);
                          rig.processor.startLearn();
                          // The capture does not count as running the moment startLearn returns.
                          // Playing waits for the flag, so that the passage falls inside the
                          // capture.
                          ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));
                          editor.showPanel (ui::learnPanel);
                          rig.play (2.0);
                          refreshLearnViews (editor);
                      } });
    table.push_back ({ "learn-proposals", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.processor.setLearnSeconds (10.0);
                          rig.processor.startLearn();
                          ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));
                          // Half a second more than the ten asked for, so that the capture is full
                          // and ends without a stop.
                          rig.play (10.5);
                          ASSERT_TRUE (waitFor ([&] {
                              // Ticking inside the condition lets the status move on while the
                              // wait keeps asking for it.
                              rig.tick();
                              return rig.processor.learnStatus() == learn::LearnStatus::ResultReady;
                          }));
                          editor.showPanel (ui::learnPanel);
                          rig.tick (3);
                          refreshLearnViews (editor);
                      } });
    // Takes the same way to a finished result as learn-proposals, then turns the result switch to
    // its other view.
    table.push_back ({ "learn-picture", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.processor.setLearnSeconds (10.0);
                          rig.processor.startLearn();
                          ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));
                          rig.play (10.5);
                          ASSERT_TRUE (waitFor ([&] {
                              rig.tick();
                              return rig.processor.learnStatus() == learn::LearnStatus::ResultReady;
                          }));
                          editor.showPanel (ui::learnPanel);
                          rig.tick (3);
                          // Calls the switch's callback directly, in place of a click on it.
                          editor.learnPanel().resultSwitch().onSelect (1);
                          refreshLearnViews (editor);
                          // Makes sure the switch took effect; otherwise the state would measure
                          // the same view as learn-proposals.
                          ASSERT_TRUE (editor.learnPanel().showsPicture());
                      } });
    // Plays too little for a result and stops by hand. It runs without the smart correction, which
    // the last value of the entry turns off.
    table.push_back ({ "learn-too-short", [] (EditorRig& rig, LirraEditor& editor) {
                          rig.processor.setLearnSeconds (0.0);
                          rig.processor.startLearn();
                          ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));
                          // The wait that follows asks for 1.4 of these 1.5 seconds, which leaves
                          // a tenth of a second of slack.
                          rig.play (1.5);
                          // The worker has taken what was played before the stop.
                          ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturedSeconds() >= 1.4; }));
                          rig.processor.stopLearn();
                          ASSERT_TRUE (waitFor ([&] {
                              rig.tick();
                              return rig.processor.learnStatus() == learn::LearnStatus::ResultReady;
                          }));
                          editor.showPanel (ui::learnPanel);
                          rig.tick (3);
                          refreshLearnViews (editor);
                          // A capture that was too short also ends as ResultReady, so the status
                          // alone does not show the failure; the bar has to be asked.
                          ASSERT_TRUE (editor.learnBar().showsFailure());
                      },
                       editorItself, false });
    table.push_back ({ "filtered", [] (EditorRig& rig, LirraEditor& editor) {
                          // The search text is written straight into the view, so the bar must be
                          // refreshed by hand to take it up.
                          editor.presets().view().search = "rap";
                          editor.presets().bar().refresh();
                          rig.tick (2);
                      } });
    table.push_back ({ "browser", [] (EditorRig& rig, LirraEditor& editor) {
                          editor.presets().browser().openBrowser();
                          rig.tick (2);
                      },
                       browserOf });
    table.push_back ({ "save-as", [] (EditorRig& rig, LirraEditor& editor) {
                          editor.presets().browser().openBrowser();
                          // The dialog belongs to the browser, which is opened first and is also
                          // the view that gets measured.
                          editor.presets().browser().openDialog (tvn::quill::BrowserMode::saveAs);
                          rig.tick (2);
                      },
                       browserOf });
    return table;
}

// Pairs of texts whose glyphs overlap: labels printed over each other.
juce::String overlaps (const std::vector<DrawnText>& texts)
{
    // Compares each pair once. Both boxes shrink by half a pixel on every side, so texts that only
    // touch do not count: spans of 10 to 30 and 29.5 to 50 become 10.5 to 29.5 and 30 to 49.5,
    // which are apart. Starting the second at 28 would make them overlap.
    juce::String found;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].bounds.reduced (0.5f).intersects (texts[j].bounds.reduced (0.5f)))
                found << "  \"" << texts[i].text << "\" (" << texts[i].view << ") over \"" << texts[j].text << "\" ("
                      << texts[j].view << ") at " << texts[i].bounds.getSmallestIntegerContainer().toString() << "\n";
    return found;
}

std::vector<DrawnText> failures (const std::vector<DrawnText>& texts)
{
    // A text fails on size or on contrast, whichever falls short. The 0.01 absorbs rounding in the
    // font height, so 8.995 still passes as 9. A contrast of 3.4 is enough for a disabled
    // control's label but not for an enabled one.
    std::vector<DrawnText> failed;
    for (const auto& text : texts)
        if (text.height < minimumHeight - 0.01f || text.contrast < (text.enabled ? namingContrast : inactiveContrast))
            failed.push_back (text);
    return failed;
}
} // namespace

// The big test below is only worth as much as auditTexts, so the audit is first tried on a single
// text whose size and colours are known.
TEST (EditorLegibility, TheAuditSeesSizeAndContrastOfWhatIsDrawn)
{
    // A caption of known size and colour over a known fill.
    struct Probe : juce::Component
    {
        juce::Colour ink;
        float size = 9.0f;
        void paint (juce::Graphics& g) override
        {
            // An opaque fill comes first, so the pixels behind the glyphs have one known colour to
            // measure against.
            g.fillAll (juce::Colour (0xff171416));
            g.setColour (ink);
            g.setFont (juce::Font (size));
            g.drawText ("GAIN -3", getLocalBounds(), juce::Justification::centred);
        }
    } probe;
    probe.setBounds (0, 0, 120, 30);
    // The contrast has to lie between lowest and highest. At half alpha the ink mixes with the
    // fill to about (132, 124, 119), which is why that case expects far less than the 14 or more
    // of the same ink when opaque.
    struct Case { juce::Colour ink; float size, scale, lowest, highest; };
    const Case cases[] = {
        { juce::Colour (0xfff0e3d8), 12.0f, 1.0f, 14.0f, 16.5f },   // text on background
        { juce::Colour (0xfff0e3d8), 12.0f, 2.0f, 14.0f, 16.5f },
        { juce::Colour (0xff594a4c), 8.0f, 1.0f, 1.5f, 2.4f },      // outline colour: too faint
        { juce::Colour (0x80f0e3d8), 9.0f, 2.0f, 3.5f, 5.5f },      // half alpha
    };
    for (const auto& c : cases)
    {
        probe.ink = c.ink;
        probe.size = c.size;
        const auto texts = auditTexts (probe, c.scale);
        // Must stop the test here, since the checks below read texts[0].
        ASSERT_EQ (texts.size(), 1u) << describe (texts);
        EXPECT_EQ (texts[0].text, "GAIN -3");
        // Heights are in logical pixels: the 12 px caption has to measure 12 at scale 2 as well,
        // not 24.
        EXPECT_NEAR (texts[0].height, c.size, 0.01f);
        EXPECT_GE (texts[0].contrast, c.lowest) << describe (texts);
        EXPECT_LE (texts[0].contrast, c.highest) << describe (texts);
    }
}

// Findings from all states and scales are gathered in two strings and checked at the end, so one
// run lists every text that falls short and not just the first.
TEST (EditorLegibility, EveryTextOnEveryPanelAndStateIsLargeAndClearEnough)
{
    // Has to exist before the first editor is painted and to outlive the loop. Text painted from a
    // cached image would reach the audit as pixels, not as glyphs.
    PlainPainting plain;
    juce::String table, overlapping;
    int textsSeen = 0;
    for (const auto& state : states())
    {
        // A new rig for each state, so that a bypass, a monitor setting or a learn result does not
        // carry over into the next one.
        EditorRig rig;
        if (state.corrected)
            rig.applyCorrection();
        rig.set ("d1On", 1.0f);
        rig.set ("cpAuto", 1.0f);
        auto& editor = rig.open();
        // Comes after the common settings and after opening, because the set-ups need a live
        // editor to choose panels and refresh views.
        state.setUp (rig, editor);
        for (const float scale : { 1.0f, 2.0f })
        {
            const auto texts = auditTexts (state.root (editor), scale);
            textsSeen += static_cast<int> (texts.size());
            if (const auto failed = failures (texts); ! failed.empty())
                table << state.name << " @" << juce::String (scale, 0) << "x:\n" << describe (failed);
            if (const auto found = overlaps (texts); found.isNotEmpty())
                overlapping << state.name << " @" << juce::String (scale, 0) << "x:\n" << found;
            // What was measured, for looking at (build/test-images).
            savePng (renderComponent (state.root (editor), scale),
                     testImageFolder().getChildFile ("legibility-" + juce::String (state.name) + "@"
                                                     + juce::String (juce::roundToInt (scale)) + "x.png"));
        }
    }
    // Keeps the test from passing because the audit saw little or nothing. Six panels, nine bands
    // and eleven further states at two scales make 52 audits, so the floor is about 38 texts in
    // each.
    EXPECT_GT (textsSeen, 2000);
    EXPECT_TRUE (table.isEmpty()) << "texts below " << minimumHeight << " px or " << namingContrast << ":1\n" << table;
    EXPECT_TRUE (overlapping.isEmpty()) << "texts drawn over each other\n" << overlapping;
}
} // namespace lirra::test
