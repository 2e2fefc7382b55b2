/*
 * Runs Learn through a whole LirraProcessor as a host would: prepare, start, feed blocks to
 * processBlock, wait for the status, read the result. The analysis happens on another thread, so
 * the tests poll with waitFor after playing instead of reading the result straight away. Playing
 * before the capturing flag is up would lose audio, which is why a capture is begun through the
 * fixture's start step. Around that path the tests check what is kept in the saved state, how a
 * reference file is loaded or refused, that a capture leaves the sound alone, and how cancel, a
 * rate change or destruction ends it.
 */
#include "plugin/LirraProcessor.h"
#include "support/AnalysisSignals.h"
#include "learn/BalanceRanges.h"
#include "support/AllocationCounter.h"
#include "support/Waiting.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace lirra::learn
{
namespace
{
// One sample at this rate, 1.0 / rate, is also the tolerance for the analysed length further down.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using test::waitFor;

// googletest builds a new fixture for each test, so settings, references and results do not carry
// over from one test to the next.
struct ProcessorLearn : ::testing::Test
{
    // Held by pointer so that a test can swap in a fresh processor, as for a reopened session, or
    // destroy it in the middle of a capture.
    std::unique_ptr<LirraProcessor> processor = std::make_unique<LirraProcessor>();

    // Also called by hand after a test replaces the processor, because a new one has not been
    // prepared yet.
    void SetUp() override
    {
        processor->setPlayConfigDetails (2, 2, rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
    }

    // Plays whole blocks only and drops a shorter tail: 11 s at 48 kHz is 528000 samples, so 1031
    // blocks are played and 128 samples are not. Tests that need a capture to reach its length
    // therefore play a second more than that length.
    void play (double seconds)
    {
        test::VoicePlan plan;
        plan.seconds = seconds;
        const auto signal = test::vocalPassage (plan);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
        {
            // Refilled for each block, since processBlock writes its output into the same buffer.
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + start, blockSize);
            processor->processBlock (buffer, midi);
        }
    }

    void start()
    {
        processor->startLearn();
        // The flag goes up on the worker's side some time after the request. Blocks played before
        // that would not be captured, and the take would come out short.
        ASSERT_TRUE (waitFor ([this] { return processor->learn().capturingFlag().load(); }));
    }
};

TEST_F (ProcessorLearn, LengthIsAStatePropertyDefaulting20)
{
    EXPECT_DOUBLE_EQ (processor->learnSeconds(), 20.0);
    // Zero is a real choice, capture until stop, so it has to be stored as it is and not turned
    // back into the default.
    processor->setLearnSeconds (0.0);
    EXPECT_DOUBLE_EQ (processor->learnSeconds(), 0.0);
    EXPECT_TRUE (processor->parameterState().state.hasProperty ("learnSeconds"));
}

TEST_F (ProcessorLearn, CaptureThroughProcessBlockEndsWithAResult)
{
    processor->setLearnSeconds (10.0);
    start();
    EXPECT_EQ (processor->learnStatus(), LearnStatus::Busy);
    EXPECT_EQ (processor->learnResult(), nullptr);

    play (11.0);
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    const auto result = processor->learnResult();
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->ok) << result->note;
    // The surplus second played is not analysed: the length may differ from 10 s by one sample at
    // most.
    EXPECT_NEAR (result->measurements.analysedSeconds, 10.0, 1.0 / rate);

    processor->discardLearnResult();
    EXPECT_EQ (processor->learnStatus(), LearnStatus::Ready);
}

namespace
{
// A reference darker than the built-in balance above 2.5 kHz, so a take learned
// against it is proposed something the built-in balance would not propose.
std::shared_ptr<const ReferenceProfile> darkReference()
{
    auto p = std::make_shared<ReferenceProfile>();
    p->name = "dark take.wav";
    p->analysedSeconds = 20.0;
    p->voiceSeconds = 18.0;
    for (size_t i = 0; i < p->rangeDb.size(); ++i)
    {
        // Ranges 0 to 3 equal the built-in balance and those from index 4 up sit 8 dB lower, so a
        // difference in the proposals can only come from the upper ranges.
        p->rangeDb[i] = balanceRanges()[i].referenceDb - (i >= 4 ? 8.0f : 0.0f);
        p->rangeHeld[i] = true;
    }
    p->phraseSpreadDb = 6.0f;
    p->spectrumDb.assign (96, -10.0f);
    return p;
}

// Keeps the order of the proposals, so comparing two lists checks their sequence as well as their
// wording.
juce::StringArray titlesOf (const Recommendation& r)
{
    juce::StringArray titles;
    for (const auto& p : r.proposals)
        titles.add (p.title);
    return titles;
}
} // namespace

// The profile is kept in the plug-in state: a session reopened in a fresh
// processor learns against it without the file and proposes the same.
TEST_F (ProcessorLearn, TheReferenceSurvivesTheStateAndGivesTheSameProposals)
{
    // Has to come before start(): a capture uses the reference that was set when it began.
    processor->setLearnReference (darkReference());
    processor->setLearnSeconds (10.0);
    start();
    play (11.0);
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    const auto first = processor->learnResult();
    ASSERT_TRUE (first != nullptr && first->ok);
    EXPECT_EQ (first->referenceName, "dark take.wav");
    EXPECT_FALSE (first->eqBands.empty()) << "the dark reference calls for a cut above 2.5 kHz";

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // The first result is still read after its processor is gone, so the pointer taken above has
    // to keep it alive by itself.
    processor = std::make_unique<LirraProcessor>();
    SetUp();
    // Shows that the new processor starts without a reference, so the one found below can only
    // have come from the state.
    EXPECT_EQ (processor->learnReference(), nullptr);
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (processor->learnReference(), nullptr);
    EXPECT_EQ (processor->learnReference()->name, "dark take.wav");

    // Saved again, the state is the same bytes.
    juce::MemoryBlock again;
    processor->getStateInformation (again);
    EXPECT_EQ (again, state);

    processor->setLearnSeconds (10.0);
    start();
    play (11.0);
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    const auto second = processor->learnResult();
    ASSERT_TRUE (second != nullptr && second->ok);
    EXPECT_EQ (titlesOf (*second), titlesOf (*first));
    EXPECT_EQ (second->eqBands.size(), first->eqBands.size());

    // Undo steps do not carry it, and clearing it clears it from the state too.
    EXPECT_FALSE (processor->captureSettings().getChildWithName (referenceProfileType).isValid());
    // The snapshot holds no reference, and putting it back must not be taken as a wish to remove
    // the current one.
    processor->restoreSettings (processor->captureSettings());
    EXPECT_TRUE (processor->parameterState().state.getChildWithName (referenceProfileType).isValid())
        << "an undo step put back leaves the reference as it is";
    processor->setLearnReference (nullptr);
    EXPECT_FALSE (processor->parameterState().state.getChildWithName (referenceProfileType).isValid());
}

TEST_F (ProcessorLearn, AStateWithABrokenProfileFallsBackToTheBuiltInBalance)
{
    processor->setLearnReference (darkReference());
    // A ValueTree is a handle to shared data, so the edit below changes the processor's own state
    // and not a copy.
    auto tree = processor->parameterState().state.getChildWithName (referenceProfileType);
    // Three values are too few: darkReference() fills ranges at index 4 and above as well.
    tree.setProperty ("rangesDb", "1 2 3", nullptr);
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    processor = std::make_unique<LirraProcessor>();
    SetUp();
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (processor->learnReference(), nullptr);
    // The rejected profile is taken out of the state too, so the next save does not carry it
    // along.
    EXPECT_FALSE (processor->parameterState().state.getChildWithName (referenceProfileType).isValid());
}

namespace
{
void writeWav (const juce::File& target, const std::vector<float>& samples)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    target.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the stream and completes the WAV header when it is destroyed, so the
    // file is ready to read once this function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (target), rate, 1, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    const float* channels[] { samples.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size())));
}
} // namespace

