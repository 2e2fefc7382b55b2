/*
 * Follows a smart correction through the whole processor: set on the control side, kept in the
 * state tree, published to the audio path, and merged there with the manual settings according to
 * the intensity. The tests read the engine's snapshot, which picks up changes when a block is
 * processed or the processor is prepared, so most of them run a block between a change and its
 * check. Saving and restoring is tested for exact values, identical bytes, clamping of stored
 * values and removal of stale corrections. The merge arithmetic appears here just as far as it
 * proves that the values arrive.
 */
#include "plugin/LirraProcessor.h"
#include "smart/SmartCorrectionXml.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra
{
namespace
{
using test::restoreState;
using test::stateOf;

// Leaves the dynamic bands unused and varies the high-pass corner alone, so that corner serves as
// the marker telling which correction has reached a snapshot.
smart::SmartCorrection proposal (float hpfHz)
{
    smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = hpfHz;
    c.bandCount = 2;
    c.bands[0] = { 0, 320.0f, -3.0f, 2.0f };
    c.bands[1] = { 2, 9000.0f, 2.0f, 1.0f };
    c.dsUsed = true;
    c.dsRange = 2.0f;
    c.cpUsed = true;
    c.cpThresh = -4.0f;
    // The ratio change is stored as a logarithm: at full intensity it multiplies the manual ratio
    // by 1.5.
    c.cpLogRatio = std::log (1.5f);
    return c;
}

// The title is the part that varies, which lets a test tell which of several reports is current.
smart::CorrectionReport reportFor (const char* title)
{
    smart::CorrectionReport r;
    r.titles = { title };
    r.details = { "320 Hz, Q 2.0, -3.0 dB" };
    r.reasons = { "Resonance 5 dB above its neighbours" };
    r.summary = "Peak -6 dBFS";
    return r;
}

void setIntensityPercent (LirraProcessor& p, float percent)
{
    // JUCE parameters are set with a normalised value from 0 to 1, so 50 percent is passed as 0.5.
    p.parameterState().getParameter ("intensity")->setValueNotifyingHost (percent / 100.0f);
}

// One short block on the audio path, so the processor takes what was published.
void runBlock (LirraProcessor& p)
{
    // Silence is enough because the tests look at parameters, not at sound; 64 samples stay below
    // the 512 that were prepared.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Counts direct children of the state tree. A result above 1 would mean that a correction was
// appended instead of replacing the previous one.
int correctionChildren (LirraProcessor& p)
{
    int n = 0;
    for (const auto& child : p.parameterState().state)
        n += child.hasType (smart::smartCorrectionType) ? 1 : 0;
    return n;
}

// GoogleTest builds a new fixture per test, so each begins with a freshly prepared processor
// without a correction.
class ProcessorCorrection : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }
    LirraProcessor processor;
};

TEST_F (ProcessorCorrection, StartsWithoutCorrection)
{
    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_TRUE (processor.currentReport().titles.isEmpty());
    EXPECT_EQ (correctionChildren (processor), 0);
    // Running a block without a published correction must leave the engine at its neutral values.
    runBlock (processor);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartBandCount, 0);
}

TEST_F (ProcessorCorrection, SettingReachesTheAudioPathAndTheStateTree)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));

    EXPECT_TRUE (processor.currentCorrection().active);
    EXPECT_EQ (processor.currentReport().titles[0], "Clean the lows");
    EXPECT_EQ (correctionChildren (processor), 1);

    // The display snapshot shows it at once; the audio path from the next block.
    EXPECT_NEAR (processor.effectiveParamsForDisplay().eq.smartHpfHz, 120.0f, 1e-3f);
    // Setting the correction does not touch the engine's snapshot directly; it still holds the old
    // value until a block runs.
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
    runBlock (processor);
    const auto& s = processor.engine().getSnapshot();
    EXPECT_NEAR (s.eq.smartHpfHz, 120.0f, 1e-3f);
    EXPECT_EQ (s.eq.smartBandCount, 2);
    // The ratio is checked against the manual one, so the test does not depend on the default of
    // that parameter.
    EXPECT_NEAR (s.cp.cpRatio, processor.manualSnapshot().cp.cpRatio * 1.5f, 1e-4f);

    // Setting again replaces the child rather than adding one.
    processor.setSmartCorrection (proposal (90.0f), reportFor ("Second"));
    EXPECT_EQ (correctionChildren (processor), 1);
}

TEST_F (ProcessorCorrection, IntensityScalesTheAudioPath)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));

    setIntensityPercent (processor, 50.0f);
    runBlock (processor);
    // The corner glides geometrically from 20 Hz: 20 * (120 / 20)^0.5 is about 49 Hz, not the 70
    // Hz of a linear blend. Display and engine must agree on it.
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 20.0f * std::sqrt (6.0f), 0.01f);
    EXPECT_NEAR (processor.effectiveParamsForDisplay().eq.smartHpfHz, 20.0f * std::sqrt (6.0f), 0.01f);

    setIntensityPercent (processor, 0.0f);
    runBlock (processor);
    const auto& s = processor.engine().getSnapshot();
    const auto manual = processor.manualSnapshot();
    // At intensity 0 the comparison is exact, because the manual values have to come through
    // without rounding from the merge.
    EXPECT_EQ (s.eq.smartHpfHz, 0.0f);
    EXPECT_EQ (s.eq.smartBandCount, 0);
    EXPECT_EQ (s.ds.dsRange, manual.ds.dsRange);
    EXPECT_EQ (s.cp.cpThresh, manual.cp.cpThresh);
    EXPECT_EQ (s.cp.cpRatio, manual.cp.cpRatio);
}

