#include "learn/Analysis.h"
#include "support/AnalysisSignals.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra::learn
{
namespace
{
using test::VoicePlan;

struct Measured
{
    FrameAnalyser analyser;
    VocalMeasurements m;
    FrameMarks marks;
};

std::unique_ptr<Measured> measure (const std::vector<float>& x, double fs = 48000.0)
{
    auto r = std::make_unique<Measured>();
    r->analyser.prepare (fs, static_cast<double> (x.size()) / fs + 1.0);
    r->analyser.push (x.data(), static_cast<int> (x.size()));
    r->m = measureVocal (r->analyser);
    markFrames (r->analyser.getFrames(), r->marks);
    return r;
}

std::unique_ptr<Measured> measure (const VoicePlan& plan)
{
    return measure (test::vocalPassage (plan), plan.sampleRate);
}

double semitonesBetween (double a, double b)
{
    return std::abs (12.0 * std::log2 (a / b));
}

// Time of the middle of frame i.
double frameCentre (const FrameAnalyser& a, int i)
{
    return (i * a.getHop() + 0.5 * a.getFrameLength()) / a.getSampleRate();
}
} // namespace

TEST (VocalMeasurements, FailureMessages)
{
    constexpr double fs = 48000.0;

    // A tone over a -80 dB noise floor, placed so that frames - 3 of them reach
    // into it (at 48 kHz a frame starts every 1024 samples and lasts 4096).
    auto shortPhrase = [fs] (int frames)
    {
        auto x = test::whiteNoise (static_cast<int> (8 * fs), 0.0001f * std::sqrt (3.0f), 5);
        const int start = 10 * 1024, length = (frames - 4) * 1024 + 512;
        const auto tone = test::sine (200.0, fs, length, 0.1f);
        for (int i = 0; i < length; ++i)
            x[static_cast<size_t> (start + i)] += tone[static_cast<size_t> (i)];
        return x;
    };

    struct Case { const char* name; std::vector<float> x; const char* message; };
    const std::vector<Case> cases {
        { "under 20 frames", test::sine (200.0, fs, static_cast<int> (0.4 * fs), 0.1f),
          "Not enough audio was analysed. Play at least a few seconds of the vocal." },
        { "nothing at all", {}, "Not enough audio was analysed. Play at least a few seconds of the vocal." },
        { "digital silence", std::vector<float> (static_cast<size_t> (5 * fs), 0.0f), "Only digital silence was received." },
        { "2.4 s of voice", shortPhrase (112), "Only 2.4 s of vocal signal was detected; at least 3 s are needed." },
        // 139 frames, 2.96 s, are still too little, and read so.
        { "just under 3 s", shortPhrase (139), "Only 2.9 s of vocal signal was detected; at least 3 s are needed." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = measure (c.x, fs);
        EXPECT_FALSE (r->m.ok);
        EXPECT_EQ (r->m.message, juce::String (c.message));
        EXPECT_NEAR (r->m.analysedSeconds, static_cast<double> (c.x.size()) / fs, 1.0e-9);
        // Nothing past the failing step is measured.
        EXPECT_EQ (r->m.rmsDb, -120.0f);
        EXPECT_EQ (r->m.sibilantVsVowelsDb, -60.0f);
        EXPECT_TRUE (r->m.fixedResonances.empty());
    }

    EXPECT_TRUE (measure (VoicePlan {})->m.ok);
}

TEST (VocalMeasurements, ActiveTimeFollowsTheVoiceAboveTheNoiseFloor)
{
    struct Case { float voiceDb, noiseDb; double voiceFrom, voiceTo; };
    for (const auto& c : { Case { -18.0f, -90.0f, 0.0, 10.0 }, Case { -18.0f, -90.0f, 2.0, 8.0 },
                           Case { -18.0f, -55.0f, 2.0, 8.0 }, Case { -40.0f, -75.0f, 1.0, 9.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.voiceDb << " dB voice over " << c.noiseDb << " dB noise, "
                                         << c.voiceFrom << " ... " << c.voiceTo << " s");
        VoicePlan plan;
        plan.levelDb = c.voiceDb;
        plan.noiseFloorDb = c.noiseDb;
        plan.voiceFrom = c.voiceFrom;
        plan.voiceTo = c.voiceTo;
        plan.troughGain = 0.3f;
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok) << r->m.message;

        // Frames reaching into a phrase by a little count too: up to a frame more per phrase.
        const double voice = test::voiceSeconds (plan);
        EXPECT_GT (r->m.activeSeconds, voice - 0.1);
        EXPECT_LT (r->m.activeSeconds, voice + 0.1 * test::phraseCount (plan));
        EXPECT_NEAR (r->m.noiseFloorDb, c.noiseDb, 3.0f);
        EXPECT_NEAR (r->m.rmsDb, c.voiceDb - 2.0f, 2.0f);
        EXPECT_GT (r->m.crestDb, 6.0f);

        // Nearly every active frame of a sung vowel is voiced; none is a sibilant.
        EXPECT_GT (r->marks.voicedCount, 0.9 * r->marks.activeCount);
        EXPECT_LT (r->marks.vowelHiLoDb, -10.0f);
        EXPECT_EQ (r->marks.sibilantCount, 0);
    }
}

TEST (VocalMeasurements, VoiceWithFewOrNoPausesIsVoiceThroughout)
{
    // With pauses in fewer than a tenth of the frames (or none), the quietest tenth
    // of the frames is voice: the floor must come from the pauses, or gate nothing.
    struct Case { const char* what; double phraseSeconds, pauseSeconds; bool pauses; };
    for (const auto& c : { Case { "sung through", 10.0, 0.0, false },
                           Case { "a short breath every 3.5 s", 3.5, 0.25, true } })
    {
        SCOPED_TRACE (c.what);
        VoicePlan plan;
        plan.seconds = 12.0;
        plan.phraseSeconds = c.phraseSeconds;
        plan.pauseSeconds = c.pauseSeconds;
        plan.troughGain = 0.05f;
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok) << r->m.message;
        EXPECT_EQ (r->marks.floorFromPauses, c.pauses);
        if (c.pauses)
            EXPECT_NEAR (r->m.noiseFloorDb, plan.noiseFloorDb, 3.0f);
        else
            EXPECT_LT (r->marks.activityGate, r->m.noiseFloorDb);
        EXPECT_GT (r->m.activeSeconds, test::voiceSeconds (plan) - 0.3);
        EXPECT_LT (r->m.activeSeconds, test::voiceSeconds (plan) + 0.1 * test::phraseCount (plan));
    }
}

TEST (VocalMeasurements, PhraseLevelsAndTheirSpread)
{
    VoicePlan even;
    even.seconds = 12.0;
    const auto steady = measure (even);
    ASSERT_TRUE (steady->m.ok);
    EXPECT_LT (steady->m.sdDb, 1.5f);
    EXPECT_LT (steady->m.l90Db - steady->m.l10Db, 4.0f);
    EXPECT_NEAR (steady->m.l50Db, steady->m.rmsDb, 1.5f);

    // A second half 12 dB quieter: two groups of window levels 12 dB apart.
    VoicePlan twoLevels = even;
    twoLevels.secondHalfDb = -12.0f;
    const auto split = measure (twoLevels);
    ASSERT_TRUE (split->m.ok);
    EXPECT_NEAR (split->m.sdDb, 6.0f, 1.0f);
    EXPECT_NEAR (split->m.l90Db - split->m.l10Db, 12.0f, 2.0f);
    EXPECT_LE (split->m.l10Db, split->m.l50Db);
    EXPECT_LE (split->m.l50Db, split->m.l90Db);
}

TEST (VocalMeasurements, ChoppyVoiceWithoutPhraseWindowsUsesItsRmsLevel)
{
    // 150 ms notes every 450 ms: plenty of active time, but no 400 ms window
    // that is 60 % voice.
    constexpr double fs = 48000.0;
    auto x = test::whiteNoise (static_cast<int> (10 * fs), 0.0001f * std::sqrt (3.0f), 9);
    for (double t = 0.2; t + 0.15 < 10.0; t += 0.45)
    {
        const auto note = test::sine (220.0, fs, static_cast<int> (0.15 * fs), 0.1f);
        const auto at = static_cast<size_t> (t * fs);
        for (size_t i = 0; i < note.size(); ++i)
            x[at + i] += note[i];
    }
    const auto r = measure (x, fs);
    ASSERT_TRUE (r->m.ok) << r->m.message;
    EXPECT_EQ (r->m.l50Db, r->m.rmsDb);
    EXPECT_EQ (r->m.l10Db, r->m.rmsDb);
    EXPECT_EQ (r->m.sdDb, 0.0f);
}

TEST (VocalMeasurements, PitchLowAndMedian)
{
    struct Case { double low, high, expectedLow, expectedMedian; };
    // A sinusoidal glide spends its 5th percentile close to its bottom.
    for (const auto& c : { Case { 150.0, 260.0, 150.7, 205.0 }, Case { 220.0, 220.0, 220.0, 220.0 },
                           Case { 95.0, 140.0, 95.3, 117.5 } })
    {
        SCOPED_TRACE (testing::Message() << c.low << " ... " << c.high << " Hz");
        VoicePlan plan;
        plan.pitchLowHz = c.low;
        plan.pitchHighHz = c.high;
        plan.seconds = 3.1 * 3;
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok);
        EXPECT_NEAR (r->m.pitchLowHz, c.expectedLow, 0.03 * c.expectedLow);
        EXPECT_NEAR (r->m.pitchMedianHz, c.expectedMedian, 0.03 * c.expectedMedian);
    }
}

