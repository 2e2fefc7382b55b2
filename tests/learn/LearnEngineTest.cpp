#include "plugin/LirraProcessor.h"
#include "learn/BalanceRanges.h"
#include "learn/LearnEngine.h"
#include "support/AnalysisSignals.h"
#include "support/AllocationCounter.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace
{
int* volatile sink = nullptr;
} // namespace

namespace lirra::learn
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using test::waitFor;
using test::waitForPasses;

std::vector<float> vocal (double seconds)
{
    test::VoicePlan plan;
    plan.sampleRate = rate;
    plan.seconds = seconds;
    return test::vocalPassage (plan);
}

// The engine outlives the processor whose capture step feeds it.
struct LearnFixture : ::testing::Test
{
    std::unique_ptr<LearnEngine> engine = std::make_unique<LearnEngine>();
    std::unique_ptr<LirraProcessor> processor = std::make_unique<LirraProcessor>();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor->setPlayConfigDetails (2, 2, rate, blockSize);
        processor->engine().connectCapture (&engine->captureQueue(), &engine->capturingFlag());
        processor->prepareToPlay (rate, blockSize);
        engine->setSampleRate (rate);
    }

    void TearDown() override
    {
        if (engine != nullptr)
            engine->shutdownCapture();
        processor.reset();
    }

    // What the processor's prepare step does.
    void prepare (double newRate)
    {
        engine->setSampleRate (newRate);
        processor->prepareToPlay (newRate, blockSize);
    }

    LearnEngine& learn() { return *engine; }

    // Plays `signal` through processBlock, the same on both channels.
    void play (const std::vector<float>& signal)
    {
        for (size_t start = 0; start < signal.size(); start += blockSize)
        {
            const int n = static_cast<int> (std::min<size_t> (blockSize, signal.size() - start));
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + start, n);
            const long before = test::allocationsOnThisThread();
            processor->processBlock (buffer, midi);
            allocationsInProcessBlock += test::allocationsOnThisThread() - before;
        }
    }

    long allocationsInProcessBlock = 0; // counted on this (the audio) thread only

    void startAndWait (double seconds = 20.0)
    {
        engine->requestStart (seconds);
        ASSERT_TRUE (waitFor ([this] { return learn().capturingFlag().load(); }));
    }

    bool waitDone() { return waitFor ([this] { return learn().state() == LearnState::Done; }, 60000); }
};

TEST_F (LearnFixture, QueueIsFedOnlyWhileCapturing)
{
    const auto signal = vocal (1.0);
    play (signal);
    EXPECT_EQ (learn().captureQueue().available(), 0);
    EXPECT_EQ (learn().state(), LearnState::Idle);

    startAndWait();
    play (signal);
    EXPECT_TRUE (waitFor ([this] { return learn().capturedSeconds() >= 0.99; }));
    EXPECT_LT (learn().secondsSinceAudio(), 5.0);

    learn().requestCancel();
    ASSERT_TRUE (waitFor ([this] { return learn().state() == LearnState::Idle; }));
    play (signal);
    EXPECT_EQ (learn().captureQueue().available(), 0);
}

TEST_F (LearnFixture, FullCaptureEndsWithMeasurements)
{
    startAndWait (10.0);
    EXPECT_DOUBLE_EQ (learn().learnSeconds(), 10.0);

    // Two seconds more than the length: the surplus is discarded.
    play (vocal (12.0));
    ASSERT_TRUE (waitDone());

    const auto result = learn().takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->ok) << result->note;
    EXPECT_TRUE (result->note.isEmpty());
    EXPECT_NEAR (result->measurements.analysedSeconds, 10.0, 1.0 / rate);
    EXPECT_GT (result->measurements.activeSeconds, 3.0);
    EXPECT_GT (result->measurements.pitchMedianHz, 140.0f);
    EXPECT_LT (result->measurements.pitchMedianHz, 270.0f);
    EXPECT_NEAR (learn().capturedSeconds(), 10.0, 1.0 / rate);
    EXPECT_EQ (learn().totalDroppedSamples(), 0);

    learn().discardResult();
    EXPECT_EQ (learn().state(), LearnState::Idle);
    EXPECT_EQ (learn().takeResult(), nullptr);
}

