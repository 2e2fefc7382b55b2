#include "dsp/StripEngine.h"
#include "support/Signals.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

// The engine on one thread, the editor's side (meters and analyser queues) on another.
// Run under the thread sanitizer (scripts/sanitize.sh) this also proves the sharing is race-free.
namespace lirra
{
namespace
{
constexpr double fs = 48000.0;
constexpr int oneSecond = 48000;

// Every section and both dynamic bands on, with settings that make them all work.
ParameterSnapshot everythingOn()
{
    ParameterSnapshot s;
    s.eqOn = s.dsOn = s.cpOn = true;
    s.eq.b2Gain = 6.0f;
    s.eq.d1On = true;
    s.eq.d1Freq = 800.0f;
    s.eq.d2On = true;
    s.eq.d2Freq = 5000.0f;
    s.ds.dsSens = 1.0f;
    s.cp.cpThresh = -30.0f;
    s.cp.cpRatio = 4.0f;
    return s;
}

std::vector<float> voiceLike (int n)
{
    auto x = test::sine (220.0, fs, n, 0.4f);
    const auto hiss = test::whiteNoise (n, 0.1f, 7);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] += hiss[(size_t) i];
    return x;
}

// What the reader thread saw.
struct ReaderResult
{
    float inPeak = 0.0f, outPeak = 0.0f;
    std::int64_t preDrained = 0, postDrained = 0;
    std::int64_t nonFinite = 0;
    int polls = 0;
};

struct AudioResult
{
    std::int64_t processed = 0;
};

// Processes one second in chunks of varying size (1..512) on the calling thread.
AudioResult runAudio (StripEngine& engine, const std::vector<float>& signal)
{
    AudioResult result;
    std::vector<float> left (StripEngine::maxChunk), right (StripEngine::maxChunk);
    const int sizes[] = { 512, 480, 1, 64, 333, 512, 128, 7 };
    const int total = static_cast<int> (signal.size());

    for (int start = 0, k = 0; start < total; ++k)
    {
        const int n = std::min (sizes[k % 8], total - start);
        std::copy (signal.begin() + start, signal.begin() + start + n, left.begin());
        std::copy (signal.begin() + start, signal.begin() + start + n, right.begin());
        engine.process (left.data(), right.data(), n);
        start += n;
        result.processed += n;
    }
    return result;
}

// Polls every meter field and drains both queues until `stop` is set, then drains once more.
// With `flipAnalyser` it also toggles the analyser switch on each poll.
ReaderResult runReader (StripEngine& engine, const std::atomic<bool>& stop, bool flipAnalyser,
                        std::atomic<bool>& started)
{
    ReaderResult r;
    MeterBlock& m = engine.meters();
    std::vector<float> buffer (1024);

    auto check = [&r] (float v) { if (! std::isfinite (v)) ++r.nonFinite; };

    auto drain = [&] (SampleFifo& queue, std::int64_t& count)
    {
        for (int k; (k = queue.pop (buffer.data(), 1024)) > 0;)
        {
            count += k;
            for (int i = 0; i < k; ++i)
                check (buffer[(size_t) i]);
        }
    };

    auto poll = [&]
    {
        r.inPeak = std::max ({ r.inPeak, MeterBlock::take (m.inPeakL), MeterBlock::take (m.inPeakR) });
        r.outPeak = std::max ({ r.outPeak, MeterBlock::take (m.outPeakL), MeterBlock::take (m.outPeakR) });

        for (auto* field : { &m.inRms, &m.dynGr1, &m.dynGr2, &m.deEssReduction,
                             &m.compGr, &m.compInPeak, &m.compOutPeak })
            check (MeterBlock::take (*field));

        for (auto* field : { &m.deEssLevel, &m.deEssThreshold, &m.compLevel, &m.compAutoMakeup })
            check (field->load (std::memory_order_relaxed));

        drain (engine.preEqQueue(), r.preDrained);
        drain (engine.postEqQueue(), r.postDrained);
        ++r.polls;
    };

    while (! stop.load (std::memory_order_acquire))
    {
        poll();
        started.store (true);
        if (flipAnalyser)
            m.analyserEnabled.store ((r.polls & 1) != 0, std::memory_order_relaxed);
        std::this_thread::yield();
    }
    poll();
    return r;
}

struct Run
{
    AudioResult audio;
    ReaderResult reader;
    bool readerWasThere = false;
};

Run runBoth (StripEngine& engine, bool flipAnalyser)
{
    const auto signal = voiceLike (oneSecond);
    std::atomic<bool> stop { false };
    Run run;

    std::atomic<bool> readerStarted { false };
    std::thread reader ([&] { run.reader = runReader (engine, stop, flipAnalyser, readerStarted); });
    std::thread audio ([&]
    {
        // On a busy machine the reader may start only after a whole second of audio
        // was processed; the two must overlap.
        run.readerWasThere = test::waitFor ([&] { return readerStarted.load(); }, 30000);
        run.audio = runAudio (engine, signal);
        stop.store (true, std::memory_order_release);
    });
    audio.join();
    reader.join();
    return run;
}

StripEngine& preparedEngine (StripEngine& engine)
{
    engine.prepare (fs);
    engine.setSnapshot (everythingOn());
    engine.meters().analyserEnabled = true;
    return engine;
}
} // namespace