TEST (VocalMeasurements, SyllableRate)
{
    for (double rate : { 2.5, 4.0, 5.5 })
    {
        VoicePlan plan;
        plan.syllableRate = rate;
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok);
        EXPECT_NEAR (r->m.syllablesPerSecond, rate, 0.15 * rate) << rate;
    }

    // A held tone without syllables has none.
    VoicePlan held;
    held.troughGain = 1.0f;
    EXPECT_LT (measure (held)->m.syllablesPerSecond, 0.3f);
}

TEST (VocalMeasurements, FixedResonanceWhileTheMelodyMoves)
{
    VoicePlan plan;
    plan.seconds = 12.0;
    plan.resonanceHz = 3000.0;
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok);

    const Resonance* ring = nullptr;
    for (const auto& res : r->m.fixedResonances)
        if (semitonesBetween (res.hz, 3000.0) <= 1.0)
            ring = &res;
    ASSERT_NE (ring, nullptr);
    EXPECT_GT (ring->fraction, 0.85f);
    EXPECT_GT (ring->prominenceDb, 5.0f);
    EXPECT_FLOAT_EQ (ring->hz, static_cast<float> (bandCentreHz (bandIndexOf (ring->hz))));

    for (size_t i = 1; i < r->m.fixedResonances.size(); ++i)
        EXPECT_GE (r->m.fixedResonances[i - 1].prominenceDb, r->m.fixedResonances[i].prominenceDb);

    // The same voice without the ring shows none there.
    plan.resonanceHz = 0.0;
    const auto clean = measure (plan);
    ASSERT_TRUE (clean->m.ok);
    for (const auto& res : clean->m.fixedResonances)
        EXPECT_GT (semitonesBetween (res.hz, 3000.0), 2.0) << res.hz;
}

