/*
 * Plays a synthetic voice passage through a whole processor, lets it learn, applies the
 * recommendation and measures a second render to see whether the proposed output gain lands on the
 * loudness target. A learn runs in a fixed order: settings, startLearn, wait until capturing,
 * render on a separate thread, wait for ResultReady, then read the shared result. Later tests
 * learn once and change the target, the ceiling or the ticked proposals, which prices the result
 * again without new audio. The last one checks how the target is stored and restored.
 */
#include "dsp/LoudnessMeter.h"
#include "plugin/ApplyRecommendation.h"
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace lirra::learn
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using test::waitFor;

// At 11 s the passage outlasts the 10 s that SetUp asks the processor to learn, so the capture can
// fill even though render drops a last partial block.
std::vector<float> passage (float levelDb)
{
    test::VoicePlan plan;
    plan.seconds = 11.0;
    plan.levelDb = levelDb;
    plan.sibilantEvery = 1.7;
    return test::vocalPassage (plan);
}

// Plays a mono passage on both channels through the processor on a thread of its
// own, standing in for the host's audio thread; returns the two channels one after
// the other.
std::vector<float> render (LirraProcessor& p, const std::vector<float>& signal)
{
    std::vector<float> out (signal.size() * 2, 0.0f);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        // Whole blocks only. A signal of 528000 samples gives 1031 blocks; its last 128 samples
        // are not played and stay zero in out.
        for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + start, blockSize);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (buffer.getReadPointer (ch), blockSize, out.data() + static_cast<size_t> (ch) * signal.size() + start);
        }
    });
    // The thread writes to out by reference, so it has to finish before the vector is returned.
    audio.join();
    return out;
}

// Expects the layout render returns and splits it in the middle. A fresh meter for each call keeps
// earlier audio out of the integrated figure.
LoudnessMeter::Readings measure (const std::vector<float>& stereo)
{
    LoudnessMeter meter;
    meter.prepare (rate);
    const size_t n = stereo.size() / 2;
    meter.process (stereo.data(), stereo.data() + n, static_cast<int> (n));
    return meter.readings();
}

// Points into r.proposals, or is null without an output gain; valid only while r lives and its
// proposals are not rebuilt.
const Proposal* outputProposal (const Recommendation& r)
{
    const auto found = std::find_if (r.proposals.begin(), r.proposals.end(),
                                     [] (const Proposal& p) { return p.kind == ProposalKind::OutputGain; });
    return found != r.proposals.end() ? &*found : nullptr;
}

struct LearnLoudness : ::testing::Test
{
    std::unique_ptr<LirraProcessor> processor = std::make_unique<LirraProcessor>();

    // Tests that replace the processor call this again themselves, because a new one has not been
    // prepared or given the 10 s learn length.
    void SetUp() override
    {
        processor->setPlayConfigDetails (2, 2, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        processor->setLearnSeconds (10.0);
    }

    // Learns from the passage as a host would play it; the result with its proposals.
    std::shared_ptr<const Recommendation> learnFrom (const std::vector<float>& signal)
    {
        processor->startLearn();
        // Blocks played before the capture opens could be missing from it. A timeout gives null,
        // which the tests assert on.
        if (! waitFor ([this] { return processor->learn().capturingFlag().load(); }))
            return nullptr;
        render (*processor, signal);
        if (! waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }))
            return nullptr;
        return processor->learnResult();
    }
};