TEST (EngineConcurrency, ReaderSeesMetersAndEverySampleThatWasNotDropped)
{
    StripEngine engine;
    preparedEngine (engine);

    const auto run = runBoth (engine, false);
    ASSERT_TRUE (run.readerWasThere) << "the meter reader did not start within 30 s";

    EXPECT_EQ (run.audio.processed, oneSecond);
    EXPECT_GT (run.reader.polls, 1);
    EXPECT_GT (run.reader.inPeak, 0.3f);
    EXPECT_GT (run.reader.outPeak, 0.0f);
    EXPECT_EQ (run.reader.nonFinite, 0);

    // The analyser was on throughout and the routing never changed, so each chunk
    // pushed its full length into both queues.
    EXPECT_EQ (run.reader.preDrained, run.audio.processed - (std::int64_t) engine.preEqQueue().droppedCount());
    EXPECT_EQ (run.reader.postDrained, run.audio.processed - (std::int64_t) engine.postEqQueue().droppedCount());
    EXPECT_EQ (engine.invalidBlockCount(), 0);
}

TEST (EngineConcurrency, AnalyserSwitchFlippedByReaderWhileAudioRuns)
{
    StripEngine engine;
    preparedEngine (engine);

    const auto run = runBoth (engine, true);
    ASSERT_TRUE (run.readerWasThere) << "the meter reader did not start within 30 s";

    EXPECT_EQ (run.reader.nonFinite, 0);
    EXPECT_GT (run.reader.outPeak, 0.0f);
    // Chunks processed while the switch was off push nothing, so at most everything arrives.
    EXPECT_LE (run.reader.preDrained + (std::int64_t) engine.preEqQueue().droppedCount(), run.audio.processed);
    EXPECT_LE (run.reader.postDrained + (std::int64_t) engine.postEqQueue().droppedCount(), run.audio.processed);
    EXPECT_EQ (engine.preEqQueue().available(), 0);
    EXPECT_EQ (engine.postEqQueue().available(), 0);
}

TEST (EngineConcurrency, PeakHoldKeepsTheLargerOfTwoChunksAndClearsOnRead)
{
    struct Case { float first, second; };
    const Case cases[] = { { 0.25f, 0.5f }, { 0.5f, 0.25f }, { 0.3f, 0.3f }, { 0.0f, 0.7f }, { 0.8f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.first << " then " << c.second);

        // All sections off: input and output peaks are the chunks' own peaks.
        ParameterSnapshot s;
        s.eqOn = s.dsOn = s.cpOn = false;
        StripEngine engine;
        engine.prepare (fs);
        engine.setSnapshot (s);
        MeterBlock& m = engine.meters();

        for (const float a : { c.first, c.second })
        {
            auto l = test::sine (1000.0, fs, 256, a);
            auto r = l;
            engine.process (l.data(), r.data(), 256);
        }

        const float expected = std::max (c.first, c.second);
        EXPECT_NEAR (MeterBlock::take (m.inPeakL), expected, 1.0e-4f);
        EXPECT_NEAR (MeterBlock::take (m.outPeakR), expected, 1.0e-4f);
        EXPECT_EQ (MeterBlock::take (m.inPeakL), 0.0f);
        EXPECT_EQ (MeterBlock::take (m.outPeakR), 0.0f);
    }
}
} // namespace lirra
