#include "learn/Analysis.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <new>

namespace lirra::learn
{
namespace
{
FrameAnalyser& analysed (FrameAnalyser& analyser, const std::vector<float>& x, double fs, double maxSeconds = 30.0)
{
    analyser.prepare (fs, maxSeconds);
    analyser.push (x.data(), static_cast<int> (x.size()));
    return analyser;
}

// White noise with nothing at all above `topHz`, as a recording made at twice
// `topHz` holds: the bins above it are cleared in one long transform.
std::vector<float> bandLimitedNoise (double fs, int n, double topHz)
{
    const int order = static_cast<int> (std::ceil (std::log2 (n)));
    const int size = 1 << order;
    auto work = test::whiteNoise (size, 0.5f, 23);
    work.resize (static_cast<size_t> (2 * size), 0.0f);
    juce::dsp::FFT fft (order);
    fft.performRealOnlyForwardTransform (work.data(), true);
    for (int j = static_cast<int> (std::ceil (topHz / (fs / size))); j <= size / 2; ++j)
        work[static_cast<size_t> (2 * j)] = work[static_cast<size_t> (2 * j + 1)] = 0.0f;
    fft.performRealOnlyInverseTransform (work.data());
    work.resize (static_cast<size_t> (n));
    return work;
}
// An "s": noise through a band-pass near 6.5 kHz, then a gentle low-pass, as
// many recorders and converters roll off their top: three second-order
// Butterworth sections at `cornerHz` (about -9 dB there).
std::vector<float> rolledOffHiss (double fs, int n, double cornerHz)
{
    auto x = test::whiteNoise (n, 0.5f, 29);
    juce::IIRFilter band;
    band.setCoefficients (juce::IIRCoefficients::makeBandPass (fs, 6500.0, 1.0));
    band.processSamples (x.data(), n);
    for (int section = 0; section < 3; ++section)
    {
        juce::IIRFilter low;
        low.setCoefficients (juce::IIRCoefficients::makeLowPass (fs, cornerHz, 0.7071));
        low.processSamples (x.data(), n);
    }
    return x;
}
} // namespace

TEST (FrameAnalyser, FrameSizeAndHopFollowTheRate)
{
    // Up to 48 kHz a frame lasts 85.3 ms (a hop of 21.3 ms), zero-padded to the next
    // power of two; above, 4096 or 8192 samples.
    struct Case { double fs; int order, size, length, hop; };
    for (const auto& c : { Case { 8000.0, 10, 1024, 684, 171 }, Case { 11025.0, 10, 1024, 940, 235 },
                           Case { 16000.0, 11, 2048, 1364, 341 }, Case { 22050.0, 11, 2048, 1880, 470 },
                           Case { 32000.0, 12, 4096, 2732, 683 }, Case { 44100.0, 12, 4096, 3764, 941 },
                           Case { 48000.0, 12, 4096, 4096, 1024 }, Case { 88200.0, 13, 8192, 8192, 2048 },
                           Case { 96000.0, 13, 8192, 8192, 2048 } })
    {
        SCOPED_TRACE (c.fs);
        FrameAnalyser a;
        a.prepare (c.fs, 10.0);
        EXPECT_EQ (a.getFftOrder(), c.order);
        EXPECT_EQ (a.getFftSize(), c.size);
        EXPECT_EQ (a.getFrameLength(), c.length);
        EXPECT_EQ (a.getHop(), c.hop);
        EXPECT_EQ (a.getFrameCapacity(), static_cast<std::int64_t> (std::floor (10.0 * c.fs / c.hop)) + 4);
        if (c.fs <= 48000.0)
            EXPECT_NEAR (c.hop / c.fs, 1024.0 / 48000.0, 0.5 / c.fs);

        // Frames overlap by 75 %: one frame per hop once the first is full.
        const int samples = static_cast<int> (2.0 * c.fs);
        const auto x = test::sine (300.0, c.fs, samples, 0.1f);
        a.push (x.data(), samples);
        EXPECT_EQ (a.getSamplesFed(), samples);
        EXPECT_EQ (a.getNumFrames(), (samples - c.length) / c.hop + 1);
        EXPECT_EQ (a.getSpectrumRows().size(), static_cast<size_t> (a.getNumFrames()) * numSemitoneBands);
    }
}

TEST (FrameAnalyser, BandsThatExistAtEachRate)
{
    FrameAnalyser a;
    a.prepare (48000.0, 1.0);
    EXPECT_EQ (a.getNumBands(), numSemitoneBands);

    // The lowest bands are narrower than a bin (11.7 Hz): one bin with a fractional weight.
    EXPECT_EQ (a.getBandLo (0), a.getBandHi (0));
    EXPECT_EQ (a.getBandLo (0), static_cast<int> (std::round (40.0 / (48000.0 / 4096))));
    EXPECT_NEAR (a.getBandWeight (0), (bandUpperEdgeHz (0) - bandLowerEdgeHz (0)) / (48000.0 / 4096), 1.0e-5);
    EXPECT_LT (a.getBandWeight (0), 0.25f);
    EXPECT_FLOAT_EQ (a.getBandWeight (104), 1.0f);
    EXPECT_GT (a.getBandHi (104), a.getBandLo (104));

    a.prepare (22050.0, 1.0);
    const int existing = a.getNumBands();
    EXPECT_LT (existing, numSemitoneBands);
    EXPECT_LE (bandUpperEdgeHz (existing - 1), 0.48 * 22050.0);
    EXPECT_GT (bandUpperEdgeHz (existing), 0.48 * 22050.0);
    EXPECT_EQ (a.getBandLo (existing), -1);
    EXPECT_EQ (a.getBandHi (numSemitoneBands - 1), -1);

    const auto x = test::whiteNoise (22050, 0.5f);
    a.push (x.data(), static_cast<int> (x.size()));
    ASSERT_GT (a.getNumFrames(), 0);
    const float* row = a.getSpectrumRow (0);
    EXPECT_GT (row[existing - 1], -60.0f);
    for (int k = existing; k < numSemitoneBands; ++k)
        EXPECT_EQ (row[k], -120.0f) << k;
}

TEST (FrameAnalyser, BandLevelsReadMeanSquarePower)
{
    constexpr double fs = 48000.0;

    // A full-scale sine at a band centre reads -3 dB in its band.
    {
        const int k = 56;
        FrameAnalyser a;
        analysed (a, test::sine (bandCentreHz (k), fs, 24000), fs);
        EXPECT_NEAR (a.getSpectrumRow (2)[k], -3.01f, 0.3f);
        EXPECT_LT (a.getSpectrumRow (2)[k + 3], -40.0f);
    }

    // White noise: each band holds its share of the power, the sub-bin bands
    // through their weight. Averaged over frames for a steady estimate; wide
    // bands, where whole bins stand for the band, within a few tenths of a dB.
    {
        const float amplitude = 0.5f;
        const double variance = amplitude * amplitude / 3.0;
        FrameAnalyser a;
        analysed (a, test::whiteNoise (static_cast<int> (4 * fs), amplitude, 3), fs);
        for (int k : { 0, 5, 60, 100 })
        {
            std::vector<float> levels;
            for (int i = 0; i < a.getNumFrames(); ++i)
                levels.push_back (a.getSpectrumRow (i)[k]);
            const double expected = 10.0 * std::log10 (variance * (bandUpperEdgeHz (k) - bandLowerEdgeHz (k)) / (fs / 2));
            EXPECT_NEAR (energyMeanDb (levels), expected, k < 10 ? 1.5 : 0.5) << k;
        }
    }
}

struct FeatureCase
{
    const char* name;
    std::function<std::vector<float> (double fs, int n)> make;
    std::function<void (const FrameFeatures&)> check;
};

TEST (FrameAnalyser, FeaturesOfSyntheticSignals)
{
    const std::vector<FeatureCase> cases {
        { "silence",
          [] (double, int n) { return std::vector<float> (static_cast<size_t> (n), 0.0f); },
          [] (const FrameFeatures& f)
          {
              EXPECT_NEAR (f.levelDb, -200.0f, 0.01f);
              EXPECT_EQ (f.peak, 0.0f);
              EXPECT_EQ (f.pitchHz, 0.0f);
              EXPECT_EQ (f.clarity, 0.0f);
          } },
        { "200 Hz sine",
          [] (double fs, int n) { return test::sine (200.0, fs, n, 0.5f); },
          [] (const FrameFeatures& f)
          {
              EXPECT_NEAR (f.levelDb, -9.03f, 0.05f);
              EXPECT_NEAR (f.peak, 0.5f, 0.001f);
              EXPECT_NEAR (f.pitchHz, 200.0f, 2.0f);
              EXPECT_GT (f.clarity, 0.95f);
              EXPECT_LT (f.hiLoDb, -60.0f);
          } },
        { "white noise",
          [] (double, int n) { return test::whiteNoise (n, 0.5f, 11); },
          [] (const FrameFeatures& f)
          {
              EXPECT_LT (f.clarity, 0.45f);
              EXPECT_NEAR (f.flatness, 0.56f, 0.04f);
              // Equal density: the band widths 4 ... 11 kHz against 150 Hz ... 2 kHz.
              EXPECT_NEAR (f.hiLoDb, 10.0f * std::log10 (7000.0f / 1850.0f), 1.0f);
          } },
        // Flat up to where the recording ends; the empty bins above do not count.
        { "white noise with nothing above 8 kHz",
          [] (double fs, int n) { return bandLimitedNoise (fs, n, 8000.0); },
          [] (const FrameFeatures& f)
          {
              EXPECT_LT (f.clarity, 0.45f);
              EXPECT_NEAR (f.flatness, 0.56f, 0.06f);
              EXPECT_NEAR (f.hiLoDb, 10.0f * std::log10 (4000.0f / 1850.0f), 1.0f);
          } },
        // A roll-off above the band edge is not the sound: a hiss stays as flat
        // as the hiss alone (a roll-off counted in gives about 0.31).
        { "hiss rolled off from 9 kHz",
          [] (double fs, int n) { return rolledOffHiss (fs, n, 9000.0); },
          [] (const FrameFeatures& f)
          {
              EXPECT_LT (f.clarity, 0.35f);
              EXPECT_GT (f.flatness, 0.34f);
          } },
        { "5 kHz tone",
          [] (double fs, int n) { return test::sine (5000.0, fs, n, 0.5f); },
          [] (const FrameFeatures& f)
          {
              EXPECT_NEAR (f.sibCentreHz, 5000.0f, 5000.0f * 0.06f);
              EXPECT_GT (f.hiLoDb, 60.0f);
              EXPECT_LT (f.flatness, 0.1f);
          } },
    };

    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << fs);
            FrameAnalyser a;
            analysed (a, c.make (fs, static_cast<int> (fs)), fs);
            ASSERT_GE (a.getNumFrames(), 10);
            c.check (a.getFrames()[5]);
        }
}