// Load reference...: measured on the loader's thread while the audio runs without
// allocating; each file that cannot be a reference is refused with the analysis
// message and the reference there was stays.
TEST_F (ProcessorLearn, AReferenceIsLoadedOffTheAudioThreadAndBadFilesAreRefused)
{
    // Used only for its unique path, which becomes a folder here. The folder is removed with its
    // contents at the end of the test.
    const juce::TemporaryFile folderFile;
    const auto folder = folderFile.getFile();
    ASSERT_TRUE (folder.createDirectory());
    test::VoicePlan plan;
    plan.seconds = 8.0;
    writeWav (folder.getChildFile ("liked.wav"), test::vocalPassage (plan));
    plan.seconds = 2.0;
    writeWav (folder.getChildFile ("short.wav"), test::vocalPassage (plan));
    // Six seconds, well over the 3 s an analysis needs, so the refusal is for silence and not for
    // length.
    writeWav (folder.getChildFile ("silent.wav"), std::vector<float> (static_cast<size_t> (rate * 6), 0.0f));
    folder.getChildFile ("notes.wav").replaceWithText ("not audio");
    folder.getChildFile ("a folder.wav").createDirectory();

    ASSERT_TRUE (processor->loadLearnReference (folder.getChildFile ("liked.wav")));
    EXPECT_FALSE (processor->loadLearnReference (folder.getChildFile ("liked.wav")) && processor->isReferenceLoading())
        << "a second load while one runs is refused";
    // The audio runs meanwhile, and processBlock allocates nothing.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long allocations = 0;
    // The wait doubles as the audio loop: each poll plays one block until the loader is finished.
    // The counter is per thread and read just around processBlock, so neither the loader's
    // allocations nor those of the test itself are counted.
    ASSERT_TRUE (test::waitFor ([&]
    {
        const long before = test::allocationsOnThisThread();
        processor->processBlock (buffer, midi);
        allocations += test::allocationsOnThisThread() - before;
        return ! processor->isReferenceLoading();
    }, 30000)) << "the reference was not measured in 30 s";
    EXPECT_EQ (allocations, 0);
    const auto loaded = processor->finishReferenceLoad();
    ASSERT_TRUE (loaded.ready);
    ASSERT_NE (loaded.profile, nullptr) << loaded.message;
    ASSERT_NE (processor->learnReference(), nullptr);
    EXPECT_EQ (processor->learnReference()->name, "liked.wav");
    EXPECT_FALSE (processor->finishReferenceLoad().ready) << "an outcome is taken once";

    // The messages are matched as parts of the whole text. The one for short.wav leaves out the
    // measured seconds at its front, which depend on the analysis.
    const struct { const char* name; const char* message; } refused[] = {
        { "notes.wav", "\"notes.wav\" is not a WAV, AIFF or FLAC recording." },
        { "short.wav", "s of vocal signal was detected; at least 3 s are needed." },
        { "silent.wav", "Only digital silence was received." },
        { "a folder.wav", "is not a file that can be read." },
        { "missing.wav", "is not a file that can be read." },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        // Accepted even for a missing file or a folder: the refusal comes with the outcome, not
        // from this call.
        ASSERT_TRUE (processor->loadLearnReference (folder.getChildFile (c.name)));
        ASSERT_TRUE (test::waitFor ([this] { return ! processor->isReferenceLoading(); }, 30000)) << "no outcome in 30 s";
        const auto outcome = processor->finishReferenceLoad();
        ASSERT_TRUE (outcome.ready);
        EXPECT_EQ (outcome.profile, nullptr);
        EXPECT_TRUE (outcome.message.contains (c.message)) << outcome.message;
        ASSERT_NE (processor->learnReference(), nullptr);
        EXPECT_EQ (processor->learnReference()->name, "liked.wav") << "the previous reference is kept";
    }
    folder.deleteRecursively();
}