// The proposal replaces the Output knob's value instead of adding to it, which is why the cases
// start from Output at 0, +3 and -4 dB.
TEST_F (LearnLoudness, TheProposedGainLandsTheRenderedResultOnTheTarget)
{
    struct Case
    {
        float levelDb;
        double target;
        float outputBefore;
        float inGainDb = 0.0f;  // the capture is taken after the input gain
    };
    const Case cases[] = { { -18.0f, -16.0, 0.0f }, { -30.0f, -23.0, 3.0f }, { -12.0f, -19.0, 0.0f },
                           { -20.0f, -14.0, -4.0f }, { -26.0f, -16.0, 0.0f, 6.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.levelDb) + " dB voice to " + juce::String (c.target) + " LUFS");
        processor = std::make_unique<LirraProcessor>();
        SetUp();
        processor->setParameterPlain ("output", c.outputBefore);
        processor->setParameterPlain ("inGain", c.inGainDb);
        processor->setLearnLoudnessTarget (c.target);

        const auto signal = passage (c.levelDb);
        const auto result = learnFrom (signal);
        ASSERT_NE (result, nullptr) << "no result";
        ASSERT_TRUE (result->ok) << result->note;
        ASSERT_TRUE (result->loudnessMeasured);
        const auto* proposal = outputProposal (*result);
        ASSERT_NE (proposal, nullptr);
        EXPECT_TRUE (proposal->title.endsWith ("LUFS")) << proposal->title;

        applyRecommendation (*processor, *result);
        ASSERT_FLOAT_EQ (processor->parameterState().getRawParameterValue ("intensity")->load(), 100.0f);
        const auto after = measure (render (*processor, signal));
        EXPECT_NEAR (after.integrated, c.target, 0.5) << "Output " << result->outputGainDb << " dB";
        std::printf ("voice %.0f dB, target %.0f LUFS: after the proposals %.2f LUFS, %.2f dBTP; Output %+.1f dB; "
                     "rendered %.2f LUFS, %.2f dBTP\n",
                     c.levelDb, c.target, result->loudnessAfterLufs, result->truePeakAfterDb, result->outputGainDb,
                     after.integrated, juce::Decibels::gainToDecibels (after.truePeak));
        // The measured figures are those of this render, at Output 0 dB.
        EXPECT_NEAR (after.integrated - result->outputGainDb, result->loudnessAfterLufs, 0.5);
        // The meter gives a linear peak, so it is converted to dB first; taking the output gain
        // off brings it back to Output 0 dB.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (after.truePeak) - result->outputGainDb, result->truePeakAfterDb, 0.5);
    }
}

// Leaving a proposal out changes the loudness after the rest; measured again for
// the ticked ones, the gain still lands the result on the target.
TEST_F (LearnLoudness, LeavingProposalsOutMeasuresTheRestAgain)
{
    for (const auto left : { ProposalKind::Compressor, ProposalKind::DeEsser })
    {
        SCOPED_TRACE (static_cast<int> (left));
        processor = std::make_unique<LirraProcessor>();
        SetUp();
        processor->setLearnLoudnessTarget (-16.0);
        processor->setParameterPlain ("cpOn", 1.0f);
        processor->setParameterPlain ("cpRatio", 4.0f);
        processor->setParameterPlain ("cpThresh", -30.0f);
        processor->setParameterPlain ("cpMakeup", 2.0f);
        const auto signal = passage (-18.0f);
        const auto result = learnFrom (signal);
        ASSERT_TRUE (result != nullptr && result->ok && result->loudnessMeasured);

        // The learned result is shared and const, so the ticks are changed on a copy.
        Recommendation working (*result);
        bool found = false;
        for (auto& p : working.proposals)
            if (p.kind == left)
            {
                p.included = false;
                found = true;
            }
        // Without this check, a passage that yields no such proposal would pass with nothing left
        // out.
        ASSERT_TRUE (found) << "no such proposal";
        // Has to come after the ticks and before the apply: the gain copied from the result
        // belongs to the full set of proposals.
        processor->priceLoudness (working);
        ASSERT_NE (outputProposal (working), nullptr);
        std::printf ("left out %d: after the rest %.2f LUFS (all %.2f), Output %+.1f dB (all %+.1f)\n",
                     static_cast<int> (left), working.loudnessAfterLufs, result->loudnessAfterLufs,
                     working.outputGainDb, result->outputGainDb);

        applyRecommendation (*processor, working);
        const auto after = measure (render (*processor, signal));
        EXPECT_NEAR (after.integrated, -16.0, 0.5) << "Output " << working.outputGainDb << " dB";
    }
}

// Loudness is measured even with no target set, so a target chosen later can be priced from the
// stored result.
TEST_F (LearnLoudness, OffProposesNothingAndATargetPricesTheSameResult)
{
    const auto result = learnFrom (passage (-18.0f));
    ASSERT_TRUE (result != nullptr && result->ok);
    EXPECT_EQ (outputProposal (*result), nullptr);
    EXPECT_TRUE (result->loudnessMeasured);
    EXPECT_EQ (processor->learnResult(), result) << "the same object while nothing changes";

    processor->setLearnLoudnessTarget (-16.0);
    const auto at16 = processor->learnResult();
    ASSERT_NE (outputProposal (*at16), nullptr);
    EXPECT_EQ (at16->proposals.size(), result->proposals.size() + 1);

    processor->setLearnLoudnessTarget (-23.0);
    const auto at23 = processor->learnResult();
    ASSERT_NE (outputProposal (*at23), nullptr);
    // -16 less -23 is 7 dB. Each gain is rounded to 0.1 dB, so the difference may be off by 0.1;
    // the last 0.01 is room for float error.
    EXPECT_NEAR (at16->outputGainDb - at23->outputGainDb, 7.0f, 0.11f);

    processor->setLearnLoudnessTarget (std::nullopt);
    EXPECT_EQ (outputProposal (*processor->learnResult()), nullptr);
}

