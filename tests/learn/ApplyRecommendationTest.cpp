/*
 * Runs applyRecommendation against a real processor and checks what it leaves behind: knob values,
 * a stored correction, the report texts and the learn status. Apply splits a proposal between the
 * knobs and the correction, and the intensity parameter scales only the correction's part, so
 * tests read effectiveParamsForDisplay at 0 % for the knobs alone and at 100 % for the full
 * proposal. The fixture gives each test a fresh processor; knobs have to be set before Apply,
 * because corrections are worked out relative to them.
 */
#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"
#include "learn/RecommendationRules.h"
#include "learn/ReportText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace lirra
{
namespace
{
using learn::ProposalKind;
using learn::Recommendation;

// Every kind of proposal, built by the rules from a take that needs each of them.
Recommendation fullRecommendation()
{
    // Later tests depend on what the rules make of these numbers: seven proposals, two dynamic
    // bands and a compressor ratio of 2.2. Changing a measurement here, or a rule, can move those
    // expectations.
    learn::VocalMeasurements m;
    m.ok = true;
    m.l10Db = -32.0f;
    m.l90Db = -20.0f;
    m.noiseFloorDb = -70.0f;
    m.crestDb = 14.0f;
    m.syllablesPerSecond = 4.0f;
    m.balanceLowMid = 8.0f;
    m.balanceSub = 5.0f;
    m.pitchLowHz = 120.0f;
    m.fixedResonances = { { 3000.0f, 5.0f, 0.9f } };
    m.occasionalResonances = { { 900.0f, 4.0f, 0.3f }, { 6000.0f, 3.0f, 0.2f } };
    m.sibilantEvents = 10;
    m.sibilantsPerMinute = 30.0f;
    m.sibilantCentreHz = 6500.0f;
    m.sibilantVsVowelsDb = -6.0f;
    m.sibilantDurationMs = 100.0f;
    return learn::buildRecommendation (m);
}

struct ApplyFixture : ::testing::Test
{
    LirraProcessor processor;

    void set (const char* id, float plain) { processor.setParameterPlain (id, plain); }
    // Reads the knob itself in plain units, without the correction. The id must exist, since the
    // parameter tree returns a null pointer for an unknown one.
    float plain (const char* id) { return processor.parameterState().getRawParameterValue (id)->load(); }
    void setIntensity (float percent) { set ("intensity", percent); }
};

// Holds only at 100 % intensity, and only when both dynamic bands were free before Apply, so that
// proposal 0 went to band 1 and proposal 1 to band 2. The size assertions guard the indexing below
// them; a failed one leaves this helper but not the calling test.
void expectSettingsAreTheProposals (const ParameterSnapshot& s, const Recommendation& r)
{
    ASSERT_EQ (s.eq.smartBandCount, static_cast<int> (r.eqBands.size()));
    for (size_t i = 0; i < r.eqBands.size(); ++i)
    {
        EXPECT_EQ (s.eq.smartBands[i].type, r.eqBands[i].type);
        EXPECT_FLOAT_EQ (s.eq.smartBands[i].hz, r.eqBands[i].hz);
        EXPECT_NEAR (s.eq.smartBands[i].db, r.eqBands[i].db, 1e-5f);
        EXPECT_FLOAT_EQ (s.eq.smartBands[i].q, r.eqBands[i].q);
    }
    EXPECT_NEAR (s.eq.smartHpfHz, r.hpfHz, 1e-3f);
    EXPECT_TRUE (s.eqOn);

    ASSERT_EQ (r.dynBands.size(), 2u);
    EXPECT_TRUE (s.eq.d1On && s.eq.d2On);
    EXPECT_NEAR (s.eq.d1Freq, r.dynBands[0].freq, 0.5f);
    EXPECT_NEAR (s.eq.d1Range, r.dynBands[0].range, 0.05f);
    EXPECT_NEAR (s.eq.d1Sens, r.dynBands[0].sens, 0.01f);
    EXPECT_NEAR (s.eq.d2Freq, r.dynBands[1].freq, 0.5f);
    EXPECT_NEAR (s.eq.d2Range, r.dynBands[1].range, 0.05f);

    EXPECT_TRUE (s.dsOn);
    EXPECT_EQ (s.ds.dsMode, r.dsMode);
    EXPECT_NEAR (s.ds.dsFreq, r.dsFreq, 0.5f);
    EXPECT_NEAR (s.ds.dsRange, r.dsRange, 0.05f);
    EXPECT_NEAR (s.ds.dsSens, r.dsSens, 0.01f);
    EXPECT_NEAR (s.ds.dsRelease, r.dsRelease, 0.5f);

    EXPECT_TRUE (s.cpOn && s.cp.cpAuto);
    EXPECT_EQ (s.cp.cpMode, r.cpMode);
    EXPECT_NEAR (s.cp.cpThresh, r.cpThresh, 0.05f);
    EXPECT_NEAR (s.cp.cpRatio, r.cpRatio, 0.01f);
    EXPECT_NEAR (s.cp.cpAttack, r.cpAttack, 0.05f);
    EXPECT_NEAR (s.cp.cpRelease, r.cpRelease, 0.5f);
    EXPECT_NEAR (s.cp.cpKnee, r.cpKnee, 0.05f);
}

TEST_F (ApplyFixture, ModulesSwitchedOnByApplyGiveTheProposalsAtFullAndSilenceAtZero)
{
    // Both modules start off, so Apply must switch them on itself and has no user setting to
    // correct against.
    set ("dsOn", 0.0f);
    set ("cpOn", 0.0f);
    const auto r = fullRecommendation();
    ASSERT_EQ (r.proposals.size(), 7u);

    applyRecommendation (processor, r);
    ASSERT_TRUE (processor.currentCorrection().active);
    EXPECT_EQ (processor.currentReport().titles.size(), 7);
    EXPECT_EQ (processor.currentReport().summary, learn::summaryText (r));
    EXPECT_EQ (processor.learnStatus(), learn::LearnStatus::Applied);

    setIntensity (100.0f);
    expectSettingsAreTheProposals (processor.effectiveParamsForDisplay(), r);

    // At 0 % the knobs sound as Apply left them: every module it switched on idles.
    setIntensity (0.0f);
    const auto s = processor.effectiveParamsForDisplay();
    EXPECT_EQ (s.eq.smartBandCount, 0);
    EXPECT_EQ (s.eq.smartHpfHz, 0.0f);
    EXPECT_FLOAT_EQ (s.eq.d1Range, 0.0f);
    EXPECT_FLOAT_EQ (s.eq.d2Range, 0.0f);
    EXPECT_FLOAT_EQ (s.ds.dsRange, 0.0f);
    // A module that Apply switched on gets a neutral knob, a range of 0 or a ratio of 1, and the
    // correction carries the whole amount. The threshold can stay at its proposed value even at 0
    // %, because a ratio of 1 compresses nothing.
    EXPECT_FLOAT_EQ (s.cp.cpRatio, 1.0f);
    EXPECT_NEAR (s.cp.cpThresh, r.cpThresh, 0.05f);
}

TEST_F (ApplyFixture, ModulesAlreadyOnAreCorrectedRelativeToTheirKnobs)
{
    set ("dsRange", 9.0f);
    set ("cpRatio", 4.0f);
    set ("cpThresh", -30.0f);
    set ("d1On", 1.0f);
    set ("d1Range", 5.0f);
    const auto r = fullRecommendation();

    applyRecommendation (processor, r);
    const auto& c = processor.currentCorrection();
    // The ratio is corrected as a logarithm, the threshold and range as plain differences. Here ln
    // (2.2 / 4) is about -0.598, and 4 * exp (-0.598) returns the proposed 2.2 at full intensity.
    // The negative sign shows that a correction can also ease a module set harder than the
    // proposal.
    EXPECT_NEAR (c.cpLogRatio, std::log (2.2f / 4.0f), 1e-5f);
    EXPECT_LT (c.cpLogRatio, 0.0f);
    EXPECT_NEAR (c.cpThresh, r.cpThresh + 30.0f, 1e-4f);
    EXPECT_NEAR (c.dsRange, r.dsRange - 9.0f, 1e-4f);

    // Band 2 was off, so the first dynamic proposal takes it; band 1 keeps its range as the base.
    EXPECT_TRUE (c.dynUsed[0] && c.dynUsed[1]);
    EXPECT_NEAR (plain ("d2Freq"), r.dynBands[0].freq, 0.5f);
    EXPECT_FLOAT_EQ (plain ("d2Range"), 0.0f);
    EXPECT_NEAR (c.dynRange[1], r.dynBands[0].range, 1e-4f);
    // The second proposal falls to the band already in use: its frequency knob moves to the
    // proposal, but its range knob stays at 5 and the correction holds only the difference from 5.
    EXPECT_NEAR (plain ("d1Freq"), r.dynBands[1].freq, 0.5f);
    EXPECT_FLOAT_EQ (plain ("d1Range"), 5.0f);
    EXPECT_NEAR (c.dynRange[0], r.dynBands[1].range - 5.0f, 1e-4f);

    setIntensity (100.0f);
    const auto s = processor.effectiveParamsForDisplay();
    EXPECT_NEAR (s.cp.cpRatio, 2.2f, 1e-4f);
    EXPECT_NEAR (s.cp.cpThresh, r.cpThresh, 1e-4f);
    EXPECT_NEAR (s.ds.dsRange, r.dsRange, 1e-4f);
    EXPECT_NEAR (s.eq.d1Range, r.dynBands[1].range, 1e-4f);

    setIntensity (0.0f);
    const auto manual = processor.effectiveParamsForDisplay();
    EXPECT_FLOAT_EQ (manual.cp.cpRatio, 4.0f);
    EXPECT_FLOAT_EQ (manual.ds.dsRange, 9.0f);
}

TEST_F (ApplyFixture, RelaxingTheDeEsserMovesOnlyItsRange)
{
    // Few sibilants with a de-esser already running at a range of 7 make the rules propose less
    // de-essing instead of more, which dsRelaxes marks.
    learn::VocalMeasurements m;
    m.ok = true;
    m.sibilantEvents = 2;
    learn::DeEsserKnobs running;
    running.on = true;
    running.range = 7.0f;
    const auto r = learn::buildRecommendation (m, running);
    ASSERT_TRUE (r.dsRelaxes);

    struct Case
    {
        const char* what;
        bool on, ticked;
        bool corrected;
    };
    // The cases share one processor, so the knobs are set again in each. The first case leaves
    // dsUsed true, and the later ones therefore also prove that a new Apply replaces the old
    // correction instead of adding to it.
    for (const auto& c : { Case { "de-esser on", true, true, true },
                           Case { "switched off since Learn listened", false, true, false },
                           Case { "proposal unticked", true, false, false } })
    {
        SCOPED_TRACE (c.what);
        set ("dsOn", c.on ? 1.0f : 0.0f);
        set ("dsRange", 7.0f);
        set ("dsFreq", 5000.0f);  // moved after the capture: Apply keeps it
        set ("dsMode", 0.0f);
        auto copy = r;
        for (auto& p : copy.proposals)
            if (p.kind == ProposalKind::DeEsser)
                p.included = c.ticked;
        applyRecommendation (processor, copy);

        EXPECT_EQ (plain ("dsOn") >= 0.5f, c.on);
        EXPECT_FLOAT_EQ (plain ("dsRange"), 7.0f);
        EXPECT_FLOAT_EQ (plain ("dsFreq"), 5000.0f);
        EXPECT_FLOAT_EQ (plain ("dsMode"), 0.0f);
        EXPECT_EQ (processor.currentCorrection().dsUsed, c.corrected);
        if (! c.corrected)
            continue;
        // The correction cancels the whole range: 7 - 7 = 0 at 100 %, and 7 - 3.5 = 3.5 at 50 %.
        EXPECT_NEAR (processor.currentCorrection().dsRange, -7.0f, 1e-4f);
        setIntensity (100.0f);
        EXPECT_NEAR (processor.effectiveParamsForDisplay().ds.dsRange, 0.0f, 1e-4f);
        setIntensity (50.0f);
        EXPECT_NEAR (processor.effectiveParamsForDisplay().ds.dsRange, 3.5f, 1e-4f);
    }
}

TEST_F (ApplyFixture, ExcludingEveryProposalClearsTheCorrection)
{
    // A correction has to be in place first, or the checks below would pass without anything being
    // cleared.
    applyRecommendation (processor, fullRecommendation());
    ASSERT_TRUE (processor.currentCorrection().active);

    auto r = fullRecommendation();
    for (auto& p : r.proposals)
        p.included = false;
    applyRecommendation (processor, r);
    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_TRUE (processor.currentReport().titles.isEmpty());
    EXPECT_FALSE (processor.parameterState().state.getChildWithName ("SmartCorrection").isValid());
    EXPECT_EQ (processor.learnStatus(), learn::LearnStatus::Ready);
}

TEST_F (ApplyFixture, FullTargetsChangeNothingButKeepTheirTexts)
{
    auto r = fullRecommendation();
    // A third dynamic band and a fifth EQ band beyond what the engine holds.
    r.dynBands.push_back ({ 1500.0f, 4.0f, 3.0f, 0.55f, 5.0f, 120.0f });
    // The number after the kind is the index into the list for that kind, here the third entry of
    // dynBands.
    r.proposals.push_back ({ ProposalKind::DynamicBand, 2, true, "Dynamic band 1.50 kHz", "d", "r" });
    r.eqBands.assign (5, SmartBand { 0, 500.0f, -1.0f, 1.0f });
    // The EQ proposals from the rules go, because the list they index was just replaced; five new
    // ones then match its five entries.
    r.proposals.erase (std::remove_if (r.proposals.begin(), r.proposals.end(),
                                       [] (const auto& p) { return p.kind == ProposalKind::EqBand; }),
                       r.proposals.end());
    for (int i = 0; i < 5; ++i)
        r.proposals.push_back ({ ProposalKind::EqBand, i, true, "Band", "d", "r" });
    // Index 9 points past the five EQ bands, so Apply must skip the band without reading it, yet
    // still report the text.
    r.proposals.push_back ({ ProposalKind::EqBand, 9, true, "Missing band", "d", "r" });

    // Taken before Apply to show that the first two dynamic proposals did move both bands, and
    // that the third at 1500 Hz displaced neither.
    const auto d1Freq = plain ("d1Freq"), d2Freq = plain ("d2Freq");
    applyRecommendation (processor, r);
    const auto& c = processor.currentCorrection();
    EXPECT_EQ (c.bandCount, maxSmartBands);
    EXPECT_NE (plain ("d1Freq"), 1500.0f);
    EXPECT_NE (plain ("d2Freq"), 1500.0f);
    EXPECT_TRUE (plain ("d1Freq") != d1Freq && plain ("d2Freq") != d2Freq);
    EXPECT_EQ (processor.currentReport().titles.size(), static_cast<int> (r.proposals.size()));
    EXPECT_EQ (processor.currentReport().details.size(), processor.currentReport().titles.size());
}

TEST_F (ApplyFixture, AFailedRecommendationChangesNothing)
{
    auto r = fullRecommendation();
    r.ok = false;
    std::vector<float> before;
    // getParameters lists the parameters in index order, so the position in this vector is the
    // parameter index used for the comparison below.
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    applyRecommendation (processor, r);
    EXPECT_FALSE (processor.currentCorrection().active);
    for (auto* p : processor.getParameters())
        EXPECT_EQ (p->getValue(), before[static_cast<size_t> (p->getParameterIndex())]) << p->getName (64);
}

// Records, per parameter, every gesture edge and whether each value change fell inside one.
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    // Keyed by parameter index. A missing key reads as zero through operator[], which also inserts
    // it, so a test for absence has to use count.
    std::map<int, int> open, begins, ends, changes, changesOutside;

    void parameterValueChanged (int index, float) override
    {
        ++changes[index];
        if (open[index] == 0)
            ++changesOutside[index];
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? begins : ends)[index];
        open[index] += starting ? 1 : -1;
    }
};