TEST_F (ProcessorLearn, TheCaptureKnowsTheDeEsserKnobs)
{
    // A passage without sibilants under the de-esser as its knobs stand at the start.
    processor->setParameterPlain ("dsOn", 1.0f);
    processor->setParameterPlain ("dsRange", 4.5f);
    processor->setParameterPlain ("dsFreq", 7300.0f);
    processor->setLearnSeconds (10.0);
    start();
    processor->setParameterPlain ("dsRange", 9.0f);  // after the start: not this capture's
    play (11.0);
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    const auto result = processor->learnResult();
    ASSERT_TRUE (result != nullptr && result->ok);
    ASSERT_TRUE (result->dsRelaxes);
    EXPECT_FLOAT_EQ (result->dsFreq, 7300.0f);
    const auto relief = std::find_if (result->proposals.begin(), result->proposals.end(),
                                      [] (const Proposal& p) { return p.kind == ProposalKind::DeEsser; });
    ASSERT_NE (relief, result->proposals.end());
    // The 4.5 dB is the range at the start. Had the knobs been read when the capture ended, this
    // would say 9.0 dB.
    EXPECT_EQ (relief->detail, "range 4.5 dB to 0.0 dB; its other settings stay");
}

// Plays a passage through a processor, block by block, on a thread of its own
// (standing in for the host's audio thread), faster than real time.
std::vector<float> renderOnAudioThread (LirraProcessor& p, const std::vector<float>& signal)
{
    // Holds the left channel and then the right, each as long as the signal. With 1008000 samples,
    // the right channel's second block begins at 1008000 + 512. The last 384 samples of each
    // channel do not fill a block and stay zero.
    std::vector<float> out (signal.size() * 2, 0.0f);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + start, blockSize);
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                std::copy_n (buffer.getReadPointer (ch), blockSize, out.data() + static_cast<size_t> (ch) * signal.size() + start);
        }
    });
    // The thread writes into out by reference, so it has to end before out is returned.
    audio.join();
    return out;
}