// The reference is taken as a capture starts: one set while it runs waits for
// the next capture, and the capture keeps the one it started with.
TEST_F (LearnFixture, ACaptureIsLearnedAgainstTheReferenceSetWhenItStarted)
{
    auto profile = std::make_shared<ReferenceProfile>();
    profile->name = "liked.wav";
    for (size_t i = 0; i < profile->rangeDb.size(); ++i)
    {
        profile->rangeDb[i] = balanceRanges()[i].referenceDb;
        profile->rangeHeld[i] = true;
    }
    learn().setReference (profile);
    startAndWait (5.0);
    learn().setReference (nullptr);
    EXPECT_EQ (learn().reference(), nullptr);
    play (vocal (6.0));
    ASSERT_TRUE (waitDone());
    auto result = learn().takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->referenceName, "liked.wav");

    startAndWait (5.0);
    play (vocal (6.0));
    ASSERT_TRUE (waitDone());
    result = learn().takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->referenceName.isEmpty());
    EXPECT_EQ (allocationsInProcessBlock, 0);
}

TEST_F (LearnFixture, StopAfterTwoSecondsFailsWithTheMeasurementMessage)
{
    startAndWait();
    play (vocal (2.0));
    ASSERT_TRUE (waitFor ([this] { return learn().capturedSeconds() >= 1.99; }));
    learn().requestStop();
    ASSERT_TRUE (waitDone());

    const auto result = learn().takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_FALSE (result->ok);
    EXPECT_TRUE (result->note.isNotEmpty());
    EXPECT_EQ (result->note, result->measurements.message);
    EXPECT_TRUE (result->note.contains ("at least 3 s are needed")) << result->note;
}

TEST_F (LearnFixture, CancelDropsTheCapture)
{
    startAndWait();
    play (vocal (1.0));
    learn().requestCancel();
    ASSERT_TRUE (waitFor ([this] { return learn().state() == LearnState::Idle; }));
    EXPECT_FALSE (learn().capturingFlag().load());
    EXPECT_EQ (learn().takeResult(), nullptr);
}

TEST_F (LearnFixture, SampleRateChangeWhileCapturingCancels)
{
    startAndWait();
    play (vocal (1.0));
    prepare (44100.0);
    ASSERT_TRUE (waitFor ([this] { return learn().state() == LearnState::Idle; }));
    EXPECT_FALSE (learn().capturingFlag().load());
    EXPECT_EQ (learn().takeResult(), nullptr);

    // The same rate again is no change.
    startAndWait();
    prepare (44100.0);
    ASSERT_TRUE (waitForPasses (learn())) << "the worker ran no pass after the second prepare";
    EXPECT_EQ (learn().state(), LearnState::Capturing);
}

TEST_F (LearnFixture, NewStartDropsTheEarlierResultAtOnce)
{
    startAndWait();
    play (vocal (1.0));
    learn().requestStop();
    ASSERT_TRUE (waitDone());
    ASSERT_NE (learn().takeResult(), nullptr);

    startAndWait();
    EXPECT_EQ (learn().takeResult(), nullptr);
}

TEST_F (LearnFixture, DestructionDuringCaptureIsClean)
{
    startAndWait();
    learn().captureQueue().push (vocal (5.0).data(), 5 * 48000);
    std::atomic<bool> stopAudio { false };
    std::atomic<int> played { 0 };
    std::thread audio ([this, &stopAudio, &played] {
        const auto signal = vocal (0.5);
        while (! stopAudio.load())
        {
            play (signal);
            ++played;
        }
    });
    // The capture is fed from the audio thread and the worker drains it.
    EXPECT_TRUE (waitFor ([&] { return played.load() >= 2; })) << "the audio thread played nothing in 30 s";
    EXPECT_TRUE (waitForPasses (learn()));
    // The owner's order: stop the capture, then the audio, then the engine.
    engine->shutdownCapture();
    stopAudio.store (true);
    audio.join();
    processor->engine().connectCapture (nullptr, nullptr);

    const auto before = std::chrono::steady_clock::now();
    engine.reset();
    EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::seconds (4));
}