TEST (FrameAnalyser, PitchOfHarmonicTonesAcrossTheRange)
{
    constexpr double fs = 48000.0;
    for (double f0 : { 80.0, 110.0, 220.0, 440.0, 580.0 })
    {
        // Harmonics falling 6 dB per octave, fundamental included.
        std::vector<float> x (48000, 0.0f);
        for (int h = 1; h <= 10; ++h)
        {
            const auto partial = test::sine (h * f0, fs, 48000, 0.3f / h);
            for (size_t i = 0; i < x.size(); ++i)
                x[i] += partial[i];
        }
        FrameAnalyser a;
        analysed (a, x, fs);
        const auto& f = a.getFrames()[5];
        EXPECT_NEAR (f.pitchHz, f0, 0.01 * f0) << f0;
        EXPECT_GT (f.clarity, 0.9f) << f0;
    }
}

TEST (FrameAnalyser, LevelVoiceSecondsAndNonFiniteInput)
{
    constexpr double fs = 48000.0;
    auto x = test::sine (200.0, fs, 96000, 0.1f);    // -23 dBFS
    const auto quiet = test::sine (200.0, fs, 96000, 0.001f);  // -63 dBFS
    x.insert (x.end(), quiet.begin(), quiet.end());
    x[1000] = std::numeric_limits<float>::quiet_NaN();
    x[2000] = std::numeric_limits<float>::infinity();

    FrameAnalyser a;
    EXPECT_FLOAT_EQ (a.getLastLevelDb(), -120.0f);
    analysed (a, x, fs);

    // Frames louder than -50 dBFS: those reaching into the first two seconds.
    const double hopSec = 1024.0 / fs;
    EXPECT_NEAR (a.getVoiceSeconds(), 2.0, 2 * hopSec);
    EXPECT_NEAR (a.getLastLevelDb(), -63.0f, 0.1f);
    for (const auto& f : a.getFrames())
    {
        EXPECT_TRUE (std::isfinite (f.levelDb));
        EXPECT_TRUE (std::isfinite (f.pitchHz));
        EXPECT_LE (f.peak, 0.1f);
    }
}

