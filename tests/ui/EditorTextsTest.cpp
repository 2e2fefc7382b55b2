// The texts the editor builds: the status rows, the smart tags and the peak
// caption, for the settings and states a user meets.

#include "ui/EditorTesting.h"
#include "ui/FakeSources.h"
#include "ui/ProcessorSources.h"
#include "ui/SmartTagText.h"
#include "ui/StatusRows.h"
#include "ui/StatusView.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>

namespace lirra::test
{
using ui::StatusFacts;

namespace
{
// Returns the value of the first row with the label. The marker for a missing row differs from an
// empty value, so a case can demand that a row is absent.
juce::String rowValue (const std::vector<ui::StatusRow>& rows, const juce::String& label)
{
    for (const auto& row : rows)
        if (row.label == label)
            return row.value;
    return "<no row>";
}

// Bands sit at 300, 600, 900 Hz and so on, each cutting 2 dB. A hpfHz of 0 stands for no smart
// high-pass: the one-band case below expects no HPF in its text.
smart::SmartCorrection correctionWith (int bands, float hpfHz)
{
    smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = hpfHz;
    c.bandCount = bands;
    for (int i = 0; i < bands; ++i)
        c.bands[static_cast<size_t> (i)] = SmartBand { 0, 300.0f * static_cast<float> (i + 1), -2.0f, 1.0f };
    return c;
}

// Fills in titles only; their number is what matters to these cases, not their wording.
smart::CorrectionReport reportWith (int titles)
{
    smart::CorrectionReport report;
    for (int i = 0; i < titles; ++i)
        report.titles.add ("Correction " + juce::String (i));
    return report;
}
} // namespace

// Each case starts from a fresh rig at default settings, changes what it names and checks one
// row's text, so cases cannot affect each other and may be reordered. The tables after it call the
// text functions directly, without an editor.
TEST (EditorTexts, StatusRowsAndSmartTagsForTheStatedCases)
{
    struct Case
    {
        const char* what;
        // Changes the processor through the rig, or edits the facts directly for states that are
        // awkward to provoke, such as muted blocks.
        std::function<void (EditorRig&, StatusFacts&)> setUp;
        const char* label;
        const char* expected;
    };
    const auto none = [] (EditorRig&, StatusFacts&) {};
    const Case cases[] = {
        { "defaults", none, "Order", "EQ > De-ess > Comp" },
        { "defaults", none, "Input", "0.0 dB" },
        { "defaults", none, "EQ", "manual" },
        { "defaults", none, "De-ess", "Natural  6.50 kHz  /  range 6.0 dB" },
        { "defaults", none, "Compress", "Intimate  2.0:1 at -18.0 dBFS" },
        { "defaults", none, "Smart", "none applied (manual only)" },
        { "defaults", none, "Monitor", "Output" },
        { "defaults", none, "Latency", "0 samples (no look-ahead, no oversampling)" },
        { "defaults", none, "State", "processing" },
        { "defaults", none, "Safety", "<no row>" },
        { "routing", [] (EditorRig& r, StatusFacts&) { r.set ("routing", 2.0f); }, "Order", "EQ > Comp > De-ess" },
        { "input stage",
          [] (EditorRig& r, StatusFacts&) {
              r.set ("inGain", 3.5f);
              r.set ("inPolarity", 1.0f);
              r.set ("inHpfOn", 1.0f);
              r.set ("inHpf", 120.0f);
          },
          "Input", "+3.5 dB  /  polarity inverted  /  HPF 120 Hz" },
        { "high-pass set but off", [] (EditorRig& r, StatusFacts&) { r.set ("inHpf", 120.0f); }, "Input", "0.0 dB" },
        { "EQ off", [] (EditorRig& r, StatusFacts&) { r.set ("eqOn", 0.0f); }, "EQ", "bypassed" },
        { "one dynamic band", [] (EditorRig& r, StatusFacts&) { r.set ("d2On", 1.0f); }, "EQ", "manual  /  1 dynamic band" },
        { "two dynamic bands",
          [] (EditorRig& r, StatusFacts&) {
              r.set ("d1On", 1.0f);
              r.set ("d2On", 1.0f);
          },
          "EQ", "manual  /  2 dynamic bands" },
        { "one smart band",
          [] (EditorRig& r, StatusFacts&) { r.processor.setSmartCorrection (correctionWith (1, 0.0f), reportWith (1)); },
          "EQ", "manual + 1 smart band" },
        { "smart bands and high-pass",
          [] (EditorRig& r, StatusFacts&) { r.processor.setSmartCorrection (correctionWith (3, 95.0f), reportWith (4)); },
          "EQ", "manual + 3 smart bands + smart HPF 95 Hz" },
        { "smart high-pass at half intensity",
          [] (EditorRig& r, StatusFacts&) {
              // Half intensity does not halve the frequency: the expected 60 Hz is the geometric
              // middle of 20 and 180 Hz, sqrt (20 x 180), where a linear half would read 90 Hz.
              r.processor.setSmartCorrection (correctionWith (0, 180.0f), reportWith (1));
              r.set ("intensity", 50.0f);
              r.set ("d1On", 1.0f);
          },
          "EQ", "manual + smart HPF 60 Hz  /  1 dynamic band" },
        { "smart layer at zero intensity",
          [] (EditorRig& r, StatusFacts&) {
              r.processor.setSmartCorrection (correctionWith (2, 95.0f), reportWith (2));
              // The correction is still set, but at zero intensity the row must not mention its
              // bands or its high-pass.
              r.set ("intensity", 0.0f);
          },
          "EQ", "manual" },
        { "de-esser mode and frequency",
          [] (EditorRig& r, StatusFacts&) {
              r.set ("dsMode", 2.0f);
              r.set ("dsFreq", 10500.0f);
              r.set ("dsRange", 4.5f);
          },
          "De-ess", "Focused  10.5 kHz  /  range 4.5 dB" },
        { "kHz with two decimals below 10 kHz", [] (EditorRig& r, StatusFacts&) { r.set ("dsFreq", 2000.0f); },
          "De-ess", "Natural  2.00 kHz  /  range 6.0 dB" },
        { "de-esser off", [] (EditorRig& r, StatusFacts&) { r.set ("dsOn", 0.0f); }, "De-ess", "bypassed" },
        { "compressor with auto makeup",
          [] (EditorRig& r, StatusFacts&) {
              r.set ("cpMode", 2.0f);
              r.set ("cpRatio", 4.0f);
              r.set ("cpThresh", -24.5f);
              r.set ("cpAuto", 1.0f);
          },
          "Compress", "Forward  4.0:1 at -24.5 dBFS  /  auto makeup" },
        { "compressor off", [] (EditorRig& r, StatusFacts&) { r.set ("cpOn", 0.0f); }, "Compress", "bypassed" },
        { "the smart layer moves the de-esser and compressor",
          [] (EditorRig& r, StatusFacts&) { r.applyCorrection(); }, "Compress", "Intimate  3.0:1 at -21.0 dBFS" },
        { "the smart layer moves the de-esser range",
          [] (EditorRig& r, StatusFacts&) { r.applyCorrection(); }, "De-ess", "Natural  6.50 kHz  /  range 7.5 dB" },
        { "a correction applied",
          [] (EditorRig& r, StatusFacts& f) {
              r.applyCorrection();
              // Has to follow applyCorrection, which sets Intensity to 100 itself.
              r.set ("intensity", 70.0f);
              // The facts passed in were read before the correction was set, so they are read
              // again here; the count of 3 matches the three titles of the report.
              f = ui::ProcessorSources (r.processor).statusFacts();
          },
          "Smart", "3 corrections at 70 %" },
        { "monitor", [] (EditorRig& r, StatusFacts&) { r.set ("monitor", 2.0f); }, "Monitor", "De-ess Band" },
        { "bypassed", [] (EditorRig& r, StatusFacts&) { r.set ("bypass", 1.0f); }, "State", "BYPASSED" },
        { "muted blocks", [] (EditorRig&, StatusFacts& f) { f.invalidBlocks = 3; }, "Safety", "3 invalid block(s) muted" },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        // Read before setUp, so that a case can overwrite single facts. A case whose change alters
        // the facts themselves must read them again.
        StatusFacts facts = ui::ProcessorSources (rig.processor).statusFacts();
        c.setUp (rig, facts);
        // The rows get both the effective parameters, with the smart layer included, and the plain
        // parameter state. That is why a manual threshold of -18 dBFS with a correction of -3 dB
        // reads -21.0 dBFS.
        const auto rows = ui::buildStatusRows (rig.processor.effectiveParamsForDisplay(),
                                               rig.processor.parameterState(), facts);
        EXPECT_EQ (rowValue (rows, c.label), juce::String (c.expected)) << c.what;
        // Nine rows always, in their order, and Safety only after a muted block.
        const juce::StringArray labels { "Order", "Input", "EQ", "De-ess", "Compress", "Smart", "Monitor", "Latency", "State" };
        // An assertion rather than an expectation, because the loop below indexes nine rows and
        // must not run past a shorter list.
        ASSERT_EQ (rows.size(), facts.invalidBlocks > 0 ? 10u : 9u) << c.what;
        for (int i = 0; i < labels.size(); ++i)
            EXPECT_EQ (rows[static_cast<size_t> (i)].label, labels[i]) << c.what;
    }

    struct TagCase
    {
        // The same two fields serve the dB tags and the ratio tags below: the user's own setting
        // and the value after the smart layer.
        float manual, effective;
        const char* expected;
    };
    // The tag shows the signed difference and the resulting value. A difference that would print
    // as 0.0 leaves it empty: 0.04 dB either way gives no tag, while 0.06 dB rounds to 0.1 and
    // does.
    for (const auto& t : { TagCase { 3.0f, 4.5f, "Smart +1.5 dB  >  4.5 dB" },
                           TagCase { 6.0f, 4.5f, "Smart -1.5 dB  >  4.5 dB" },
                           TagCase { -18.0f, -21.0f, "Smart -3.0 dB  >  -21.0 dB" },
                           TagCase { 4.0f, 4.04f, "" },
                           TagCase { 4.0f, 3.96f, "" },
                           TagCase { 4.0f, 4.0f, "" },
                           TagCase { 0.0f, 0.06f, "Smart +0.1 dB  >  0.1 dB" } })
        EXPECT_EQ (ui::smartTagText (t.manual, t.effective), juce::String (t.expected)) << t.manual << " " << t.effective;

    // Ratios are compared by quotient, not by difference: 2.449 / 2.0 = 1.2245 reads x1.22, and
    // the value itself rounds to 2.4:1. A change from 2.0 to 2.01 is too small for a tag.
    for (const auto& t : { TagCase { 2.0f, 3.0f, "Smart x1.50  >  3.0:1" },
                           TagCase { 4.0f, 2.0f, "Smart x0.50  >  2.0:1" },
                           TagCase { 2.0f, 2.449f, "Smart x1.22  >  2.4:1" },
                           TagCase { 2.0f, 2.01f, "" },
                           TagCase { 2.0f, 2.0f, "" } })
        EXPECT_EQ (ui::smartRatioTagText (t.manual, t.effective), juce::String (t.expected)) << t.manual << " " << t.effective;

    // Also used for the reduction texts at the end, where a negative or NaN reduction must read
    // 0.0 dB.
    struct PeakCase
    {
        float db;
        const char* expected;
    };
    // The floor applies to the value as it would be printed: -59.86 rounds to -59.9 and reads
    // -INF, while -59.8 still shows as a number. Likewise -0.02 reads 0.0, without a minus sign.
    for (const auto& p : { PeakCase { -59.9f, "INPUT PEAK -INF DBFS" }, PeakCase { -60.0f, "INPUT PEAK -INF DBFS" },
                           PeakCase { -59.86f, "INPUT PEAK -INF DBFS" }, PeakCase { -59.8f, "INPUT PEAK -59.8 DBFS" },
                           PeakCase { -7.94f, "INPUT PEAK -7.9 DBFS" }, PeakCase { -0.02f, "INPUT PEAK 0.0 DBFS" },
                           PeakCase { 0.0f, "INPUT PEAK 0.0 DBFS" } })
        EXPECT_EQ (LirraEditor::peakCaptionText (p.db), juce::String (p.expected)) << p.db;

    // The present reductions over the two reduction meters.
    for (const auto& p : { PeakCase { 0.0f, "0.0 dB" }, PeakCase { 3.24f, "3.2 dB" }, PeakCase { 12.06f, "12.1 dB" },
                           PeakCase { -0.3f, "0.0 dB" }, PeakCase { std::numeric_limits<float>::quiet_NaN(), "0.0 dB" } })
        EXPECT_EQ (LirraEditor::reductionText (p.db), juce::String (p.expected)) << p.db;
}

// Follows one editor through a sequence of states, so the steps depend on each other: no
// correction, full Intensity, half Intensity, a silent meter raised by hand, then audio again.
TEST (EditorTexts, TheOpenEditorShowsTheTagsOfTheAppliedCorrection)
{
    EditorRig rig;
    auto& editor = rig.open();
    rig.tick();
    EXPECT_EQ (editor.thresholdTag().text(), "");
    EXPECT_EQ (editor.dynamicTag (0).text(), "");

    rig.applyCorrection();
    // 9600 samples, which is six editor ticks; the tags are expected to be current after them.
    rig.play (0.2);
    EXPECT_EQ (editor.dynamicTag (0).text(), "Smart +2.0 dB  >  6.0 dB");
    EXPECT_EQ (editor.dynamicTag (1).text(), "Smart +1.5 dB  >  5.5 dB");
    EXPECT_EQ (editor.deEssTag().text(), "Smart +1.5 dB  >  7.5 dB");
    EXPECT_EQ (editor.thresholdTag().text(), "Smart -3.0 dB  >  -21.0 dB");
    EXPECT_EQ (editor.ratioTag().text(), "Smart x1.50  >  3.0:1");
    EXPECT_EQ (editor.statusView().valueOf ("Smart"), "3 corrections at 100 %");

    // The tags follow Intensity.
    rig.set ("intensity", 50.0f);
    // No audio is needed here: a tick alone brings the tags up to date with the changed parameter.
    rig.tick();
    // The range offset scales linearly, 2.0 dB to 1.0 dB over a manual 4.0 dB. The ratio scales by
    // its logarithm, so half of x1.50 is sqrt (1.5), about x1.22, and not x1.25.
    EXPECT_EQ (editor.dynamicTag (0).text(), "Smart +1.0 dB  >  5.0 dB");
    EXPECT_EQ (editor.ratioTag().text(), "Smart x1.22  >  2.4:1");

    // A peak of -59.9 dB reads as no level. The caption shows the held peak: it
    // stands for 45 ticks, then falls 1 dB a tick.
    auto& meters = rig.processor.engine().meters();
    // No audio runs during these ticks, so nothing raises the peak again. After the hold, 61 steps
    // of 1 dB bring even a peak of 0 dB below -60 dB.
    rig.tick (45 + 61);  // the held peak falls to the floor
    // Writes the level straight into the engine's meter block, which gives an exact peak that the
    // voice could not.
    MeterBlock::raise (meters.inPeakL, juce::Decibels::decibelsToGain (-59.9f));
    rig.tick();
    EXPECT_EQ (editor.peakCaption().getText(), "INPUT PEAK -INF DBFS");
    // Raised on the right channel only, where the left was used before, so a caption that followed
    // a single channel would fail one of the two checks.
    MeterBlock::raise (meters.inPeakR, juce::Decibels::decibelsToGain (-12.34f));
    rig.tick();
    EXPECT_EQ (editor.peakCaption().getText(), "INPUT PEAK -12.3 DBFS");

    // Over the reduction meters, what they show now; the output meter shows its readout.
    rig.play (1.0);
    // Makes sure the compressor is really working, so that the text comparison below is not just
    // 0.0 dB against 0.0 dB.
    EXPECT_GT (editor.compMeter().displayedReduction(), 0.1f);
    // The expected text is built from the meter's own displayed value, so label and meter must
    // agree without the test fixing a level that depends on the voice.
    EXPECT_EQ (editor.compReductionValue().getText(), LirraEditor::reductionText (editor.compMeter().displayedReduction()));
    EXPECT_EQ (editor.deEssReductionValue().getText(), LirraEditor::reductionText (editor.deEssMeter().displayedReduction()));
    EXPECT_TRUE (editor.outputMeter().isReadoutShown());
    EXPECT_FALSE (editor.inputMeter().isReadoutShown());
}

// The view's rows come from what its source tells, the facts included, and a
// refresh repaints only when a row changed.
TEST (EditorTexts, TheStatusViewShowsWhatItsSourceTells)
{
    // No rig and no audio: the view is fed by a fake source whose facts and heard parameters the
    // steps change by hand.
    LirraProcessor processor;
    FakeStatus source (processor.parameterState());
    ui::StatusView view (source);
    // The view answers an empty string for a row it does not have, unlike rowValue above with its
    // marker.
    EXPECT_EQ (view.valueOf ("Safety"), "");
    EXPECT_EQ (view.valueOf ("Smart"), "none applied (manual only)");

    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* label;
        const char* value;
        // Whether refresh must cause exactly one repaint; otherwise it must cause none.
        bool repaints;
    };
    // The steps share one source and build on each other, so their order matters: the same count
    // is quiet only because the step before it already showed that count. The last one changes the
    // heard threshold while the parameter stays put, and the row must follow what is heard.
    const Step steps[] = {
        { "nothing new", [] {}, "Safety", "", false },
        { "a muted block", [&] { source.facts.invalidBlocks = 1; }, "Safety", "1 invalid block(s) muted", true },
        { "the same count", [] {}, "Safety", "1 invalid block(s) muted", false },
        { "a correction", [&] { source.facts.correctionApplied = true; source.facts.correctionCount = 2; },
          "Smart", "2 corrections at 100 %", true },
        { "the threshold as heard", [&] { source.heard.cp.cpThresh = -24.0f; }, "Compress", "Intimate  2.0:1 at -24.0 dBFS",
          true },
    };
    for (const auto& s : steps)
    {
        // Counted as a difference per step, so repaints from construction or earlier steps do not
        // matter.
        const auto before = view.repaintCount();
        s.change();
        view.refresh();
        EXPECT_EQ (view.valueOf (s.label), juce::String (s.value)) << s.what;
        EXPECT_EQ (view.repaintCount() - before, s.repaints ? 1 : 0) << s.what;
    }
}
} // namespace lirra::test
