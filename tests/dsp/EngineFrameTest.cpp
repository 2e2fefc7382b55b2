/*
 * Drives a StripEngine chunk by chunk with synthetic signals and checks its samples, meters and
 * queues against values worked out separately. Tests start from a neutral or a coloured snapshot,
 * hand it to engineWith for a prepared engine, and mostly process through run, whose callback can
 * set a new snapshot at a chunk boundary. Two of the tests also run the sections or a copied chain
 * by hand and demand bit-identical output. The last two tests exercise LinearRamp and SampleFifo
 * on their own.
 */
#include "dsp/DeEsserSignals.h"
#include "dsp/StripEngine.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirra
{
namespace
{
// Sample counts in the tests follow from this rate: 10 ms is 480 samples, 15 ms is 720 and 20 ms
// is 960. Changing it means changing those numbers too.
constexpr double fs = 48000.0;

// A snapshot that passes audio through unchanged.
ParameterSnapshot neutral()
{
    // Gains, polarity, monitor and bypass stay at their defaults, and the tests rely on those
    // leaving the signal alone.
    ParameterSnapshot s;
    s.eqOn = s.dsOn = s.cpOn = false;
    return s;
}

// Settings under which every section changes the sound, so order changes are audible.
ParameterSnapshot coloured()
{
    // The section switches are not set here, so the routing test, which compares with all three
    // sections run by hand, depends on their defaults being on.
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

// Holds the two channels of a result. Both start as copies of the same mono input and are then
// overwritten in place.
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
    // The last chunk may be short: 9600 samples in chunks of 512 give 18 full chunks and one of
    // 384.
    for (int start = 0, k = 0; start < total; start += chunk, ++k)
    {
        // Called before processing, so a snapshot set for chunk k covers that whole chunk. With
        // chunks of 512, a change at k == 4 takes effect at sample 2048.
        change (k);
        const int n = std::min (chunk, total - start);
        engine.process (out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

// The default of 256 has to match the chunk size in sectionsInOrder, because the routing test
// compares the two results exactly.
Stereo run (StripEngine& engine, const std::vector<float>& input, int chunk = 256)
{
    return run (engine, input, chunk, [] (int) {});
}

// Prepares first, then sets the snapshot, so the first chunk starts from these settings with no
// fade. The caller owns the engine.
std::unique_ptr<StripEngine> engineWith (const ParameterSnapshot& s, double rate = fs)
{
    auto engine = std::make_unique<StripEngine>();
    engine->prepare (rate);
    engine->setSnapshot (s);
    return engine;
}

// A vowel with a loud sibilant burst after the de-esser's baseline has settled on it
// (6 s): the de-esser cuts, so where it sits in the chain is heard.
constexpr int burstAt = 6 * 48000, burstLength = 14400;

std::vector<float> sibilantPhrase()
{
    using namespace test::deess;
    // 316800 samples in all: vowel up to 288000, the burst up to 302400, then another 14400
    // samples after the burst.
    const int n = burstAt + 2 * burstLength;
    return withBurst (vowel (n, 0.3f), sibilance (n, 0.4f), burstAt, burstAt + burstLength);
}

// The sections of one routing run by hand, in 256-sample chunks as the engine runs them.
Stereo sectionsInOrder (const ParameterSnapshot& s, const std::vector<float>& input, const std::vector<int>& order)
{
    // Fresh sections, prepared at the same rate and given the same settings as the engine's, so
    // that both begin from equal state.
    EqSection eq;
    DeEsser ds;
    Compressor cp;
    eq.prepare (fs);
    ds.prepare (fs);
    cp.prepare (fs);
    eq.setSettings (s.eq);
    ds.setSettings (s.ds);
    cp.setSettings (s.cp);

    Stereo out { input, input };
    for (size_t start = 0; start < input.size(); start += 256)
    {
        const int n = static_cast<int> (std::min<size_t> (256, input.size() - start));
        float* l = out.left.data() + start;
        float* r = out.right.data() + start;
        // Sections work in place, so each one hears what the previous one left in the buffers. 0
        // is the EQ, 1 the de-esser, and any other number the compressor.
        for (const int section : order)
        {
            if (section == 0)
                eq.process (l, r, n, nullptr);
            else if (section == 1)
                ds.process (l, r, n, nullptr, nullptr, nullptr);
            else
                cp.process (l, r, n, nullptr);
        }
    }
    return out;
}
} // namespace

TEST (EngineFrame, EachRoutingRunsTheSectionsInItsOrder)
{
    // 0 "EQ > De-ess > Comp", 1 "De-ess > EQ > Comp", 2 "EQ > Comp > De-ess".
    const std::vector<int> orders[] = { { 0, 1, 2 }, { 1, 0, 2 }, { 0, 2, 1 } };
    // Built once and shared by the three routings, so differences between their outputs come from
    // the order alone.
    const auto x = sibilantPhrase();

    std::vector<std::vector<float>> outputs;
    for (int routing = 0; routing < 3; ++routing)
    {
        auto s = coloured();
        s.routing = routing;
        auto engine = engineWith (s);
        const auto out = run (*engine, x);
        const auto expected = sectionsInOrder (s, x, orders[routing]);
        // Exact equality: at these settings the engine's own input and output stages must not
        // alter a single bit around the sections.
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (out.left[i], expected.left[i]) << "routing " << routing << " sample " << i;
        outputs.push_back (out.left);
    }

    // The orders sound different on this material, so the comparison means something.
    const auto differ = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        std::vector<float> d (a.size());
        for (size_t i = 0; i < a.size(); ++i)
            d[i] = a[i] - b[i];
        // Measured over the burst alone, since that is where the de-esser works. Averaging over
        // the six seconds before it would dilute the difference.
        return test::rms (d, burstAt, burstAt + burstLength);
    };
    EXPECT_GT (differ (outputs[1], outputs[2]), 1.0e-3f);
    EXPECT_GT (differ (outputs[0], outputs[1]), 1.0e-3f);
}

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

// The block is just 64 samples long. A 15 ms glide from unity would have covered about 8 % of its
// way by the end, so a fade at the start would fail at both checked samples.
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
    // Chunks of 240 put the gain change at sample 240, which is the offset used in the checks
    // below.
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
    // The glide's steepest step is about 0.9 / 720 = 0.00125. An immediate gain change would show
    // as a step of 0.9.
    EXPECT_LT (test::largestStep (out.left), 0.01f);
    // By now 9360 samples, or 13 time constants, have passed, so the remainder is far below the
    // tolerance.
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
    // This is the 241st sample of the ramp, so the exact value is 1 - 2 x 241 / 480, about -0.004.
    // The tolerance allows for that one step.
    EXPECT_NEAR (out.left[480 + 240], 0.0f, 0.01f); // halfway through 480 samples
    EXPECT_FLOAT_EQ (out.left[480 + 480], -1.0f);
    // Going from 1 to -1 in 480 samples takes steps of 2 / 480. The small extra allows for
    // rounding.
    EXPECT_LT (test::largestStep (out.left), 2.0f / 480.0f + 1e-5f);
}

TEST (EngineFrame, BypassGivesExactInputAfter15ms)
{
    auto s = coloured();
    // The two gains cancel for the signal as a whole, but the sections in between are driven 12 dB
    // harder, which helps keep the processed sound apart from the input.
    s.inGain = 12.0f;
    s.output = -12.0f;
    auto engine = engineWith (s);
    auto processed = engineWith (s); // never bypassed: what the fade starts from
    const auto x = test::sine (500.0, fs, 9600, 0.4f);
    const auto wet = run (*processed, x, 512);
    const auto out = run (*engine, x, 512, [&] (int k) {
        if (k == 4)
        {
            s.bypass = true;
            engine->setSnapshot (s);
        }
    });

    // A linear fade from the processed output to the input over 720 samples.
    const int settled = 4 * 512 + 720; // 15 ms at 48 kHz
    for (int i = 4 * 512; i < settled; ++i)
    {
        const auto j = static_cast<size_t> (i);
        // The ramp advances before it is used: the first faded sample already has 1/720 of the
        // input and the 720th has all of it.
        const float b = static_cast<float> (i - 4 * 512 + 1) / 720.0f;
        ASSERT_NEAR (out.left[j], wet.left[j] + (x[j] - wet.left[j]) * b, 1.0e-5f) << i - 4 * 512;
    }
    ASSERT_GT (std::abs (wet.left[4 * 512 + 360] - x[4 * 512 + 360]), 0.05f); // the two differ mid-fade
    // Compared exactly, because a settled bypass has to hand back the input itself. Input gain,
    // sections and output gain may leave no rounding behind.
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
    // With the full 12 dB boost the tone peaks near 0.4 and moves by at most about 0.052 per
    // sample. Cutting the EQ out at once near a peak could jump by about 0.3.
    EXPECT_LT (test::largestStep (out.left), 0.1f);
}

TEST (EngineFrame, RoutingChangeCrossfadesOver20ms)
{
    // During a sibilant burst, where the routings sound different. The fading chain
    // goes on as an engine that never switched would; the live chain is followed by
    // hand from a copy taken at the change.
    auto s = coloured();
    auto engine = engineWith (s);
    // Gets the original settings throughout and so supplies the old side of the crossfade,
    // including filter and detector state that keeps moving during the fade.
    auto unswitched = engineWith (s);
    const auto x = sibilantPhrase();
    const int chunk = 96;
    // Chunk 3050, sample 292800, is 100 ms into the burst. The 30 chunks that follow end at
    // 295680, still inside it.
    const int change = burstAt / chunk + 50;

    ProcessingChain switched;
    std::vector<float> dryL (chunk), dryR (chunk), mono (chunk);
    const ChainContext silent { dryL.data(), dryR.data(), mono.data() };
    // Each copy is processed in place. The part of `after` before the change stays plain input and
    // is not compared.
    Stereo out { x, x }, before { x, x }, after { x, x };
    std::vector<bool> fading;
    for (int k = 0; k < change + 30; ++k)
    {
        if (k == change)
        {
            // Copied before the engine receives the new snapshot, so it holds the state left by
            // the previous chunk. A later copy would already have moved on and the exact
            // comparison would fail.
            switched = engine->liveChain();
            s.routing = 2;
        }
        // Five chunks are 480 samples, half of the 960-sample fade.
        if (k == change + 5) // 5 ms into the fade: switch again; the fade continues
            s.routing = 1;
        engine->setSnapshot (s);

        const int at = k * chunk;
        engine->process (out.left.data() + at, out.right.data() + at, chunk);
        unswitched->process (before.left.data() + at, before.right.data() + at, chunk);
        if (k >= change)
        {
            // The hand-run chain takes the new routing at once, at both switches. The second
            // switch has no fade of its own: it happens within the incoming side while the first
            // fade is still running.
            switched.routing = s.routing;
            switched.takeSettings (s);
            // Fed straight from the raw input, which works because these settings leave the
            // engine's input stage at unity.
            switched.run (after.left.data() + at, after.right.data() + at, chunk, silent);
        }
        // Recorded after processing, so entry k tells whether the fade is still running once chunk
        // k is done.
        fading.push_back (engine->isRoutingCrossfadeActive());
    }

    EXPECT_FALSE (fading[static_cast<size_t> (change - 1)]);
    EXPECT_EQ (engine->liveChain().routing, 1);
    // Active from the change until 960 samples (10 chunks) have passed, not restarted
    // by the second change.
    for (int k = change; k < change + 9; ++k)
        EXPECT_TRUE (fading[static_cast<size_t> (k)]) << k;
    // Entry change + 9 is taken just as the ramp reaches its 960th sample and is left unchecked.
    // One chunk later the fade must be over.
    EXPECT_FALSE (fading[static_cast<size_t> (change + 10)]);

    // Linear from the old routing to the new over 20 ms, then the new alone.
    LinearRamp ramp;
    ramp.setLength (960);
    // The same ramp class is used in place of i / 960, and the blend is written as old + (new -
    // old) * r, because another form could round differently and break the exact comparison.
    ramp.restart (0.0f, 1.0f);
    const int from = change * chunk;
    for (int i = from; i < from + 960; ++i)
    {
        const auto j = static_cast<size_t> (i);
        const float r = ramp.advance();
        ASSERT_EQ (out.left[j], before.left[j] + (after.left[j] - before.left[j]) * r) << i - from;
        ASSERT_EQ (out.right[j], before.right[j] + (after.right[j] - before.right[j]) * r) << i - from;
    }
    for (int i = from + 960; i < (change + 30) * chunk; ++i)
        ASSERT_EQ (out.left[static_cast<size_t> (i)], after.left[static_cast<size_t> (i)]) << i - from;

    // The two routings differ here, so a switch without the fade would be heard.
    float largestGap = 0.0f;
    for (int i = from; i < from + 960; ++i)
        largestGap = std::max (largestGap, std::abs (after.left[static_cast<size_t> (i)] - before.left[static_cast<size_t> (i)]));
    // Without this the test could pass on two chains that sound the same, proving nothing about
    // the fade.
    EXPECT_GT (largestGap, 0.01f);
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
    // With the sections skipped, +6 dB and -6 dB multiply to 1 and the sign is all that remains.
    // Any of the coloured sections still in the path would break the match.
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
    // Exactly zero from the first sample, so the monitor choice, like the gains, starts settled
    // instead of fading in from the normal output.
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
    // Halfway through the 480-sample fade from 1 to silence. At sample 960 the fade is complete
    // and the output must be exactly 0.
    EXPECT_NEAR (out.left[480 + 240], 0.5f, 0.01f);
    EXPECT_EQ (out.left[960], 0.0f);
}

TEST (EngineFrame, InvalidChunkIsMutedCountedAndRecovers)
{
    auto s = coloured();
    auto engine = engineWith (s);
    auto x = test::sine (440.0, fs, 2048, 0.5f);
    // With chunks of 512, sample 600 falls in the second chunk and sample 1700 in the fourth,
    // which leaves a good chunk between the two bad ones.
    x[600] = std::numeric_limits<float>::quiet_NaN();
    x[1700] = std::numeric_limits<float>::infinity();

    MeterBlock::take (engine->meters().outPeakL);
    const auto out = run (*engine, x, 512);
    // The count goes up once per chunk: run copies x to both channels, so each bad value is
    // present twice, yet the total is 2.
    EXPECT_EQ (engine->invalidBlockCount(), 2);
    // The whole chunk is silenced, including the good samples before the bad one.
    for (int i = 512; i < 1024; ++i)
        ASSERT_EQ (out.left[static_cast<size_t> (i)], 0.0f);
    for (int i = 1536; i < 2048; ++i)
        ASSERT_EQ (out.right[static_cast<size_t> (i)], 0.0f);

    // The chunk after a muted one is processed normally from cleared state.
    EXPECT_GT (test::peak (out.left, 1024, 1536), 0.1f);
    // In a recursive filter a NaN feeds back into every later output, so finite samples here also
    // show that no section kept one in its state.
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
    // Exactly 0.5 although sample 10 is NaN: the bad value must not reach the published input
    // peak.
    EXPECT_EQ (MeterBlock::take (m.inPeakR), 0.5f);
}

TEST (EngineFrame, OutputIsClampedToPlusMinus8)
{
    auto s = neutral();
    s.output = 12.0f;
    auto engine = engineWith (s);
    std::vector<float> x { 10.0f, -10.0f, 3.0f, -0.5f };
    std::vector<float> right = x;
    // +12 dB is a factor of about 3.98: 10 becomes 39.8 and 3 becomes 11.9, both held at 8, while
    // -0.5 becomes about -1.99 and passes.
    engine->process (x.data(), right.data(), 4);
    EXPECT_EQ (x[0], 8.0f);
    EXPECT_EQ (x[1], -8.0f);
    EXPECT_EQ (x[2], 8.0f);
    EXPECT_NEAR (x[3], -0.5f * std::pow (10.0f, 0.6f), 1e-4f);
}

TEST (EngineFrame, InputMetersFollowTheInputStage)
{
    auto s = neutral();
    // -6.0206 dB is a factor of 0.5, so the meters should see 0.4 and -0.2. Peaks are magnitudes,
    // and the RMS averages the power of both channels: the square root of 0.1, about 0.316.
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

TEST (EngineFrame, CompressorMetersAreItsPeaksAndRestWhileItIsOff)
{
    // Only the compressor runs, last in the chain: its input is the chunk as it comes,
    // its output the chunk as it leaves.
    auto s = neutral();
    s.cpOn = true;
    s.cp.cpThresh = -30.0f;
    s.cp.cpRatio = 4.0f;
    s.cp.cpAuto = true;
    auto engine = engineWith (s);
    auto& m = engine->meters();
    const auto x = test::sine (1000.0, fs, 48000, 0.5f);
    const int chunk = 256;

    std::vector<float> left (x), right (x);
    const int off = 90 * chunk;
    for (int at = 0; at < off; at += chunk)
    {
        // Has to be read before the call, because process overwrites the same buffer with the
        // output.
        const float in = test::peak (left, at, at + chunk);
        engine->process (left.data() + at, right.data() + at, chunk);
        ASSERT_EQ (MeterBlock::take (m.compInPeak), in) << at;
        ASSERT_EQ (MeterBlock::take (m.compOutPeak), test::peak (left, at, at + chunk)) << at;
        MeterBlock::take (m.compGr);
    }
    EXPECT_LT (test::peak (left, off - chunk, off), 0.3f); // it compresses

    // Off: after its 15 ms fade it publishes nothing; the latest values stay.
    s.cpOn = false;
    engine->setSnapshot (s);
    const auto process = [&] (int at) { engine->process (left.data() + at, right.data() + at, chunk); };
    // Four chunks are 1024 samples: the 720-sample fade ends within the third, and the fourth runs
    // with the compressor fully out.
    for (int at = off; at < off + 4 * chunk; at += chunk)
        process (at);
    // Plain loads, which do not clear. These two meters hold a latest value, whereas those read
    // with take gather a maximum and return to 0.
    const float level = m.compLevel.load(), makeup = m.compAutoMakeup.load();
    EXPECT_GT (makeup, 0.5f);
    EXPECT_GT (level, -20.0f);
    // Clears what the fade-out itself published, so that any non-zero reading in the loop below
    // must come from a compressor that is off.
    MeterBlock::take (m.compGr);
    MeterBlock::take (m.compInPeak);
    MeterBlock::take (m.compOutPeak);
    for (int at = off + 4 * chunk; at + chunk <= 48000; at += chunk)
    {
        process (at);
        ASSERT_EQ (MeterBlock::take (m.compGr), 0.0f) << at;
        ASSERT_EQ (MeterBlock::take (m.compInPeak), 0.0f) << at;
        ASSERT_EQ (MeterBlock::take (m.compOutPeak), 0.0f) << at;
        ASSERT_EQ (m.compLevel.load(), level) << at;
        ASSERT_EQ (m.compAutoMakeup.load(), makeup) << at;
    }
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
    // The engine is handed the addresses, and the flag set later is seen without connecting again.
    // Both objects must therefore live for as long as the engine processes.
    engine->connectCapture (&queue, &capturing);

    std::vector<float> left (256, 0.5f), right (256, -0.1f);
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (queue.available(), 0);

    capturing = true;
    // Processing is in place, so the buffers are refilled to make the expected mix independent of
    // the first call: (0.5 - 0.1) / 2 = 0.2.
    std::fill (left.begin(), left.end(), 0.5f);
    std::fill (right.begin(), right.end(), -0.1f);
    engine->process (left.data(), right.data(), 256);
    // One mono sample for each stereo frame, and none left over from the call made before the flag
    // was set.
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

    // Emptied so that the zero counts at the end refer to the last call alone.
    engine->preEqQueue().clear();
    engine->postEqQueue().clear();
    s.eqOn = false;
    engine->setSnapshot (s);
    // Without the reset the EQ would still be in its 720-sample fade during the next 256 samples.
    engine->reset(); // settles the section off at once
    engine->process (left.data(), right.data(), 256);
    EXPECT_EQ (engine->preEqQueue().available(), 0);
    EXPECT_EQ (engine->postEqQueue().available(), 0);
}

TEST (EngineFrame, WorksAtEverySampleRate)
{
    // At 8 kHz the coloured de-esser frequency of 4000 Hz is exactly half the sample rate, the
    // hardest case here for the filter design.
    for (double rate : { 8000.0, 44100.0, 96000.0, 192000.0 })
    {
        auto s = coloured();
        s.inHpfOn = true;
        auto engine = engineWith (s, rate);
        const auto x = test::whiteNoise (static_cast<int> (rate / 10), 0.5f);
        // 333 does not divide the lengths: the 800 samples at 8 kHz end in a chunk of 134.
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
    // A new target restarts the full length from the current value, so the step becomes (0 - 0.5)
    // / 4 = -0.125 and the next value is 0.375. Three more steps reach 0.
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
    // The newest samples are the ones refused: 0 to 7 are stored, 8 and 9 are dropped.
    EXPECT_EQ (fifo.droppedCount(), 2u);

    float out[10] {};
    EXPECT_EQ (fifo.pop (out, 3), 3);
    EXPECT_EQ (out[2], 2.0f);
    // Five samples are left after the pop, so these three just fit and fill the queue again. It
    // then holds 3, 4, 5, 6, 7, 0, 1, 2 in reading order.
    fifo.push (in, 3); // wraps around
    // Asking for more than is stored returns what there is, here 8 of 10.
    EXPECT_EQ (fifo.pop (out, 10), 8);
    EXPECT_EQ (out[4], 7.0f);
    EXPECT_EQ (out[5], 0.0f);
    EXPECT_EQ (out[7], 2.0f);
}
} // namespace lirra