TEST_F (ApplyFixture, EveryKnobChangeIsOneCompleteGesture)
{
    GestureRecorder recorder;
    for (auto* p : processor.getParameters())
        p->addListener (&recorder);

    set ("cpOn", 0.0f);
    // Drops what the set call above recorded. The parameters hold the recorder's address, so
    // assigning a fresh value keeps it registered.
    recorder = {};
    applyRecommendation (processor, fullRecommendation());

    // The processor belongs to the fixture and outlives this local recorder, so the listeners must
    // come off before the test body ends.
    for (auto* p : processor.getParameters())
        p->removeListener (&recorder);

    EXPECT_FALSE (recorder.changes.empty());
    for (const auto& [index, count] : recorder.changes)
    {
        SCOPED_TRACE (processor.getParameters()[index]->getName (64));
        EXPECT_EQ (recorder.changesOutside[index], 0);
        EXPECT_EQ (recorder.begins[index], recorder.ends[index]);
        EXPECT_EQ (recorder.open[index], 0);
        // As many gestures as value changes, with none outside, means a host sees one undoable
        // edit per knob rather than several.
        EXPECT_EQ (recorder.begins[index], count);
    }
    // A knob already at its target is left alone: eqOn starts on.
    const int eqOn = processor.parameterState().getParameter ("eqOn")->getParameterIndex();
    EXPECT_EQ (recorder.begins.count (eqOn), 0u);
}
} // namespace
} // namespace lirra