TEST (VocalMeasurements, NoResonanceNextToTheBandEdge)
{
    // A mild bump just inside the top of a band-limited recording: its surroundings
    // end at the band edge, which must not make it a towering narrow peak.
    for (double edge : { 6000.0, 7600.0 })
    {
        SCOPED_TRACE (edge);
        VoicePlan plan;
        plan.seconds = 12.0;
        plan.resonanceHz = 0.9 * edge;
        plan.resonanceDb = 6.0f;
        plan.resonanceQ = 10.0;
        plan.bandLimitHz = edge;
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok) << r->m.message;
        for (const auto* list : { &r->m.fixedResonances, &r->m.occasionalResonances })
            for (const auto& res : *list)
                EXPECT_GT (std::abs (std::log2 (edge / res.hz)), 1.0 / 3.0) << res.hz << " Hz, +" << res.prominenceDb << " dB";

        // The full-band recording shows the bump for what it is: barely a peak.
        plan.bandLimitHz = 0.0;
        const auto full = measure (plan);
        ASSERT_TRUE (full->m.ok);
        for (const auto* list : { &full->m.fixedResonances, &full->m.occasionalResonances })
            for (const auto& res : *list)
                EXPECT_LT (res.prominenceDb, 8.0f) << res.hz;
    }

    // Well inside the band the search still finds a ring.
    VoicePlan ringing;
    ringing.seconds = 12.0;
    ringing.resonanceHz = 3000.0;
    ringing.bandLimitHz = 7600.0;
    const auto r = measure (ringing);
    ASSERT_TRUE (r->m.ok);
    ASSERT_FALSE (r->m.fixedResonances.empty());
    EXPECT_LE (semitonesBetween (r->m.fixedResonances.front().hz, 3000.0), 1.0);
}

