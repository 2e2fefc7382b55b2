#include "dsp/StripEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirra
{
namespace
{
constexpr double fs = 48000.0;

// A snapshot that passes audio through unchanged.
ParameterSnapshot neutral()
{
    ParameterSnapshot s;
    s.eqOn = s.dsOn = s.cpOn = false;
    return s;
}

// Settings under which every section changes the sound, so order changes are audible.
ParameterSnapshot coloured()
{
    ParameterSnapshot s;
    s.eq.b2Gain = 9.0f;
    s.eq.b2Freq = 2000.0f;
    s.eq.eqHighGain = 6.0f;
    s.ds.dsSens = 1.0f;
    s.ds.dsFreq = 4000.0f;
    s.cp.cpThresh = -36.0f;
    s.cp.cpRatio = 8.0f;
    s.cp.cpKnee = 0.0f;
    return s;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Runs the engine over a signal in chunks, calling `change` before chunk k (if set).
template <typename Change>
Stereo run (StripEngine& engine, const std::vector<float>& input, int chunk, Change&& change)
{
    Stereo out { input, input };
    const int total = static_cast<int> (input.size());
    for (int start = 0, k = 0; start < total; start += chunk, ++k)
    {
        change (k);
        const int n = std::min (chunk, total - start);
        engine.process (out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

Stereo run (StripEngine& engine, const std::vector<float>& input, int chunk = 256)
{
    return run (engine, input, chunk, [] (int) {});
}

std::unique_ptr<StripEngine> engineWith (const ParameterSnapshot& s, double rate = fs)
{
    auto engine = std::make_unique<StripEngine>();
    engine->prepare (rate);
    engine->setSnapshot (s);
    return engine;
}
} // namespace

TEST (EngineFrame, NeutralSettingsPassInputUnchanged)
{
    auto engine = engineWith (neutral());
    const auto x = test::whiteNoise (4800, 0.5f);
    const auto out = run (*engine, x);
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_NEAR (out.left[i], x[i], 1e-6f) << i;
        ASSERT_NEAR (out.right[i], x[i], 1e-6f) << i;
    }
}

TEST (EngineFrame, FirstChunkAfterResetStartsFromSnapshotWithoutFades)
{
    auto s = neutral();
    s.inGain = -6.0f;
    s.output = 6.0f;
    s.inPolarity = true;
    auto engine = engineWith (s);
    const std::vector<float> ones (64, 0.5f);
    const auto out = run (*engine, ones);
    // -6 dB then +6 dB: unity, inverted, from the first sample.
    EXPECT_NEAR (out.left[0], -0.5f, 1e-4f);
    EXPECT_NEAR (out.left[63], -0.5f, 1e-4f);
}

TEST (EngineFrame, GainChangesGlideWithOnePole)
{
    auto s = neutral();
    auto engine = engineWith (s);
    const std::vector<float> ones (9600, 1.0f);
    const auto out = run (*engine, ones, 240, [&] (int k) {
        if (k == 1)
        {
            s.inGain = -20.0f;
            engine->setSnapshot (s);
        }
    });
    // 15 ms time constant: after 720 samples (one constant) 63 % of the way to 0.1.
    const float expected = 0.1f + 0.9f * std::exp (-1.0f);
    EXPECT_NEAR (out.left[240 + 720], expected, 0.01f);
    EXPECT_LT (test::largestStep (out.left), 0.01f);
    EXPECT_NEAR (out.left.back(), 0.1f, 1e-3f);
}

TEST (EngineFrame, PolarityRampsThroughZeroOver10ms)
{
    auto s = neutral();
    auto engine = engineWith (s);
    const std::vector<float> ones (2400, 1.0f);
    const auto out = run (*engine, ones, 480, [&] (int k) {
        if (k == 1)
        {
            s.inPolarity = true;
            engine->setSnapshot (s);
        }
    });
    EXPECT_FLOAT_EQ (out.left[479], 1.0f);
    EXPECT_NEAR (out.left[480 + 240], 0.0f, 0.01f); // halfway through 480 samples
    EXPECT_FLOAT_EQ (out.left[480 + 480], -1.0f);
    EXPECT_LT (test::largestStep (out.left), 2.0f / 480.0f + 1e-5f);
}

TEST (EngineFrame, BypassGivesExactInputAfter15ms)
{
    auto s = coloured();
    s.inGain = 12.0f;
    s.output = -12.0f;
    auto engine = engineWith (s);
    const auto x = test::sine (500.0, fs, 9600, 0.4f);
    const auto out = run (*engine, x, 512, [&] (int k) {
        if (k == 4)
        {
            s.bypass = true;
            engine->setSnapshot (s);
        }
    });
    const int settled = 4 * 512 + 720; // 15 ms at 48 kHz
    for (int i = settled; i < 9600; ++i)
    {
        ASSERT_EQ (out.left[static_cast<size_t> (i)], x[static_cast<size_t> (i)]) << i;
        ASSERT_EQ (out.right[static_cast<size_t> (i)], x[static_cast<size_t> (i)]) << i;
    }
}

TEST (EngineFrame, SectionSwitchesFadeOver15ms)
{
    auto s = neutral();
    s.eqOn = true;
    s.eq.b2Gain = 12.0f;
    s.eq.b2Freq = 1000.0f;
    auto engine = engineWith (s);
    const auto x = test::sine (1000.0, fs, 9600, 0.1f);
    const auto out = run (*engine, x, 256, [&] (int k) {
        if (k == 10)
        {
            s.eqOn = false;
            engine->setSnapshot (s);
        }
    });
    // After the fade the section is out and the input passes unchanged.
    for (int i = 2560 + 720; i < 9600; ++i)
        ASSERT_NEAR (out.left[static_cast<size_t> (i)], x[static_cast<size_t> (i)], 1e-6f) << i;
    EXPECT_LT (test::largestStep (out.left), 0.1f);
}

TEST (EngineFrame, RoutingChangeCrossfadesOver20ms)
{
    auto s = coloured();
    auto engine = engineWith (s);
    const auto x = test::sine (3000.0, fs, 19200, 0.5f);

    std::vector<bool> fading;
    const auto out = run (*engine, x, 96, [&] (int k) {
        if (k == 50)
        {
            s.routing = 2;
            engine->setSnapshot (s);
        }
        if (k == 55) // 5 ms into the fade: switch again; the fade continues
        {
            s.routing = 1;
            engine->setSnapshot (s);
        }
        fading.push_back (engine->isRoutingCrossfadeActive());
    });

    EXPECT_FALSE (fading[50]);
    EXPECT_EQ (engine->liveChain().routing, 1);
    // Active from the change (chunk 50) until 960 samples (10 chunks) have passed,
    // not restarted by the second change.
    for (int k = 51; k < 60; ++k)
        EXPECT_TRUE (fading[static_cast<size_t> (k)]) << k;
    EXPECT_FALSE (fading[61]);
    EXPECT_LT (test::largestStep (out.left), 0.5f * 2.0f * 3.1416f * 3000.0f / 48000.0f * 4.0f);
}

TEST (EngineFrame, MonitorInputPlaysSignalAfterInputStage)
{
    auto s = coloured();
    s.monitor = 1;
    s.inGain = 6.0f;
    s.inPolarity = true;
    s.output = -6.0f;
    auto engine = engineWith (s);
    const auto x = test::whiteNoise (4096, 0.3f);
    const auto out = run (*engine, x);
    // Input gain +6, polarity, sections skipped, output -6: the inverted input.
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (out.left[i], -x[i], 1e-5f) << i;
}

TEST (EngineFrame, MonitorDeEssBandIsSilentWithDeEsserOff)
{
    auto s = coloured();
    s.monitor = 2;
    s.dsOn = false;
    auto engine = engineWith (s);
    const auto x = test::whiteNoise (4096, 0.3f);
    const auto out = run (*engine, x);
    EXPECT_EQ (test::peak (out.left), 0.0f);
    EXPECT_EQ (test::peak (out.right), 0.0f);
}

TEST (EngineFrame, MonitorSwitchFadesOver10ms)
{
    auto s = neutral();
    auto engine = engineWith (s);
    const std::vector<float> ones (2400, 1.0f);
    const auto out = run (*engine, ones, 480, [&] (int k) {
        if (k == 1)
        {
            s.monitor = 2; // de-ess band: silent while the de-esser is off
            engine->setSnapshot (s);
        }
    });
    EXPECT_NEAR (out.left[480 + 240], 0.5f, 0.01f);
    EXPECT_EQ (out.left[960], 0.0f);
}

TEST (EngineFrame, InvalidChunkIsMutedCountedAndRecovers)
{
    auto s = coloured();
    auto engine = engineWith (s);
    auto x = test::sine (440.0, fs, 2048, 0.5f);
    x[600] = std::numeric_limits<float>::quiet_NaN();
    x[1700] = std::numeric_limits<float>::infinity();

    MeterBlock::take (engine->meters().outPeakL);
    const auto out = run (*engine, x, 512);
    EXPECT_EQ (engine->invalidBlockCount(), 2);
    for (int i = 512; i < 1024; ++i)
        ASSERT_EQ (out.left[static_cast<size_t> (i)], 0.0f);
    for (int i = 1536; i < 2048; ++i)
        ASSERT_EQ (out.right[static_cast<size_t> (i)], 0.0f);

    // The chunk after a muted one is processed normally from cleared state.
    EXPECT_GT (test::peak (out.left, 1024, 1536), 0.1f);
    for (float v : out.left)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (EngineFrame, MutedChunkPublishesInputButNotOutputMeters)
{
    auto engine = engineWith (neutral());
    std::vector<float> x (256, 0.5f);
    x[10] = std::numeric_limits<float>::quiet_NaN();
    run (*engine, x);
    auto& m = engine->meters();
    EXPECT_EQ (MeterBlock::take (m.outPeakL), 0.0f);
    EXPECT_EQ (MeterBlock::take (m.inPeakR), 0.5f);
}

TEST (EngineFrame, OutputIsClampedToPlusMinus8)
{
    auto s = neutral();
    s.output = 12.0f;
    auto engine = engineWith (s);
    std::vector<float> x { 10.0f, -10.0f, 3.0f, -0.5f };
    std::vector<float> right = x;
    engine->process (x.data(), right.data(), 4);
    EXPECT_EQ (x[0], 8.0f);
    EXPECT_EQ (x[1], -8.0f);
    EXPECT_EQ (x[2], 8.0f);
    EXPECT_NEAR (x[3], -0.5f * std::pow (10.0f, 0.6f), 1e-4f);
}

TEST (EngineFrame, InputMetersFollowTheInputStage)
{
    auto s = neutral();
    s.inGain = -6.0206f;
    auto engine = engineWith (s);
    std::vector<float> left (512, 0.8f), right (512, -0.4f);
    engine->process (left.data(), right.data(), 512);
    auto& m = engine->meters();
    EXPECT_NEAR (MeterBlock::take (m.inPeakL), 0.4f, 1e-4f);
    EXPECT_NEAR (MeterBlock::take (m.inPeakR), 0.2f, 1e-4f);
    EXPECT_NEAR (MeterBlock::take (m.inRms), std::sqrt ((0.16f + 0.04f) / 2.0f), 1e-4f);
    EXPECT_EQ (MeterBlock::take (m.inRms), 0.0f); // taken: reads 0 until the next chunk
}

TEST (EngineFrame, InputHighPassAttenuatesLowsAfterItsRamp)
{
    auto s = neutral();
    s.inHpfOn = true;
    s.inHpf = 200.0f;
    auto engine = engineWith (s);
    const auto low = test::sine (50.0, fs, 48000, 1.0f);
    const auto out = run (*engine, low);
    // 12 dB/octave: two octaves below the corner is about -24 dB.
    const double level = test::toDb (test::rms (out.left, 24000) / test::rms (low, 24000));
    EXPECT_NEAR (level, -24.0, 1.5);
}

TEST (EngineFrame, LearnCaptureReceivesMonoMixOnlyWhileFlagged)
{
    auto engine = engineWith (neutral());
    SampleFifo queue (8192);
    std::atomic<bool> capturing { false };
    engine->connectCapture (&queue, &capturing);

    std::vector<float> left (256, 0.5f), right (256, -0.1f);
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (queue.available(), 0);

    capturing = true;
    std::fill (left.begin(), left.end(), 0.5f);
    std::fill (right.begin(), right.end(), -0.1f);
    engine->process (left.data(), right.data(), 256);
    ASSERT_EQ (queue.available(), 256);
    float sample = 0.0f;
    queue.pop (&sample, 1);
    EXPECT_FLOAT_EQ (sample, 0.2f);
}

TEST (EngineFrame, AnalyserQueuesFedOnlyWhenEnabledAndEqRuns)
{
    auto s = neutral();
    auto engine = engineWith (s);
    std::vector<float> left (256, 0.5f), right (256, 0.5f);

    s.eqOn = true;
    engine->setSnapshot (s);
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (engine->preEqQueue().available(), 0);

    engine->meters().analyserEnabled = true;
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (engine->preEqQueue().available(), 256);
    EXPECT_EQ (engine->postEqQueue().available(), 256);

    engine->preEqQueue().clear();
    engine->postEqQueue().clear();
    s.eqOn = false;
    engine->setSnapshot (s);
    engine->reset(); // settles the section off at once
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (engine->preEqQueue().available(), 0);
    EXPECT_EQ (engine->postEqQueue().available(), 0);
}

TEST (EngineFrame, WorksAtEverySampleRate)
{
    for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0 })
    {
        auto s = coloured();
        s.inHpfOn = true;
        auto engine = engineWith (s, rate);
        const auto x = test::whiteNoise (static_cast<int> (rate / 10), 0.5f);
        const auto out = run (*engine, x, 333);
        for (float v : out.left)
            ASSERT_TRUE (std::isfinite (v)) << rate;
        EXPECT_EQ (engine->invalidBlockCount(), 0) << rate;
    }
}

TEST (LinearRampTest, TakesLengthSamplesFromWhereItStands)
{
    LinearRamp ramp;
    ramp.setLength (4);
    ramp.settle (0.0f);
    ramp.setTarget (1.0f);
    EXPECT_FLOAT_EQ (ramp.advance(), 0.25f);
    EXPECT_FLOAT_EQ (ramp.advance(), 0.5f);
    ramp.setTarget (0.0f); // from 0.5 back to 0 in 4 samples
    EXPECT_FLOAT_EQ (ramp.advance(), 0.375f);
    for (int i = 0; i < 3; ++i)
        ramp.advance();
    EXPECT_TRUE (ramp.isSettledAt (0.0f));
    EXPECT_EQ (LinearRamp::lengthFor (48000.0, 10.0), 480);
    EXPECT_EQ (LinearRamp::lengthFor (100.0, 10.0), 1);
}

TEST (SampleFifoTest, DropsWhatDoesNotFitAndCounts)
{
    SampleFifo fifo (5); // rounded up to 8
    EXPECT_EQ (fifo.capacity(), 8);
    const float in[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    fifo.push (in, 10);
    EXPECT_EQ (fifo.available(), 8);
    EXPECT_EQ (fifo.droppedCount(), 2u);

    float out[10] {};
    EXPECT_EQ (fifo.pop (out, 3), 3);
    EXPECT_EQ (out[2], 2.0f);
    fifo.push (in, 3); // wraps around
    EXPECT_EQ (fifo.pop (out, 10), 8);
    EXPECT_EQ (out[4], 7.0f);
    EXPECT_EQ (out[5], 0.0f);
    EXPECT_EQ (out[7], 2.0f);
}
} // namespace lirra