TEST_F (ProcessorLearn, TwentySecondsOfSingingGiveProposalsAndLearnNeverChangesTheSound)
{
    test::VoicePlan plan;
    plan.seconds = 21.0;
    // play() keeps the default plan, which has no sibilants; the event count at the end of this
    // test needs some.
    plan.sibilantEvery = 1.7;
    const auto signal = test::vocalPassage (plan);

    // A processor that does not learn gives the expected output. Both start freshly prepared with
    // the same settings, so the two renders can be compared sample for sample without a tolerance.
    LirraProcessor reference;
    reference.setPlayConfigDetails (2, 2, rate, blockSize);
    reference.prepareToPlay (rate, blockSize);
    const auto expected = renderOnAudioThread (reference, signal);

    processor->setLearnSeconds (20.0);
    start();
    const auto heard = renderOnAudioThread (*processor, signal);
    EXPECT_TRUE (heard == expected) << "the capture changed the output";

    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    const auto result = processor->learnResult();
    ASSERT_NE (result, nullptr);
    ASSERT_TRUE (result->ok) << result->note;
    EXPECT_NEAR (result->measurements.analysedSeconds, 20.0, 1.0 / rate);
    ASSERT_FALSE (result->proposals.empty());
    EXPECT_EQ (result->proposals.back().kind, ProposalKind::Compressor);
    EXPECT_GT (result->measurements.sibilantEvents, 3);
}

TEST_F (ProcessorLearn, CancelAndRateChangeReturnToReady)
{
    start();
    play (1.0);
    processor->cancelLearn();
    // Cancelling is a request that the worker carries out later, hence the wait.
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::Ready; }));

    start();
    play (1.0);
    // A take cannot mix two sample rates, so a new rate during a capture drops it and leaves no
    // result.
    processor->prepareToPlay (96000.0, blockSize);
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::Ready; }));
    EXPECT_EQ (processor->learnResult(), nullptr);
}

TEST_F (ProcessorLearn, AppliedCorrectionShowsWhenThereIsNoResult)
{
    smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 90.0f;
    processor->setSmartCorrection (correction, smart::CorrectionReport {});
    EXPECT_EQ (processor->learnStatus(), LearnStatus::Applied);

    start();
    play (1.0);
    // One second is under the 3 s an analysis needs, yet the failed take still counts as
    // ResultReady and hides Applied until it is discarded.
    processor->stopLearn();
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() == LearnStatus::ResultReady; }));
    processor->discardLearnResult();
    EXPECT_EQ (processor->learnStatus(), LearnStatus::Applied);
}

TEST_F (ProcessorLearn, DestructionDuringCaptureIsClean)
{
    start();
    play (2.0);
    const auto before = std::chrono::steady_clock::now();
    // About 18 s of the default 20 s are still to come and no more audio will arrive, so
    // destruction has to break the capture off instead of waiting for it to fill.
    processor.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::seconds (4));
}
} // namespace
} // namespace lirra::learn