TEST_F (LearnLoudness, TheReportWarnsWhenTheTruePeakWouldPassTheCeiling)
{
    const auto result = learnFrom (passage (-18.0f));
    ASSERT_TRUE (result != nullptr && result->ok && result->loudnessMeasured);

    // The target that puts the true peak at the ceiling, and one either side of it.
    const double crest = result->truePeakAfterDb - result->loudnessAfterLufs;
    for (const float ceiling : { -1.0f, -3.0f })
        for (const double over : { -1.0, 1.0 })
        {
            SCOPED_TRACE (juce::String (ceiling) + " dBTP ceiling, peaks " + juce::String (over) + " dB over it");
            // The gain moves the peak to truePeakAfterDb + target - loudnessAfterLufs, which is
            // crest + target. With a crest of 13 dB, a ceiling of -1 and over = 1 the target is
            // -13 LUFS and the peak 0 dBTP, one above the ceiling.
            const double target = ceiling - crest + over;
            ASSERT_TRUE (target > -40.0 && target < -5.0) << target;
            processor->setTruePeakCeilingDb (ceiling);
            processor->setLearnLoudnessTarget (target);
            const auto priced = processor->learnResult();
            const auto* p = outputProposal (*priced);
            ASSERT_NE (p, nullptr);
            const bool warns = over > 0.0;
            EXPECT_EQ (priced->note.contains ("nothing in the chain limits peaks"), warns) << priced->note;
            EXPECT_EQ (p->detail.contains ("ceiling"), warns) << p->detail;
        }
}

TEST_F (LearnLoudness, TheTargetIsKeptInTheState)
{
    struct Case
    {
        std::optional<double> set;
        std::optional<double> kept;
    };
    // 2.0 is not accepted as a target, and setting it turns the target off instead of leaving the
    // earlier one.
    const Case cases[] = { { -16.0, -16.0 }, { -18.5, -18.5 }, { std::nullopt, std::nullopt }, { 2.0, std::nullopt } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set ? juce::String (*c.set) : juce::String ("off"));
        LirraProcessor source;
        // A different value goes in first, so a setter that ignored nullopt or 2.0 would show up
        // as -23. The -14 in restored does the same for loading.
        source.setLearnLoudnessTarget (-23.0);
        source.setLearnLoudnessTarget (c.set);
        EXPECT_EQ (source.learnLoudnessTarget(), c.kept);

        juce::MemoryBlock state;
        source.getStateInformation (state);
        LirraProcessor restored;
        restored.setLearnLoudnessTarget (-14.0);
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_EQ (restored.learnLoudnessTarget(), c.kept);
    }

    // Not an edit: an undo of a step taken before the target changed leaves it alone.
    {
        LirraProcessor p;
        p.setLearnLoudnessTarget (-16.0);
        smart::SmartCorrection correction;
        correction.active = true;
        correction.hpfHz = 90.0f;
        {
            // The step ends with this block, so the target change below falls outside it.
            const EditHistory::ScopedStep step (p.editHistory(), "Apply correction");
            p.setSmartCorrection (correction, smart::CorrectionReport {});
        }
        p.setLearnLoudnessTarget (-23.0);
        ASSERT_TRUE (p.editHistory().undo());
        EXPECT_FALSE (p.currentCorrection().active);
        EXPECT_EQ (p.learnLoudnessTarget(), -23.0);
    }

    // A stored value that is no target reads as off.
    LirraProcessor p;
    // Written straight into the state tree, past the setter, so the getter itself has to turn down
    // the text and the -300.
    p.parameterState().state.setProperty ("learnLoudness", "loud", nullptr);
    EXPECT_EQ (p.learnLoudnessTarget(), std::nullopt);
    p.parameterState().state.setProperty ("learnLoudness", -300.0, nullptr);
    EXPECT_EQ (p.learnLoudnessTarget(), std::nullopt);
}
} // namespace
} // namespace lirra::learn