TEST_F (LearnFixture, CaptureDoesNotAllocateOnTheAudioThread)
{
    startAndWait();
    const auto signal = vocal (1.0);
    play (signal);  // first blocks may set things up

    // The counter sees an allocation made here.
    const long before = test::allocationsOnThisThread();
    sink = new int (1);  // through a volatile, so the pair is not elided
    delete sink;
    ASSERT_EQ (test::allocationsOnThisThread() - before, 1);

    allocationsInProcessBlock = 0;
    play (signal);
    EXPECT_EQ (allocationsInProcessBlock, 0);
    EXPECT_TRUE (waitFor ([this] { return learn().capturedSeconds() >= 1.99; }));
}

TEST (LearnEngine, StartClampsTheLength)
{
    struct Case { double requested, expected; };
    const Case cases[] = { { 1.0, 3.0 }, { 500.0, 120.0 }, { 20.0, 20.0 }, { 0.0, 0.0 }, { -5.0, 0.0 } };

    LearnEngine engine;
    for (const auto& c : cases)
    {
        engine.requestStart (c.requested);
        EXPECT_DOUBLE_EQ (engine.learnSeconds(), c.expected) << c.requested;
    }
    engine.requestCancel();
}

TEST (LearnEngine, DroppedSamplesAreCountedAndNoted)
{
    LearnEngine engine;
    engine.setSampleRate (rate);
    engine.requestStart (20.0);
    ASSERT_TRUE (waitFor ([&] { return engine.capturingFlag().load(); }));

    // One push of more than the whole queue: the surplus cannot fit.
    test::VoicePlan plan;
    plan.seconds = 23.0;
    const auto signal = test::vocalPassage (plan);
    const int surplus = static_cast<int> (signal.size()) - LearnEngine::queueCapacity;
    ASSERT_GT (surplus, 0);
    engine.captureQueue().push (signal.data(), static_cast<int> (signal.size()));

    ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Done; }, 60000));
    EXPECT_GE (engine.totalDroppedSamples(), surplus);

    const auto result = engine.takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_TRUE (result->ok) << result->note;
    EXPECT_EQ (result->note, juce::String (engine.totalDroppedSamples())
                                 + " samples could not be captured (system busy); results use the rest.");
}

TEST (LearnEngine, UntilStopEndsByItselfAfter120Seconds)
{
    LearnEngine engine;
    engine.setSampleRate (rate);
    engine.requestStart (0.0);
    ASSERT_TRUE (waitFor ([&] { return engine.capturingFlag().load(); }));

    // 125 s of audio, paced so that the queue never overflows.
    test::VoicePlan plan;
    plan.seconds = 5.0;
    const auto signal = test::vocalPassage (plan);
    for (int i = 0; i < 25 && engine.state() == LearnState::Capturing; ++i)
    {
        ASSERT_TRUE (waitFor ([&] { return engine.captureQueue().available() < 100000; }));
        engine.captureQueue().push (signal.data(), static_cast<int> (signal.size()));
    }

    ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Done; }, 60000));
    EXPECT_DOUBLE_EQ (engine.capturedSeconds(), 120.0);
    EXPECT_EQ (engine.totalDroppedSamples(), 0);
    const auto result = engine.takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_NEAR (result->measurements.analysedSeconds, 120.0, 1.0e-9);
}

