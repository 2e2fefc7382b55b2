/*
 * Checks proposeOutputGain on recommendations whose loudness figures are set by hand, so the
 * expected gains can be worked out exactly. The first two tests need no processor: they cover the
 * arithmetic, the limits, the warnings, and how a new goal replaces the old proposal. The last one
 * applies a recommendation to a processor and reads back the Output knob.
 */
#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"
#include "learn/LoudnessProposal.h"
#include "learn/RecommendationRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace lirra::learn
{
namespace
{
// The 12 dB between L10 and L90 yields a compressor proposal, so the output gain has something to
// follow. The loudness fields are overwritten after the rules have run, as if a measurement had
// filled them.
Recommendation measuredRecommendation (double afterLufs, float truePeakDb)
{
    VocalMeasurements m;
    m.ok = true;
    m.l10Db = -32.0f;
    m.l90Db = -20.0f;
    m.noiseFloorDb = -70.0f;
    auto r = buildRecommendation (m);
    r.loudnessMeasured = true;
    r.loudnessAfterLufs = afterLufs;
    r.truePeakAfterDb = truePeakDb;
    return r;
}

const Proposal* outputProposal (const Recommendation& r)
{
    const auto found = std::find_if (r.proposals.begin(), r.proposals.end(),
                                     [] (const Proposal& p) { return p.kind == ProposalKind::OutputGain; });
    return found != r.proposals.end() ? &*found : nullptr;
}

struct GainCase
{
    const char* name;
    double afterLufs;
    float truePeakDb;
    std::optional<double> target;
    float ceilingDb;
    bool proposed;
    float gainDb;
    // The title and gain are not compared when proposed is false.
    const char* title;
    bool warns;
    bool stopsShort;
};

TEST (LoudnessProposal, GainIsTargetMinusTheLoudnessAfterTheProposals)
{
    // The gain is the target less afterLufs, to 0.1 dB: -16 + 19.23 gives 3.2. It is held between
    // -24 and +12, so the 26 dB from -40 to -14 stops at 12. The warning needs a peak strictly
    // above the ceiling: -7 + 6 = -1 passes at a ceiling of -1 but warns at -3.
    const GainCase cases[] = {
        { "lift to -16", -19.23, -7.0f, -16.0, -1.0f, true, 3.2f, "Output gain +3.2 dB to -16 LUFS", false, false },
        { "cut to -23", -14.0, -2.0f, -23.0, -1.0f, true, -9.0f, "Output gain -9.0 dB to -23 LUFS", false, false },
        { "a number", -20.0, -9.0f, -18.5, -1.0f, true, 1.5f, "Output gain +1.5 dB to -18.5 LUFS", false, false },
        { "peaks pass the ceiling", -20.0, -6.0f, -14.0, -1.0f, true, 6.0f, "Output gain +6.0 dB to -14 LUFS", true, false },
        { "exactly at the ceiling", -20.0, -7.0f, -14.0, -1.0f, true, 6.0f, "Output gain +6.0 dB to -14 LUFS", false, false },
        { "the processor's ceiling", -20.0, -7.0f, -14.0, -3.0f, true, 6.0f, "Output gain +6.0 dB to -14 LUFS", true, false },
        { "beyond the knob's top", -40.0, -30.0f, -14.0, -1.0f, true, 12.0f, "Output gain +12.0 dB to -14 LUFS", false, true },
        { "beyond the knob's bottom", -2.0, 3.0f, -40.0, -1.0f, true, -24.0f, "Output gain -24.0 dB to -40 LUFS", false, true },
        { "off", -19.0, -7.0f, std::nullopt, -1.0f, false, 0.0f, "", false, false },
        { "outside the targets", -19.0, -7.0f, 3.0, -1.0f, false, 0.0f, "", false, false },
        { "not a number", -19.0, -7.0f, std::nan (""), -1.0f, false, 0.0f, "", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto r = measuredRecommendation (c.afterLufs, c.truePeakDb);
        const auto noteBefore = r.note;
        LoudnessGoal goal;
        goal.targetLufs = c.target;
        goal.ceilingDb = c.ceilingDb;
        proposeOutputGain (r, goal);

        const auto* p = outputProposal (r);
        ASSERT_EQ (p != nullptr, c.proposed);
        // The assertion above has settled that no proposal was due here; the note must then be
        // untouched.
        if (p == nullptr)
        {
            EXPECT_EQ (r.note, noteBefore);
            continue;
        }
        EXPECT_FLOAT_EQ (r.outputGainDb, c.gainDb);
        EXPECT_EQ (p->title, c.title);
        EXPECT_TRUE (p->included);
        EXPECT_TRUE (p->reason.contains (juce::String (c.afterLufs, 1) + " LUFS integrated")) << p->reason;
        EXPECT_EQ (p->detail.contains ("ceiling"), c.warns) << p->detail;
        EXPECT_EQ (r.note.contains ("nothing in the chain limits peaks"), c.warns) << r.note;
        // Appears when the knob's range ends before the target, as with 12 dB where 26 were
        // needed.
        EXPECT_EQ (p->reason.contains ("LU short"), c.stopsShort) << p->reason;
        // It comes last, after the compressor.
        EXPECT_EQ (&r.proposals.back(), p);
    }
}

TEST (LoudnessProposal, ANewGoalReplacesTheProposalAndNothingIsProposedWithoutAMeasurement)
{
    auto r = measuredRecommendation (-20.0, -8.0f);
    const auto count = r.proposals.size();
    LoudnessGoal goal;
    goal.targetLufs = -16.0;
    proposeOutputGain (r, goal);
    goal.targetLufs = -23.0;
    proposeOutputGain (r, goal);
    // One more than before, not two: the second goal replaced the first gain of +4 dB with -23 +
    // 20 = -3 dB.
    ASSERT_EQ (r.proposals.size(), count + 1);
    EXPECT_FLOAT_EQ (r.outputGainDb, -3.0f);
    goal.targetLufs.reset();
    proposeOutputGain (r, goal);
    EXPECT_EQ (r.proposals.size(), count);

    goal.targetLufs = -16.0;
    // The goal is valid again here, so only the lacking measurement can hold the proposal back;
    // below, only the failed analysis can.
    auto unmeasured = measuredRecommendation (-20.0, -8.0f);
    unmeasured.loudnessMeasured = false;
    proposeOutputGain (unmeasured, goal);
    EXPECT_EQ (outputProposal (unmeasured), nullptr);

    auto failed = measuredRecommendation (-20.0, -8.0f);
    failed.ok = false;
    proposeOutputGain (failed, goal);
    EXPECT_EQ (outputProposal (failed), nullptr);
}

TEST (LoudnessProposal, ApplySetsTheOutputKnobOnlyWhenIncluded)
{
    for (const bool included : { true, false })
    {
        SCOPED_TRACE (included ? "included" : "left out");
        LirraProcessor processor;
        // -16 + 21 gives 5 dB. Starting at 2 shows that the knob is set to 5 and not raised to 7,
        // and that it keeps its 2 when the proposal is left out.
        processor.setParameterPlain ("output", 2.0f);
        auto r = measuredRecommendation (-21.0, -9.0f);
        LoudnessGoal goal;
        goal.targetLufs = -16.0;
        proposeOutputGain (r, goal);
        for (auto& p : r.proposals)
            if (p.kind == ProposalKind::OutputGain)
                p.included = included;
        applyRecommendation (processor, r);
        EXPECT_FLOAT_EQ (processor.parameterState().getRawParameterValue ("output")->load(), included ? 5.0f : 2.0f);
        // The gain is a knob, not part of the correction: intensity does not scale it.
        EXPECT_EQ (processor.reportCopy().titles.contains ("Output gain +5.0 dB to -16 LUFS"), included);
    }
}
} // namespace
} // namespace lirra::learn