TEST_F (ProcessorCorrection, PublishedTwiceBeforeABlockTakesTheLatest)
{
    // Two publications with no block between them: the first is dropped, and the report has to
    // match the correction that survives.
    processor.setSmartCorrection (proposal (150.0f), reportFor ("First"));
    processor.setSmartCorrection (proposal (250.0f), reportFor ("Second"));
    runBlock (processor);
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 250.0f, 1e-3f);
    EXPECT_EQ (processor.currentReport().titles, juce::StringArray ({ "Second" }));
}

// The engine's snapshot is built again only when something it comes from changed:
// after blocks in which nothing did, each kind of change still reaches it.
TEST_F (ProcessorCorrection, EachChangeReachesTheAudioPathAfterSteadyBlocks)
{
    // Gives the processor blocks without any change, after which a missed change would leave the
    // old snapshot standing.
    const auto steadyBlocks = [this] { for (int i = 0; i < 3; ++i) runBlock (processor); };
    steadyBlocks();
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);

    // A correction published while no parameter moves.
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    runBlock (processor);
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);
    // The taken correction must persist, although these blocks find nothing newly published.
    steadyBlocks();
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);

    // A parameter of the manual settings.
    auto* thresh = processor.parameterState().getParameter ("cpThresh");
    // The threshold is given in decibels, so it is first converted to the normalised range of its
    // parameter.
    thresh->setValueNotifyingHost (thresh->convertTo0to1 (-30.0f));
    runBlock (processor);
    EXPECT_NEAR (processor.engine().getSnapshot().cp.cpThresh, -34.0f, 1e-4f); // -30 dB and the correction's -4
    steadyBlocks();

    // The intensity, which only the merge reads.
    setIntensityPercent (processor, 0.0f);
    runBlock (processor);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
    EXPECT_EQ (processor.engine().getSnapshot().cp.cpThresh, -30.0f);
    // Raising the intensity brings the correction back without another publication, so intensity 0
    // must not discard it.
    setIntensityPercent (processor, 100.0f);
    steadyBlocks();
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);

    // The correction cleared.
    processor.clearSmartCorrection();
    // Intensity is at 100 percent here, so the neutral values can come from the clearing alone.
    runBlock (processor);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
    EXPECT_EQ (processor.engine().getSnapshot().cp.cpThresh, -30.0f);
}

TEST_F (ProcessorCorrection, SurvivesASaveAndRestore)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    const auto block = stateOf (processor);

    // A second processor receives the state, so nothing it reports can be left over from the
    // first.
    LirraProcessor other;
    other.prepareToPlay (48000.0, 512);
    restoreState (other, block);

    const auto& c = other.currentCorrection();
    // The comparisons below are exact: floats must survive the trip through the saved state
    // without rounding.
    const auto expected = proposal (120.0f);
    EXPECT_TRUE (c.active);
    EXPECT_EQ (c.hpfHz, expected.hpfHz);
    ASSERT_EQ (c.bandCount, 2);
    EXPECT_EQ (c.bands[1].hz, expected.bands[1].hz);
    EXPECT_EQ (c.dsRange, expected.dsRange);
    EXPECT_EQ (c.cpLogRatio, expected.cpLogRatio);
    EXPECT_EQ (other.currentReport().titles, juce::StringArray ({ "Clean the lows" }));
    EXPECT_EQ (other.currentReport().summary, "Peak -6 dBFS");
    EXPECT_EQ (correctionChildren (other), 1);

    // Restoring also has to publish the correction to the audio path, which takes it with the next
    // block.
    runBlock (other);
    EXPECT_NEAR (other.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);
}

TEST_F (ProcessorCorrection, ARestoredStateSavesTheSameBytes)
{
    // The correction applied first, a program loaded after it: the preset record is
    // then stored after the correction, and a restore must keep that order.
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    processor.setCurrentProgram (3);
    const auto block = stateOf (processor);

    // This processor is never prepared, so restoring must work before prepareToPlay.
    LirraProcessor other;
    restoreState (other, block);
    EXPECT_TRUE (stateOf (other) == block);

    // Restoring over a processor that already holds the same correction and program must neither
    // duplicate nor reorder the stored children.
    restoreState (processor, block);
    EXPECT_TRUE (stateOf (processor) == block);
}

TEST_F (ProcessorCorrection, RestoringAStateWithoutTheElementClearsIt)
{
    // Saved before any correction was set, so this state has no correction element.
    const auto bare = stateOf (processor);

    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    runBlock (processor);
    // Makes sure the engine really holds the correction, so that the zeros checked later mean it
    // was removed.
    ASSERT_GT (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);

    restoreState (processor, bare);
    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_TRUE (processor.currentReport().titles.isEmpty());
    EXPECT_EQ (correctionChildren (processor), 0);
    runBlock (processor);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartBandCount, 0);
}