TEST (VocalMeasurements, OneHeldNoteHasNoResonances)
{
    // Its harmonics are peaks in every segment, but all at one pitch.
    VoicePlan plan;
    plan.pitchLowHz = plan.pitchHighHz = 196.0;
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok);
    EXPECT_TRUE (r->m.fixedResonances.empty()) << r->m.fixedResonances.front().hz;
    EXPECT_TRUE (r->m.occasionalResonances.empty()) << r->m.occasionalResonances.front().hz;
}

TEST (VocalMeasurements, SibilantEvents)
{
    VoicePlan plan;
    plan.seconds = 12.0;
    plan.sibilantEvery = 1.5;
    const auto times = test::sibilantTimes (plan);
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok);

    EXPECT_EQ (r->m.sibilantEvents, static_cast<int> (times.size()));
    EXPECT_NEAR (r->m.sibilantsPerMinute, times.size() / (r->m.activeSeconds / 60.0), 1.0e-3);
    EXPECT_LT (semitonesBetween (r->m.sibilantCentreHz, plan.sibilantHz), 3.5) << r->m.sibilantCentreHz;
    // A 100 ms burst is seen by the frames that reach into it, about 85 ms more.
    EXPECT_GT (r->m.sibilantDurationMs, 100.0f);
    EXPECT_LT (r->m.sibilantDurationMs, 230.0f);

    // Every sibilant frame touches a burst.
    const auto& a = r->analyser;
    const double frameSeconds = a.getFrameLength() / a.getSampleRate();
    for (int i = 0; i < a.getNumFrames(); ++i)
    {
        if (! r->marks.sibilant[static_cast<size_t> (i)])
            continue;
        bool touches = false;
        for (double t : times)
            touches = touches || std::abs (frameCentre (a, i) - (t + 0.05)) < 0.5 * frameSeconds + 0.05;
        EXPECT_TRUE (touches) << frameCentre (a, i);
    }

    // Louder and longer bursts read louder and longer.
    plan.sibilantDb += 10.0f;
    plan.sibilantMs = 200.0;
    const auto louder = measure (plan);
    ASSERT_TRUE (louder->m.ok);
    EXPECT_EQ (louder->m.sibilantEvents, static_cast<int> (test::sibilantTimes (plan).size()));
    EXPECT_NEAR (louder->m.sibilantVsVowelsDb - r->m.sibilantVsVowelsDb, 10.0f, 1.5f);
    EXPECT_NEAR (louder->m.sibilantDurationMs - r->m.sibilantDurationMs, 100.0f, 30.0f);
}