TEST (FrameAnalyser, ClippedSamplesAreFlatRunsAtFullScale)
{
    constexpr double fs = 48000.0;
    const auto tone = test::sine (220.0, fs, 48000, 1.0f);
    const auto driven = [&] (float gain)
    {
        auto x = tone;
        for (auto& v : x)
            v = std::clamp (v * gain, -1.0f, 1.0f);
        return x;
    };
    struct Case { const char* what; std::vector<float> x; std::int64_t low, high; };
    const std::vector<Case> cases {
        { "a tone at -1 dBFS", driven (0.89f), 0, 0 },
        // 6 dB too hot: every half cycle is flat for two thirds of its length.
        { "a tone driven 6 dB into clipping", driven (2.0f), 31500, 33000 },
        // Single samples at full scale are no run.
        { "isolated full-scale samples", [] { std::vector<float> x (48000, 0.1f); for (size_t i = 0; i < x.size(); i += 2) x[i] = 1.0f; return x; }(), 0, 0 },
        // Non-finite samples are taken as silence: no clipping, and they end a run.
        { "infinities", [] { std::vector<float> x (48000, std::numeric_limits<float>::infinity()); for (size_t i = 1; i < x.size(); i += 2) x[i] = -x[i]; return x; }(), 0, 0 },
        { "full-scale pairs split by NaN or infinity", [] {
              std::vector<float> x (48000, 0.1f);
              for (size_t i = 0; i + 5 <= x.size(); i += 5)
              {
                  x[i] = x[i + 1] = x[i + 3] = 1.0f;
                  x[i + 2] = (i / 5) % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
              }
              return x; }(), 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FrameAnalyser a;
        analysed (a, c.x, fs);
        EXPECT_GE (a.getClippedSamples(), c.low);
        EXPECT_LE (a.getClippedSamples(), c.high);
    }

    // A new capture starts counting again.
    FrameAnalyser a;
    analysed (a, driven (2.0f), fs);
    a.prepare (fs, 10.0);
    EXPECT_EQ (a.getClippedSamples(), 0);
}

TEST (FrameAnalyser, FramesBeyondTheCapacityAreCountedButNotAnalysed)
{
    constexpr double fs = 48000.0;
    FrameAnalyser a;
    const auto x = test::sine (200.0, fs, static_cast<int> (5 * fs), 0.1f);
    analysed (a, x, fs, 1.0);
    EXPECT_EQ (a.getFrameCapacity(), 46 + 4);
    EXPECT_EQ (a.getNumFrames(), 50);
    EXPECT_EQ (a.getSamplesFed(), static_cast<std::int64_t> (x.size()));

    // prepare starts afresh.
    a.prepare (fs, 1.0);
    EXPECT_EQ (a.getNumFrames(), 0);
    EXPECT_EQ (a.getSamplesFed(), 0);
    EXPECT_EQ (a.getVoiceSeconds(), 0.0);
}

TEST (FrameAnalyser, UnpreparedOrInvalidRateIgnoresInput)
{
    const auto x = test::sine (200.0, 48000.0, 10000, 0.1f);
    FrameAnalyser fresh;
    fresh.push (x.data(), static_cast<int> (x.size()));
    EXPECT_EQ (fresh.getNumFrames(), 0);

    for (double fs : { 0.0, -48000.0, std::nan ("") })
    {
        FrameAnalyser a;
        a.prepare (fs, 10.0);
        EXPECT_FALSE (a.isPrepared());
        a.push (x.data(), static_cast<int> (x.size()));
        EXPECT_EQ (a.getNumFrames(), 0);
        EXPECT_EQ (a.getSamplesFed(), 0);
    }
}

TEST (FrameAnalyser, PushNeverAllocatesAfterPrepare)
{
    // The counter itself sees an allocation.
    long before = test::allocationsOnThisThread();
    auto probe = std::make_unique<std::vector<float>> (16);
    ASSERT_GE (test::allocationsOnThisThread() - before, 1);

    for (double fs : { 48000.0, 96000.0 })
    {
        FrameAnalyser a;
        a.prepare (fs, 10.0);
        const auto x = test::whiteNoise (static_cast<int> (10 * fs), 0.3f);

        before = test::allocationsOnThisThread();
        for (size_t i = 0; i + 512 <= x.size(); i += 512)
            a.push (x.data() + i, 512);

        EXPECT_EQ (test::allocationsOnThisThread() - before, 0) << fs;
        EXPECT_GT (a.getNumFrames(), 200) << fs;
    }
}
} // namespace lirra::learn