TEST_F (ProcessorCorrection, RestoreRewritesTheStoredElementNormalised)
{
    // Builds a state by hand with values outside their ranges and several fields left out, as a
    // stored file might contain.
    auto state = processor.parameterState().copyState();
    juce::ValueTree stored (smart::smartCorrectionType);
    stored.setProperty ("active", true, nullptr);
    stored.setProperty ("hpfHz", 1000.0, nullptr);
    juce::ValueTree band ("Band");
    band.setProperty ("q", 0.0, nullptr);
    band.setProperty ("type", 7, nullptr);
    stored.appendChild (band, nullptr);
    state.appendChild (stored, nullptr);

    juce::MemoryBlock block;
    // Wraps the XML in JUCE's binary form, so the restore goes through the normal path.
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    restoreState (processor, block);

    // 1000 Hz is held at the upper limit of 400, both in the live correction and, below, in the
    // tree.
    EXPECT_EQ (processor.currentCorrection().hpfHz, 400.0f);
    const auto child = processor.parameterState().state.getChildWithName (smart::smartCorrectionType);
    ASSERT_TRUE (child.isValid());
    EXPECT_EQ (static_cast<double> (child.getProperty ("hpfHz")), 400.0);
    // A field absent from the stored element is filled in when the element is rewritten.
    EXPECT_TRUE (child.hasProperty ("cpLogRatio"));
    // The tree holds the float 0.3 widened to double, which differs from the double literal 0.3;
    // the f suffix is needed for an exact match.
    EXPECT_EQ (static_cast<double> (child.getChild (0).getProperty ("q")), 0.3f);
    EXPECT_EQ (static_cast<int> (child.getChild (0).getProperty ("type")), 2);

    // A stored but inactive correction is removed from the tree on restore.
    state.getChildWithName (smart::smartCorrectionType).setProperty ("active", false, nullptr);
    // The tree used here is the separate copy made at the start, so it still has the hand-made
    // values, now marked inactive.
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
    restoreState (processor, block);
    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_EQ (correctionChildren (processor), 0);
}

TEST_F (ProcessorCorrection, AnUnreadableBlockKeepsTheCorrection)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    // Unreadable data must be ignored as a whole: the correction, its stored child and the audio
    // path stay as they were.
    const char junk[] = "not a state block at all";
    processor.setStateInformation (junk, static_cast<int> (sizeof (junk)));

    EXPECT_TRUE (processor.currentCorrection().active);
    EXPECT_EQ (processor.currentCorrection().hpfHz, 120.0f);
    EXPECT_EQ (correctionChildren (processor), 1);
    runBlock (processor);
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);
}

TEST_F (ProcessorCorrection, ClearRemovesEverything)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    // Lets the engine take the correction first, so the clearing has something to undo on the
    // audio path too.
    runBlock (processor);
    processor.clearSmartCorrection();

    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_TRUE (processor.currentReport().titles.isEmpty());
    EXPECT_TRUE (processor.currentReport().summary.isEmpty());
    EXPECT_EQ (correctionChildren (processor), 0);
    runBlock (processor);
    EXPECT_EQ (processor.engine().getSnapshot().eq.smartHpfHz, 0.0f);
}

TEST_F (ProcessorCorrection, TakingAndMergingOnTheAudioPathAllocatesNothing)
{
    // The buffers are created outside the measured span, because making them allocates.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // An intensity between 0 and 1 makes the merge do its full scaling work.
    setIntensityPercent (processor, 70.0f);

    long allocations = 0;
    for (int k = 0; k < 20; ++k)
    {
        // Publishing may allocate and stays outside the count. The corner changes on each pass,
        // from 60 up to 250 Hz, so each block has a new correction to take and merge.
        processor.setSmartCorrection (proposal (60.0f + 10.0f * static_cast<float> (k)), reportFor ("Again"));
        const long before = test::allocationsOnThisThread();
        processor.processBlock (buffer, midi);
        allocations += test::allocationsOnThisThread() - before;
    }
    EXPECT_EQ (allocations, 0);
    // The last pass proposes 60 + 10 * 19 = 250 Hz; at 70 percent that gives 20 * 12.5^0.7, about
    // 117 Hz.
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 20.0f * std::pow (250.0f / 20.0f, 0.7f), 0.05f);
}

TEST_F (ProcessorCorrection, PrepareStartsFromTheWorkingCorrection)
{
    processor.setSmartCorrection (proposal (120.0f), reportFor ("Clean the lows"));
    runBlock (processor);
    // No block runs after this call, so preparing has to build the engine's snapshot with the
    // correction already taken, not from the manual settings alone.
    processor.prepareToPlay (44100.0, 256);
    EXPECT_NEAR (processor.engine().getSnapshot().eq.smartHpfHz, 120.0f, 1e-3f);
}
} // namespace
} // namespace lirra