TEST (VocalMeasurements, NoSibilantsKeepTheirDefaults)
{
    const auto r = measure (VoicePlan {});
    ASSERT_TRUE (r->m.ok);
    EXPECT_EQ (r->m.sibilantEvents, 0);
    EXPECT_EQ (r->m.sibilantsPerMinute, 0.0f);
    EXPECT_EQ (r->m.sibilantCentreHz, 0.0f);
    EXPECT_EQ (r->m.sibilantVsVowelsDb, -60.0f);
    EXPECT_EQ (r->m.sibilantDurationMs, -120.0f);
}

TEST (VocalMeasurements, WhisperHasNoPitch)
{
    VoicePlan plan;
    plan.noVoicing = true;
    plan.breathDb = 0.0f;
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok) << r->m.message;
    EXPECT_EQ (r->marks.voicedCount, 0);
    EXPECT_EQ (r->marks.vowelHiLoDb, -20.0f);
    EXPECT_EQ (r->m.pitchLowHz, 0.0f);
    EXPECT_EQ (r->m.pitchMedianHz, 0.0f);
}

TEST (VocalMeasurements, SustainedHissIsNoSibilantEvent)
{
    // A bright whisper: sibilant frames in runs as long as its phrases.
    VoicePlan plan;
    plan.noVoicing = true;
    plan.brightBreath = true;
    plan.breathDb = 0.0f;
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok) << r->m.message;
    EXPECT_GT (r->marks.sibilantCount, r->marks.activeCount / 2);
    EXPECT_EQ (r->m.sibilantEvents, 0);
    EXPECT_EQ (r->m.sibilantDurationMs, -120.0f);
    EXPECT_GT (r->m.sibilantCentreHz, 3000.0f);
}

TEST (VocalMeasurements, BalanceAgainstTheReference)
{
    // Pink noise has the same level in every semitone band, so each range
    // reads the opposite of its reference offset.
    const auto pink = measure (test::phrasedPinkNoise (48000.0, 12.0, -20.0f));
    ASSERT_TRUE (pink->m.ok) << pink->m.message;
    EXPECT_EQ (pink->marks.sibilantCount, 0);
    // Below 100 Hz a band is one bin, and a bin of a falling spectrum also
    // collects the stronger bins beside it through the window: a little high.
    EXPECT_NEAR (pink->m.balanceSub, 14.0f + 1.5f, 1.5f);
    EXPECT_NEAR (pink->m.balanceLow, 4.0f + 0.5f, 1.0f);
    EXPECT_NEAR (pink->m.balanceLowMid, 0.0f, 1.0f);
    EXPECT_NEAR (pink->m.balancePresence, 7.0f, 1.0f);
    EXPECT_NEAR (pink->m.balanceUpperMid, 10.0f, 1.0f);
    EXPECT_NEAR (pink->m.balanceHigh, 13.0f, 1.0f);

    // A voice whose band levels fall 3 dB per octave reads darker above the
    // reference range and fuller below it.
    const auto voice = measure (VoicePlan {});
    ASSERT_TRUE (voice->m.ok);
    EXPECT_LT (voice->m.balanceHigh, pink->m.balanceHigh - 3.0f);
    EXPECT_LT (voice->m.balanceUpperMid, pink->m.balanceUpperMid - 2.0f);
    EXPECT_GT (voice->m.balanceLow, pink->m.balanceLow + 1.0f);
}

TEST (VocalMeasurements, SibilantsDoNotColourTheBalance)
{
    // The balance is the voice's: the same passage with frequent loud sibilants
    // right against the vowels, or none, reads the same in every range.
    VoicePlan plain;
    plain.seconds = 12.0;
    auto hissing = plain;
    hissing.sibilantEvery = 0.7;
    hissing.sibilantDb = -14.0f;
    hissing.sibilantGapSeconds = 0.0;
    const auto a = measure (plain), b = measure (hissing);
    ASSERT_TRUE (a->m.ok && b->m.ok);
    ASSERT_GT (b->m.sibilantEvents, 12);
    const std::pair<float, float> ranges[] = { { a->m.balanceLowMid, b->m.balanceLowMid },
                                               { a->m.balancePresence, b->m.balancePresence },
                                               { a->m.balanceUpperMid, b->m.balanceUpperMid },
                                               { a->m.balanceHigh, b->m.balanceHigh } };
    for (const auto& [without, with] : ranges)
        EXPECT_NEAR (with, without, 0.5f);
}