TEST (LearnEngine, ACaptureEndsOnItsSampleCountWhateverTheLength)
{
    // Lengths whose seconds times the rate are not a whole number of samples: the
    // capture holds the truncated count and must end on it.
    const struct
    {
        double rate, seconds;
    } cases[] = { { 44100.0, 4.1 }, { 48000.0, 8.2 }, { 96000.0, 5.1 }, { 48000.0, 4.0 } };

    for (const auto& c : cases)
    {
        LearnEngine engine;
        engine.setSampleRate (c.rate);
        engine.requestStart (c.seconds);
        ASSERT_TRUE (waitFor ([&] { return engine.capturingFlag().load(); }));

        test::VoicePlan plan;
        plan.sampleRate = c.rate;
        plan.seconds = c.seconds + 0.5;
        const auto signal = test::vocalPassage (plan);
        engine.captureQueue().push (signal.data(), static_cast<int> (signal.size()));

        ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Done; }, 10000))
            << c.seconds << " s at " << c.rate << " Hz, captured " << engine.capturedSeconds();
        const auto result = engine.takeResult();
        ASSERT_NE (result, nullptr);
        EXPECT_DOUBLE_EQ (result->measurements.analysedSeconds, std::floor (c.seconds * c.rate) / c.rate);
    }
}

TEST (LearnEngine, ARateChangeWhileACaptureStartsIsNotMissed)
{
    // The host changes the rate just after Learn was pressed, often while the worker
    // is still starting the capture. Afterwards a capture either runs at the new rate
    // or was cancelled; it never goes on at the old one.
    LearnEngine engine;
    double hostRate = 48000.0;
    engine.setSampleRate (hostRate);
    for (int i = 0; i < 50; ++i)
    {
        engine.requestStart (20.0);
        std::this_thread::sleep_for (std::chrono::microseconds ((i * 37) % 400));
        hostRate = hostRate == 48000.0 ? 44100.0 : 48000.0;
        engine.setSampleRate (hostRate);

        // Any cancel the rate change raised has been taken.
        ASSERT_TRUE (waitForPasses (engine)) << "round " << i;
        if (engine.state() == LearnState::Capturing)
        {
            ASSERT_EQ (engine.captureSampleRate(), hostRate) << "round " << i;
        }
        engine.requestCancel();
        ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Idle; }));
    }
}

// Audio arriving at least as fast as the worker analyses (an offline render, a
// slow machine): every pass still ends, so progress and the time of the last
// audio are published and Stop is taken long before the length is reached.
TEST (LearnEngine, AFloodOfAudioStillLetsPassesEndAndStopFinishEarly)
{
    LearnEngine engine;
    engine.requestStart (0.0);  // until stop: at most 120 s
    ASSERT_TRUE (waitFor ([&] { return engine.capturingFlag().load(); }));

    test::VoicePlan plan;
    plan.seconds = 1.0;
    const auto signal = test::vocalPassage (plan);
    std::atomic<bool> flooding { true };
    // As the engine's capture step does: pushes only while the flag is set.
    std::thread producer ([&] {
        while (flooding.load())
            if (engine.capturingFlag().load())
                engine.captureQueue().push (signal.data(), static_cast<int> (signal.size()));
    });

    const bool progressed = waitFor ([&] { return engine.capturedSeconds() > 0.0 && engine.secondsSinceAudio() < 1.0; }, 5000);
    const auto seenAt = engine.capturedSeconds();
    engine.requestStop();
    const bool done = waitFor ([&] { return engine.state() == LearnState::Done; }, 60000);
    flooding.store (false);
    producer.join();

    EXPECT_TRUE (progressed) << "no pass ended while the audio kept coming";
    ASSERT_TRUE (done);
    const auto result = engine.takeResult();
    ASSERT_NE (result, nullptr);
    EXPECT_LT (result->measurements.analysedSeconds, 120.0) << "Stop was not taken before the cap";
    EXPECT_GE (result->measurements.analysedSeconds, seenAt);
    EXPECT_GT (engine.totalDroppedSamples(), 0) << "the flood overfilled the queue";
}

// Learn pressed and Cancel pressed at once: whether or not the worker took the
// start first, the cancel is the later press and ends with no capture.
TEST (LearnEngine, CancelRightAfterStartLeavesNoCapture)
{
    LearnEngine engine;
    for (int i = 0; i < 60; ++i)
    {
        engine.requestStart (10.0);
        engine.requestCancel();
        // Both requests are woken for at once; the worker has taken both.
        ASSERT_TRUE (waitForPasses (engine)) << "press " << i;
        ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Idle; }, 10000)) << "press " << i;
        ASSERT_FALSE (engine.capturingFlag().load()) << "press " << i;
    }
}