TEST (VocalMeasurements, PeakRegionsFindABoostedRange)
{
    VoicePlan plan;
    plan.resonanceHz = 3800.0;
    plan.resonanceQ = 2.0;
    plan.resonanceDb = 12.0f;
    const auto r = measure (plan);
    ASSERT_TRUE (r->m.ok);
    EXPECT_LT (semitonesBetween (r->m.upperMidPeakHz, 3800.0), 2.0) << r->m.upperMidPeakHz;
}

TEST (VocalMeasurements, AgreeAcrossSampleRates)
{
    VoicePlan plan;
    plan.seconds = 12.0;
    plan.resonanceHz = 3000.0;
    plan.sibilantEvery = 1.5;
    const auto expectedEvents = static_cast<int> (test::sibilantTimes (plan).size());
    const auto reference = measure (plan);
    ASSERT_TRUE (reference->m.ok);

    // Frames of about 85 ms at every rate. Below 48 kHz they last exactly as long
    // (zero-padded); a rate holds sibilants when it reaches well above their 6.5 kHz
    // band, and the 3 kHz ring when the bands half an octave above it exist.
    struct Rate { double fs; bool sibilants, ring; };
    for (const auto& c : { Rate { 8000.0, false, false }, Rate { 11025.0, false, true }, Rate { 16000.0, true, true },
                           Rate { 22050.0, true, true }, Rate { 32000.0, true, true }, Rate { 44100.0, true, true },
                           Rate { 88200.0, true, true }, Rate { 96000.0, true, true } })
    {
        SCOPED_TRACE (c.fs);
        plan.sampleRate = c.fs;
        plan.sibilantHz = std::min (6500.0, 0.4 * c.fs);  // inside what the rate holds
        const auto r = measure (plan);
        ASSERT_TRUE (r->m.ok) << r->m.message;
        EXPECT_NEAR (r->m.analysedSeconds, plan.seconds, 1.0e-6);
        EXPECT_NEAR (r->m.activeSeconds, reference->m.activeSeconds, 0.1);
        EXPECT_NEAR (r->m.pitchMedianHz, reference->m.pitchMedianHz, 0.01f * 205.0f);
        EXPECT_NEAR (r->m.pitchLowHz, reference->m.pitchLowHz, 0.02f * 150.0f);
        // Frames of 93 ms at 88.2 kHz smooth the syllables a little more than 85 ms ones.
        EXPECT_NEAR (r->m.syllablesPerSecond, reference->m.syllablesPerSecond, 0.15f * reference->m.syllablesPerSecond);
        EXPECT_NEAR (r->m.l50Db, reference->m.l50Db, 0.5f);
        EXPECT_NEAR (r->m.balanceLowMid, reference->m.balanceLowMid, 1.0f);
        EXPECT_EQ (r->analyser.getNumBands() < numSemitoneBands, c.fs < 2.0 * bandUpperEdgeHz (numSemitoneBands - 1) / 0.96);
        if (c.sibilants)
        {
            EXPECT_EQ (r->m.sibilantEvents, expectedEvents);
            EXPECT_NEAR (r->m.sibilantDurationMs, reference->m.sibilantDurationMs, 25.0f);
        }

        bool ring = false;
        for (const auto& res : r->m.fixedResonances)
            ring = ring || semitonesBetween (res.hz, 3000.0) <= 1.0;
        EXPECT_EQ (ring, c.ring);
    }
}
} // namespace lirra::learn