TEST (LearnEngine, NoAudioMeansWaiting)
{
    LearnEngine engine;
    engine.requestStart (10.0);
    ASSERT_TRUE (waitFor ([&] { return engine.state() == LearnState::Capturing; }));
    ASSERT_TRUE (waitForPasses (engine, 3));
    EXPECT_DOUBLE_EQ (engine.capturedSeconds(), 0.0);
    EXPECT_GE (engine.secondsSinceAudio(), 1.0e9);
}
} // namespace
} // namespace lirra::learn

namespace lirra::learn
{
namespace
{
// Stands in for the render after Apply: records what it was given and on which thread.
struct RecordingRender : AppliedLoudness
{
    mutable std::atomic<int> calls { 0 };
    mutable std::vector<float> given;
    mutable double givenRate = 0.0;
    mutable std::thread::id thread;

    LoudnessAfter measure (const Recommendation& r, const float* mono, size_t count, double sampleRate) const override
    {
        given.assign (mono, mono + count);
        givenRate = sampleRate;
        thread = std::this_thread::get_id();
        calls.fetch_add (1);
        return { r.ok, -20.5, -7.25f };
    }
};

// A capture given a render keeps exactly the audio it analyses (the mono mix after
// the input stage) and hands it over once, on the worker, after an ok analysis.
TEST_F (LearnFixture, TheRenderAfterApplyGetsTheAnalysedAudioOnce)
{
    struct Case
    {
        const char* name;
        double length, played;
        bool stop;
        double kept;  // seconds handed over; 0: no call
    };
    const Case cases[] = {
        { "the length reached", 5.0, 6.0, false, 5.0 },
        { "stopped early", 20.0, 4.0, true, 4.0 },
        { "until stop, stopped", 0.0, 4.5, true, 4.5 },
        { "too little audio", 20.0, 1.0, true, 0.0 },
    };
    const auto signal = vocal (6.0);
    processor->setParameterPlain ("inGain", 6.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto render = std::make_shared<RecordingRender>();
        engine->requestStart (c.length, {}, render);
        ASSERT_TRUE (waitFor ([this] { return learn().capturingFlag().load(); }));
        const std::vector<float> part (signal.begin(), signal.begin() + static_cast<std::ptrdiff_t> (c.played * rate));
        play (part);
        if (c.stop)
        {
            ASSERT_TRUE (waitFor ([&] { return learn().capturedSeconds() >= c.played - 0.001; }));
            learn().requestStop();
        }
        ASSERT_TRUE (waitDone());
        const auto result = learn().takeResult();
        ASSERT_NE (result, nullptr);

        if (c.kept == 0.0)
        {
            EXPECT_FALSE (result->ok);
            EXPECT_EQ (render->calls.load(), 0);
            EXPECT_FALSE (result->loudnessMeasured);
            continue;
        }
        ASSERT_TRUE (result->ok) << result->note;
        ASSERT_EQ (render->calls.load(), 1);
        EXPECT_NE (render->thread, std::this_thread::get_id());
        EXPECT_EQ (render->givenRate, rate);
        ASSERT_EQ (render->given.size(), static_cast<size_t> (c.kept * rate));
        // After the input gain: the same samples 6 dB up.
        const float gain = juce::Decibels::decibelsToGain (6.0f);
        for (size_t i = 0; i < render->given.size(); i += 997)
            ASSERT_NEAR (render->given[i], signal[i] * gain, 1.0e-4f) << i;
        EXPECT_TRUE (result->loudnessMeasured);
        EXPECT_DOUBLE_EQ (result->loudnessAfterLufs, -20.5);
        EXPECT_FLOAT_EQ (result->truePeakAfterDb, -7.25f);
        // The result keeps both, to measure another choice of proposals again.
        EXPECT_EQ (result->afterApply, render);
        ASSERT_NE (result->capture, nullptr);
        EXPECT_TRUE (*result->capture == render->given);
    }
}
} // namespace
} // namespace lirra::learn
