/*
 * Feeds hand-made voice measurements to buildRecommendation and checks which corrections come out,
 * with what values and wording. Nearly every test starts from balanced(), which asks for nothing
 * but a compressor, and changes a few fields, so a difference in the result can be traced to them.
 * A recommendation carries each correction twice, as a proposal with text for the user and as
 * plain values for the processor, and the tests compare both. The last two tests cover the number
 * formats and the summary text built from the same measurements.
 */
#include "learn/RecommendationRules.h"
#include "learn/ReportText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace lirra::learn
{
namespace
{
// A well-balanced take: nothing to correct but the gentle levelling.
VocalMeasurements balanced()
{
    // Balance fields keep their defaults, so a test that needs a tonal fault sets it itself. L10
    // and L90 lie 10 dB apart, and the noise floor is low enough not to push the compressor
    // threshold up.
    VocalMeasurements m;
    m.ok = true;
    m.analysedSeconds = 20.0;
    m.activeSeconds = 16.0;
    m.l10Db = -30.0f;
    m.l50Db = -24.0f;
    m.l90Db = -20.0f;
    m.noiseFloorDb = -70.0f;
    m.crestDb = 12.0f;
    m.syllablesPerSecond = 4.0f;
    return m;
}

// Keeps the order of r.proposals. The pointers refer into that vector, so r must outlive them and
// stay unchanged while they are used.
std::vector<const Proposal*> proposalsOf (const Recommendation& r, ProposalKind kind)
{
    std::vector<const Proposal*> found;
    for (const auto& p : r.proposals)
        if (p.kind == kind)
            found.push_back (&p);
    return found;
}

// The pointers would outlive a temporary recommendation: keep it in a variable.
std::vector<const Proposal*> proposalsOf (Recommendation&&, ProposalKind) = delete;

// The arguments are the deviation, the threshold and the cap. 8 dB against a threshold of 4 leaves
// 4, half of which is 2; 20 dB would give 8 and stops at 3.
TEST (CutAmount, HalfTheExcessCappedWithTheSign)
{
    EXPECT_FLOAT_EQ (cutAmount (8.0f, 4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ (cutAmount (-8.0f, 4.0f, 3.0f), -2.0f);
    EXPECT_FLOAT_EQ (cutAmount (20.0f, 4.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ (cutAmount (4.0f, 4.0f, 3.0f), 0.0f);
    // A measurement that is not a number leads to no cut instead of spreading into the filter
    // settings.
    EXPECT_FLOAT_EQ (cutAmount (std::nanf (""), 4.0f, 3.0f), 0.0f);
}

struct EqCase
{
    const char* what;
    // Applied to a fresh balanced() take, so each row names only the fields that differ from it.
    std::function<void (VocalMeasurements&)> set;
    const char* title;   // nullptr: no EQ proposal
    const char* detail;
    // In the rows below 0 goes with a bell, 1 with a low shelf and 2 with a high shelf.
    int type;
    float hz;
};

TEST (RecommendationRules, SingleEqCandidates)
{
    // Low-mid, upper-mid and high start at +4 dB, low at +5, and half the excess is cut. Results
    // under 0.5 dB are dropped: +5 low-mid gives 0.5 and stays, +4.9 gives 0.45 and goes. Measured
    // peaks are pulled into the range of their band, so 150 Hz becomes 180 and an upper-mid peak
    // at 6 kHz becomes 5.
    const EqCase cases[] = {
        { "low-mid +10 dB hits the 3 dB limit", [] (auto& m) { m.balanceLowMid = 10.0f; },
          "Low-mid bell -3.0 dB", "300 Hz, Q 1.0", 0, 300.0f },
        { "low-mid +5 dB", [] (auto& m) { m.balanceLowMid = 5.0f; m.lowMidPeakHz = 150.0f; },
          "Low-mid bell -0.5 dB", "180 Hz, Q 1.0", 0, 180.0f },
        { "low-mid +4 dB is within the threshold", [] (auto& m) { m.balanceLowMid = 4.0f; }, nullptr, nullptr, 0, 0.0f },
        { "low-mid +4.9 dB: a 0.45 dB cut is too small to hear", [] (auto& m) { m.balanceLowMid = 4.9f; }, nullptr, nullptr, 0, 0.0f },
        { "upper-mid +4.5 dB: a 0.25 dB cut is too small to hear", [] (auto& m) { m.balanceUpperMid = 4.5f; }, nullptr, nullptr, 0, 0.0f },
        { "high +4.9 dB: a 0.45 dB cut is too small to hear", [] (auto& m) { m.balanceHigh = 4.9f; }, nullptr, nullptr, 0, 0.0f },
        { "low +5.9 dB: a 0.45 dB shelf is too small to hear", [] (auto& m) { m.balanceLow = 5.9f; }, nullptr, nullptr, 0, 0.0f },
        { "a low-mid hole is never boosted", [] (auto& m) { m.balanceLowMid = -10.0f; }, nullptr, nullptr, 0, 0.0f },
        { "low +7 dB: a shelf without Q", [] (auto& m) { m.balanceLow = 7.0f; },
          "Low shelf -1.0 dB", "140 Hz", 1, 140.0f },
        { "low +7 dB over a thin 40-90: a bell", [] (auto& m) { m.balanceLow = 7.0f; m.balanceSub = -10.0f; },
          "Low bell -1.0 dB", "140 Hz, Q 1.4", 0, 140.0f },
        { "upper-mid capped at 2.5 dB, peak clamped", [] (auto& m) { m.balanceUpperMid = 12.0f; m.upperMidPeakHz = 6000.0f; },
          "Upper-mid bell -2.5 dB", "5.00 kHz, Q 1.2", 0, 5000.0f },
        { "high peak clamped up", [] (auto& m) { m.balanceHigh = 6.0f; m.highPeakHz = 4000.0f; },
          "High bell -1.0 dB", "5.00 kHz, Q 0.9", 0, 5000.0f },
        { "dull top at -6 dB: +1.0 dB shelf", [] (auto& m) { m.balancePresence = m.balanceUpperMid = m.balanceHigh = -6.0f; },
          "High shelf +1.0 dB", "8.00 kHz", 2, 8000.0f },
        { "dull top at -12 dB: capped at +1.5 dB", [] (auto& m) { m.balancePresence = m.balanceUpperMid = m.balanceHigh = -12.0f; },
          "High shelf +1.5 dB", "8.00 kHz", 2, 8000.0f },
        { "presence not low enough: no shelf", [] (auto& m) { m.balancePresence = -3.0f; m.balanceUpperMid = m.balanceHigh = -8.0f; },
          nullptr, nullptr, 0, 0.0f },
        { "fixed resonance of 4 dB", [] (auto& m) { m.fixedResonances = { { 2500.0f, 4.0f, 0.8f } }; },
          "Resonance cut -1.2 dB", "2.50 kHz, Q 5.0", 0, 2500.0f },
        { "fixed resonance of 2.5 dB is too small", [] (auto& m) { m.fixedResonances = { { 2500.0f, 2.5f, 0.8f } }; },
          nullptr, nullptr, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = balanced();
        c.set (m);
        const auto r = buildRecommendation (m);
        ASSERT_TRUE (r.ok);
        const auto eq = proposalsOf (r, ProposalKind::EqBand);

        // Both lists must be empty: a value without a proposal would change the sound with nothing
        // shown for it.
        if (c.title == nullptr)
        {
            EXPECT_TRUE (eq.empty());
            EXPECT_TRUE (r.eqBands.empty());
            continue;
        }
        // One proposal and one band belong together; the proposal holds the text, the band the
        // numbers.
        ASSERT_EQ (eq.size(), 1u);
        ASSERT_EQ (r.eqBands.size(), 1u);
        EXPECT_EQ (eq[0]->title, c.title);
        EXPECT_EQ (eq[0]->detail, c.detail);
        EXPECT_TRUE (eq[0]->reason.endsWith (" (estimate)"));
        EXPECT_EQ (r.eqBands[0].type, c.type);
        EXPECT_FLOAT_EQ (r.eqBands[0].hz, c.hz);
    }
}

TEST (RecommendationRules, EqReasonsQuoteTheMeasurement)
{
    auto m = balanced();
    m.balanceLowMid = 6.26f;
    // 4.5 dB earns a cut of 1.5 dB, and resonances get 0.5 on top when candidates are ranked. The
    // share of 0.726 is printed as 73 %, and the 6.26 dB above as +6.3.
    m.fixedResonances = { { 812.0f, 4.5f, 0.726f } };
    const auto r = buildRecommendation (m);
    const auto eq = proposalsOf (r, ProposalKind::EqBand);
    ASSERT_EQ (eq.size(), 2u);
    // Resonance score 0.5 + 1.5 beats the low-mid's 1.13.
    EXPECT_EQ (eq[0]->reason, "Narrow peak at 812 Hz, +4.5 dB above its surroundings in 73 % of half-second segments, "
                              "at every pitch (estimate)");
    EXPECT_EQ (eq[1]->reason, "200-500 Hz is +6.3 dB against the reference balance (estimate)");
}

TEST (RecommendationRules, OnlyTheFourBestEqCandidatesAndTwoResonances)
{
    // The scores noted here are the size of the cut, with 0.5 more for a resonance: 4 dB of
    // prominence gives a cut of 1.2 and a score of 1.7.
    auto m = balanced();
    m.balanceLowMid = 10.0f;   // score 3.0
    m.balanceLow = 10.0f;      // 2.5
    m.balanceUpperMid = 8.0f;  // 2.0
    m.balanceHigh = 7.0f;      // 1.5
    m.fixedResonances = { { 1000.0f, 4.0f, 0.9f },    // 1.7
                          { 1500.0f, 3.0f, 0.9f },    // 1.1
                          { 700.0f, 6.0f, 0.9f } };   // beyond the second resonance
    const auto r = buildRecommendation (m);

    ASSERT_EQ (r.eqBands.size(), 4u);
    // In order of score, not of gain. The 1000 Hz resonance with its 1.2 dB cut scores 1.7 and
    // takes the last place from the high band, whose 1.5 dB cut scores only 1.5.
    const float expectedDb[] = { -3.0f, -2.5f, -2.0f, -1.2f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (r.eqBands[i].db, expectedDb[i], 1e-5f) << i;
        EXPECT_EQ (r.proposals[i].kind, ProposalKind::EqBand);
        // The index ties a proposal to its entry in eqBands, so the two must keep the same order.
        EXPECT_EQ (r.proposals[i].index, static_cast<int> (i));
    }
    EXPECT_FLOAT_EQ (r.eqBands[3].hz, 1000.0f);
    // At 6 dB the 700 Hz peak is the strongest of the three, yet it is out because only the first
    // two resonances in the list are considered.
    for (const auto& band : r.eqBands)
        EXPECT_NE (band.hz, 700.0f);
}

TEST (RecommendationRules, HighPassOnlyForRumble)
{
    struct Case { float sub, pitchLow; const char* title; const char* reason; float hz; };
    // Rumble counts from +4 dB. The corner is 0.6 times the lowest pitch: 100 Hz gives 60, while
    // 250 Hz would give 150 and is held at 110. With no pitch found (0) it is 70 Hz.
    const Case cases[] = {
        { 3.0f, 100.0f, nullptr, nullptr, 0.0f },
        { 4.0f, 100.0f, "High-pass 60 Hz",
          "Energy below 90 Hz is +4.0 dB above the reference; lowest sung pitch about 100 Hz (estimate)", 60.0f },
        { 6.0f, 0.0f, "High-pass 70 Hz", "Energy below 90 Hz is +6.0 dB above the reference (estimate)", 70.0f },
        { 6.0f, 250.0f, "High-pass 110 Hz", nullptr, 110.0f },
        { 6.0f, 71.0f, "High-pass 43 Hz", nullptr, 42.6f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title == nullptr ? "none" : c.title);
        auto m = balanced();
        m.balanceSub = c.sub;
        m.pitchLowHz = c.pitchLow;
        const auto r = buildRecommendation (m);
        const auto hp = proposalsOf (r, ProposalKind::HighPass);
        if (c.title == nullptr)
        {
            EXPECT_TRUE (hp.empty());
            // Zero stands for no high-pass.
            EXPECT_EQ (r.hpfHz, 0.0f);
            continue;
        }
        ASSERT_EQ (hp.size(), 1u);
        EXPECT_EQ (hp[0]->title, c.title);
        EXPECT_EQ (hp[0]->detail, "12 dB/oct");
        if (c.reason != nullptr)
        {
            EXPECT_EQ (hp[0]->reason, c.reason);
        }
        // The value keeps its fraction, 0.6 * 71 = 42.6 Hz; only the title rounds it to 43.
        EXPECT_NEAR (r.hpfHz, c.hz, 1e-4f);
    }
}

TEST (RecommendationRules, DynamicBandsKeepClearOfCutsAndOfEachOther)
{
    auto m = balanced();
    m.balanceLowMid = 10.0f;  // a static cut at 300 Hz
    // The list is worked through in order, and a ring is skipped when it lies too near a static
    // cut or a band already taken. 310 Hz is about 0.05 octave from the cut at 300, and 2500 Hz
    // about 0.32 octave from the band at 2000. That leaves 2000 and 5000 Hz, after which both
    // places are filled.
    m.occasionalResonances = { { 310.0f, 5.0f, 0.3f },    // within 1/6 octave of the cut
                               { 2000.0f, 7.4f, 0.25f },
                               { 2500.0f, 6.0f, 0.3f },   // within half an octave of 2 kHz
                               { 5000.0f, 14.0f, 0.2f },
                               { 9000.0f, 1.0f, 0.2f } }; // two bands already
    const auto r = buildRecommendation (m);

    ASSERT_EQ (r.dynBands.size(), 2u);
    EXPECT_FLOAT_EQ (r.dynBands[0].freq, 2000.0f);
    EXPECT_NEAR (r.dynBands[0].range, 3.2f, 1e-5f);
    EXPECT_FLOAT_EQ (r.dynBands[1].freq, 5000.0f);
    EXPECT_FLOAT_EQ (r.dynBands[1].range, 6.0f);
    // These four settings are the same for every band; only frequency and range follow the
    // measurement.
    for (const auto& d : r.dynBands)
    {
        EXPECT_FLOAT_EQ (d.q, 4.0f);
        EXPECT_FLOAT_EQ (d.sens, 0.55f);
        EXPECT_FLOAT_EQ (d.attack, 5.0f);
        EXPECT_FLOAT_EQ (d.release, 120.0f);
    }

    const auto dyn = proposalsOf (r, ProposalKind::DynamicBand);
    ASSERT_EQ (dyn.size(), 2u);
    EXPECT_EQ (dyn[0]->title, "Dynamic band 2.00 kHz");
    EXPECT_EQ (dyn[0]->detail, "up to -3.2 dB, Q 4, only when it rings");
    EXPECT_EQ (dyn[0]->reason, "Narrow peak +7.4 dB above its surroundings in 25 % of half-second segments, "
                               "absent in the rest (estimate)");
    EXPECT_EQ (dyn[1]->index, 1);

    // Even a weak ring gets the smallest range of 2 dB once it is in the list.
    m.occasionalResonances = { { 1000.0f, 1.0f, 0.3f } };
    EXPECT_FLOAT_EQ (buildRecommendation (m).dynBands.at (0).range, 2.0f);
}

// The range is half of what the prominence exceeds 1 dB by, kept between 2 and 6: 7.4 gives 3.2, 3
// would give 1 and is raised to 2, 20 would give 9.5 and is held at 6.
TEST (RecommendationRules, DynamicBandRangeFollowsTheProminence)
{
    // Measured rings of real recordings lie between 5 and about 12 dB: the range
    // spreads them over 2 ... 6 dB instead of giving every one the maximum.
    const std::pair<float, float> cases[] = { { 3.0f, 2.0f }, { 5.0f, 2.0f }, { 6.0f, 2.5f }, { 7.4f, 3.2f },
                                              { 9.0f, 4.0f }, { 11.9f, 5.45f }, { 13.0f, 6.0f }, { 20.0f, 6.0f },
                                              { std::nanf (""), 2.0f } };
    for (const auto& [prominence, range] : cases)
    {
        SCOPED_TRACE (prominence);
        EXPECT_NEAR (dynamicBandRange (prominence), range, 1e-5f);
        auto m = balanced();
        m.occasionalResonances = { { 1000.0f, prominence, 0.3f } };
        // The not-a-number row tests the range function alone and does not go through the rules.
        if (std::isnan (prominence))
            continue;
        const auto r = buildRecommendation (m);
        ASSERT_EQ (r.dynBands.size(), 1u);
        EXPECT_NEAR (r.dynBands[0].range, range, 1e-5f);
    }
}

TEST (RecommendationRules, DeEsserThresholdsAndSettings)
{
    struct Case
    {
        // Rows with proposed set to false leave out the rest, which then reads as zero and is not
        // compared.
        int events; float perMinute, centreHz, vsVowels, durationMs;
        bool proposed; int mode; float freq, range, sens, attack, release;
    };
    // A de-esser needs at least 4 events, at least 4 a minute and a known centre frequency; each
    // of the first three rows misses one of these. Range is 8 + vsVowels / 2, kept within 2.5 to
    // 8, and sensitivity 0.7 + 0.02 * vsVowels within 0.35 to 0.7, so -6 dB gives 5 dB and 0.58.
    // The last two rows reach the limits of range, sensitivity, frequency and release.
    const Case cases[] = {
        { 3, 20.0f, 6500.0f, -6.0f, 100.0f, false },
        { 4, 3.9f, 6500.0f, -6.0f, 100.0f, false },
        { 4, 4.0f, 0.0f, -6.0f, 100.0f, false },
        { 4, 4.0f, 6500.0f, -6.0f, 100.0f, true, 1, 6500.0f, 5.0f, 0.58f, 1.0f, 60.0f },
        { 9, 12.0f, 7000.0f, -10.0f, 100.0f, true, 0, 7000.0f, 3.0f, 0.5f, 1.0f, 60.0f },
        { 9, 12.0f, 7000.0f, -2.0f, 100.0f, true, 2, 7000.0f, 7.0f, 0.66f, 0.5f, 60.0f },
        { 9, 12.0f, 12000.0f, 10.0f, 400.0f, true, 2, 11000.0f, 8.0f, 0.7f, 0.5f, 140.0f },
        { 9, 12.0f, 2000.0f, -20.0f, 10.0f, true, 0, 3000.0f, 2.5f, 0.35f, 1.0f, 40.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.events << " events, " << c.perMinute << "/min, " << c.vsVowels << " dB");
        auto m = balanced();
        m.sibilantEvents = c.events;
        m.sibilantsPerMinute = c.perMinute;
        m.sibilantCentreHz = c.centreHz;
        m.sibilantVsVowelsDb = c.vsVowels;
        m.sibilantDurationMs = c.durationMs;
        const auto r = buildRecommendation (m);
        const auto ds = proposalsOf (r, ProposalKind::DeEsser);
        // This also shows that a balanced take without enough sibilants gets no de-esser entry of
        // another sort.
        ASSERT_EQ (ds.size(), c.proposed ? 1u : 0u);
        if (! c.proposed)
            continue;
        EXPECT_EQ (r.dsMode, c.mode);
        EXPECT_FLOAT_EQ (r.dsFreq, c.freq);
        EXPECT_NEAR (r.dsRange, c.range, 1e-5f);
        EXPECT_NEAR (r.dsSens, c.sens, 1e-5f);
        EXPECT_FLOAT_EQ (r.dsAttack, c.attack);
        EXPECT_NEAR (r.dsRelease, c.release, 1e-4f);
    }

    auto m = balanced();
    m.sibilantEvents = 12;
    // Chosen with a fraction to show the rounding to 36/min in the text.
    m.sibilantsPerMinute = 35.6f;
    m.sibilantCentreHz = 6500.0f;
    m.sibilantVsVowelsDb = -6.0f;
    m.sibilantDurationMs = 100.0f;
    const auto r = buildRecommendation (m);
    const auto ds = proposalsOf (r, ProposalKind::DeEsser).at (0);
    EXPECT_EQ (ds->title, "De-esser Natural, up to -5.0 dB");
    EXPECT_EQ (ds->detail, "6.50 kHz, sensitivity 58 %, release 60 ms");
    EXPECT_EQ (ds->reason, "12 sibilant events (36/min) around 6.50 kHz, band level -6.0 dB against the vowels (estimate)");
}

TEST (RecommendationRules, RangesBelowTheReferenceAreNotCutFurther)
{
    // Each case: a correction one range asks for, once with its neighbour at the
    // reference and once with the neighbour clearly below it.
    struct Case
    {
        const char* what;
        std::function<void (VocalMeasurements&)> ask;
        std::function<void (VocalMeasurements&)> below;   // the neighbour well below the reference
        ProposalKind kind;
        // True also where the correction changes form, such as a low shelf that becomes a bell:
        // the test counts proposals of the kind, not their shape.
        bool keptBelow;                                   // still proposed when the neighbour is below
    };
    // Returns a setter for the table. It captures by copy, because events and perMinute are gone
    // by the time the setter runs.
    auto sibilants = [] (int events, float perMinute)
    {
        return [=] (VocalMeasurements& m)
        {
            m.sibilantEvents = events;
            m.sibilantsPerMinute = perMinute;
            m.sibilantCentreHz = 6500.0f;
            m.sibilantDurationMs = 100.0f;
        };
    };
    // A resonance is weighed against the level of its range. In a range 6 dB down, a fixed ring of
    // 5 dB does not even reach the reference and is left, while one of 11 dB stands 5 above it and
    // is cut. The two high-pass rows come to 110 Hz (0.6 * 185, held at the limit) and 45 Hz.
    // Under a dull top the de-esser needs 8 events and also 8 a minute, so 8 events at 7 a minute
    // are refused.
    const Case cases[] = {
        { "upper-mid bell at 5 kHz spills into a dull 5-10k", [] (auto& m) { m.balanceUpperMid = 8.0f; m.upperMidPeakHz = 5000.0f; },
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::EqBand, false },
        { "high bell spills into a dull 2.5-5k", [] (auto& m) { m.balanceHigh = 9.0f; m.highPeakHz = 5500.0f; },
          [] (auto& m) { m.balanceUpperMid = -5.0f; }, ProposalKind::EqBand, false },
        { "low shelf deepens a thin 40-90: a bell instead", [] (auto& m) { m.balanceLow = 9.0f; },
          [] (auto& m) { m.balanceSub = -8.0f; }, ProposalKind::EqBand, true },
        { "neither a low shelf nor a bell where 40-90 and 200-500 are thin", [] (auto& m) { m.balanceLow = 11.0f; },
          [] (auto& m) { m.balanceSub = -8.0f; m.balanceLowMid = -4.0f; }, ProposalKind::EqBand, false },
        { "low-mid bell at 200 Hz spills into a thin 90-200", [] (auto& m) { m.balanceLowMid = 10.0f; m.lowMidPeakHz = 200.0f; },
          [] (auto& m) { m.balanceLow = -5.0f; }, ProposalKind::EqBand, false },
        { "a fixed ring of 5 dB in a range 6 dB down", [] (auto& m) { m.fixedResonances = { { 6500.0f, 5.0f, 0.9f } }; },
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::EqBand, false },
        { "a fixed ring of 11 dB in a range 6 dB down", [] (auto& m) { m.fixedResonances = { { 6500.0f, 11.0f, 0.9f } }; },
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::EqBand, true },
        { "a high-pass near 110 Hz thins a thin 90-200", [] (auto& m) { m.balanceSub = 6.0f; m.pitchLowHz = 185.0f; },
          [] (auto& m) { m.balanceLow = -5.0f; }, ProposalKind::HighPass, false },
        { "a low high-pass leaves 90-200 alone", [] (auto& m) { m.balanceSub = 6.0f; m.pitchLowHz = 75.0f; },
          [] (auto& m) { m.balanceLow = -5.0f; }, ProposalKind::HighPass, true },
        { "a ring of 9 dB in a range 6 dB down", [] (auto& m) { m.occasionalResonances = { { 6000.0f, 9.0f, 0.2f } }; },
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::DynamicBand, false },
        { "a ring of 12 dB in a range 6 dB down", [] (auto& m) { m.occasionalResonances = { { 6000.0f, 12.0f, 0.2f } }; },
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::DynamicBand, true },
        { "a ring in a range just under the margin", [] (auto& m) { m.occasionalResonances = { { 6000.0f, 5.0f, 0.2f } }; },
          [] (auto& m) { m.balanceHigh = -1.4f; }, ProposalKind::DynamicBand, true },
        { "7 sibilants a minute under a dull 5-10k", sibilants (7, 20.0f),
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::DeEsser, false },
        { "8 sibilants, but 7 a minute, under a dull 5-10k", sibilants (8, 7.0f),
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::DeEsser, false },
        { "8 sibilants, 8 a minute, under a dull 5-10k", sibilants (8, 8.0f),
          [] (auto& m) { m.balanceHigh = -6.0f; }, ProposalKind::DeEsser, true },
        { "sibilants under a dull 2.5-5k (the band reaches down to 4.6 kHz)", sibilants (6, 20.0f),
          [] (auto& m) { m.balanceUpperMid = -3.0f; }, ProposalKind::DeEsser, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = balanced();
        c.ask (m);
        const auto atReference = buildRecommendation (m);
        // Proves that the request alone triggers the correction; without it, the rows that expect
        // nothing could pass for the wrong reason.
        EXPECT_EQ (proposalsOf (atReference, c.kind).size(), 1u);
        // Adds to the same measurements, so the request still stands and only the neighbouring
        // range has changed.
        c.below (m);
        const auto below = buildRecommendation (m);
        EXPECT_EQ (proposalsOf (below, c.kind).size(), c.keptBelow ? 1u : 0u);
    }
}

TEST (RecommendationRules, RunningDeEsserIsRelaxedWhenThereIsTooLittleToDeEss)
{
    // Odd values, unlike those the rules would choose, so that a setting carried over from the
    // knobs can be told from a computed one.
    DeEsserKnobs running;
    running.on = true;
    running.mode = 2;
    running.freq = 7200.0f;
    running.sens = 0.62f;
    running.range = 6.0f;
    running.attack = 0.7f;
    running.release = 95.0f;
    auto off = running;
    off.on = false;
    auto nearlyNothing = running;
    // At 0.4 dB the running de-esser does so little that switching its range to zero is not worth
    // a proposal.
    nearlyNothing.range = 0.4f;

    struct Case
    {
        const char* what;
        int events; float perMinute; float high;
        DeEsserKnobs knobs;
        // At most one of the two is true: a take either has too few sibilants, so a running
        // de-esser is relaxed, or enough for a new setting.
        bool relaxed, deEssed;
        const char* reason;
    };
    const Case cases[] = {
        { "3 sibilants, de-esser on", 3, 7.0f, 0.0f, running, true, false,
          "Only 3 sibilant events (7/min) were found; de-essing needs more than 3, at least 4 a minute (estimate)" },
        { "none at all", 0, 0.0f, 0.0f, running, true, false,
          "No sibilant events were found; de-essing needs more than 3, at least 4 a minute (estimate)" },
        { "3 sibilants, de-esser off: nothing to relax", 3, 7.0f, 0.0f, off, false, false, nullptr },
        { "a de-esser that cuts under half a decibel", 3, 7.0f, 0.0f, nearlyNothing, false, false, nullptr },
        { "6 sibilants under a dull band", 6, 20.0f, -6.0f, running, true, false,
          "Only 6 sibilant events (20/min) around 6.50 kHz, where the voice is already -6.0 dB against the reference; "
          "de-essing there needs at least 8, 8 a minute (estimate)" },
        { "enough sibilants: a de-esser, no relief", 12, 30.0f, 0.0f, running, false, true, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = balanced();
        m.sibilantEvents = c.events;
        m.sibilantsPerMinute = c.perMinute;
        // With no events there is no centre either, and the reason has to do without a frequency.
        m.sibilantCentreHz = c.events > 0 ? 6500.0f : 0.0f;
        m.sibilantDurationMs = 100.0f;
        m.balanceHigh = c.high;
        const auto r = buildRecommendation (m, c.knobs);
        const auto ds = proposalsOf (r, ProposalKind::DeEsser);
        // The condition groups as (relaxed or deEssed), then picks 1 or 0. Relief is a proposal of
        // the same kind as a de-esser, so the two share this count.
        ASSERT_EQ (ds.size(), c.relaxed || c.deEssed ? 1u : 0u);
        EXPECT_EQ (r.dsRelaxes, c.relaxed);
        // Here the frequency comes from the measurement, 6.5 kHz, and no longer from the knob at
        // 7.2 kHz.
        if (c.deEssed)
            EXPECT_NEAR (r.dsFreq, 6500.0f, 1e-3f);
        if (! c.relaxed)
            continue;

        EXPECT_TRUE (ds[0]->included);
        EXPECT_EQ (ds[0]->title, "Relax the de-esser to no cut");
        EXPECT_EQ (ds[0]->detail, "range 6.0 dB to 0.0 dB; its other settings stay");
        if (c.reason != nullptr)
            EXPECT_EQ (ds[0]->reason, c.reason);
        // Only the range moves: the rest repeats the knobs.
        EXPECT_FLOAT_EQ (r.dsRange, 0.0f);
        EXPECT_EQ (r.dsMode, 2);
        EXPECT_FLOAT_EQ (r.dsFreq, 7200.0f);
        EXPECT_FLOAT_EQ (r.dsSens, 0.62f);
        EXPECT_FLOAT_EQ (r.dsAttack, 0.7f);
        EXPECT_FLOAT_EQ (r.dsRelease, 95.0f);
        // Without the relief this take would get the note that it is already well balanced; a
        // proposal besides the levelling suppresses it.
        EXPECT_TRUE (r.note.isEmpty());
    }

    // Without knobs (a de-esser that is off) there is nothing to relax.
    auto m = balanced();
    m.sibilantEvents = 2;
    const auto withoutKnobs = buildRecommendation (m);
    EXPECT_TRUE (proposalsOf (withoutKnobs, ProposalKind::DeEsser).empty());
}

// The spread is L90 less L10. It sets the ratio, the mode and the wanted reduction on loud
// phrases, and the threshold is then placed so that a phrase at L90 is reduced by that amount.
TEST (RecommendationRules, CompressorFollowsThePhraseSpread)
{
    struct Case
    {
        const char* what; float l10, l90, noise, crest, syllables;
        int mode; float ratio, thresh, attack, release, knee;
    };
    // The wanted reduction is 0.2 * spread - 0.1, within 1 to 4 dB: a spread of 8 gives 1.5, and
    // -20 - 1.5 / (1 - 1/1.8) is -23.375. The threshold then stays at least 12 dB above the noise
    // and not under -50, so the computed -34.2 over noise at -40 becomes -28. The -6 dBFS cap
    // comes last and wins: noise at -12 would ask for 0 but gives -6.
    const Case cases[] = {
        { "spread 2", -22.0f, -20.0f, -70.0f, 12.0f, 4.0f, 0, 1.5f, -23.0f, 6.0f, 125.0f, 8.0f },
        { "spread 8", -28.0f, -20.0f, -70.0f, 13.0f, 4.0f, 0, 1.8f, -23.375f, 10.0f, 125.0f, 8.0f },
        { "spread 12", -32.0f, -20.0f, -70.0f, 19.0f, 1.0f, 0, 2.2f, -20.0f - 2.3f / (1.0f - 1.0f / 2.2f), 15.0f, 250.0f, 8.0f },
        { "spread 16", -36.0f, -20.0f, -70.0f, 12.0f, 10.0f, 1, 2.8f, -20.0f - 3.1f / (1.0f - 1.0f / 2.8f), 6.0f, 80.0f, 6.0f },
        { "spread 30 caps the target", -50.0f, -20.0f, -90.0f, 12.0f, 0.5f, 1, 2.8f, -20.0f - 4.0f / (1.0f - 1.0f / 2.8f), 6.0f, 150.0f, 6.0f },
        { "floored above the noise", -42.0f, -30.0f, -40.0f, 12.0f, 4.0f, 0, 2.2f, -28.0f, 6.0f, 125.0f, 8.0f },
        { "floor never below -50", -59.0f, -47.0f, -90.0f, 12.0f, 4.0f, 0, 2.2f, -50.0f, 6.0f, 125.0f, 8.0f },
        { "capped at -6 dBFS", -12.0f, 0.0f, -70.0f, 12.0f, 4.0f, 0, 2.2f, -6.0f, 6.0f, 125.0f, 8.0f },
        { "capped at -6 dBFS above a loud floor", -12.0f, 0.0f, -12.0f, 12.0f, 4.0f, 0, 2.2f, -6.0f, 6.0f, 125.0f, 8.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = balanced();
        m.l10Db = c.l10;
        m.l90Db = c.l90;
        m.noiseFloorDb = c.noise;
        m.crestDb = c.crest;
        m.syllablesPerSecond = c.syllables;
        const auto r = buildRecommendation (m);
        ASSERT_EQ (proposalsOf (r, ProposalKind::Compressor).size(), 1u);
        EXPECT_EQ (r.cpMode, c.mode);
        EXPECT_FLOAT_EQ (r.cpRatio, c.ratio);
        EXPECT_NEAR (r.cpThresh, c.thresh, 1e-4f);
        // Attack follows the crest: 12 dB gives 6 ms, 13 gives 10 and 19 gives 15 in mode 0.
        // Release shortens as syllables come faster, and its limits depend on the mode: slow
        // singing ends at 250 ms in mode 0 and at 150 in mode 1.
        EXPECT_FLOAT_EQ (r.cpAttack, c.attack);
        EXPECT_NEAR (r.cpRelease, c.release, 1e-4f);
        EXPECT_FLOAT_EQ (r.cpKnee, c.knee);
    }

    auto m = balanced();
    // A spread of 12 dB gives 2.2:1 and 2.3 dB of reduction, so the threshold is -20 - 4.2 = -24.2
    // dBFS.
    m.l10Db = -32.0f;
    const auto r = buildRecommendation (m);
    // at() throws when there is no compressor proposal, so the test fails there instead of reading
    // past the end.
    const auto cp = proposalsOf (r, ProposalKind::Compressor).at (0);
    EXPECT_EQ (cp->title, "Compressor Intimate, 2.2:1 at -24.2 dBFS");
    EXPECT_EQ (cp->detail, "about 2.3 dB on louder phrases; attack 6 ms, release 125 ms, knee 8 dB, auto makeup");
    EXPECT_EQ (cp->reason, "Phrase levels spread 12.0 dB (L10 -32.0, L90 -20.0 dBFS), crest 12.0 dB, "
                           "about 4.0 syllables/s (estimate)");
}

TEST (RecommendationRules, NotesAndProposalOrder)
{
    const auto onlyLevelling = buildRecommendation (balanced());
    EXPECT_TRUE (onlyLevelling.ok);
    ASSERT_EQ (onlyLevelling.proposals.size(), 1u);
    // This note appears when the compressor is the only proposal.
    EXPECT_EQ (onlyLevelling.note, "The recording is already well balanced; only gentle levelling is suggested.");

    // One fault for each kind of correction, and two for the EQ, so that the whole order of
    // proposals can be seen.
    auto m = balanced();
    m.balanceLowMid = 8.0f;
    m.balanceSub = 5.0f;
    m.fixedResonances = { { 3000.0f, 5.0f, 0.9f } };
    m.occasionalResonances = { { 900.0f, 4.0f, 0.3f } };
    m.sibilantEvents = 10;
    m.sibilantsPerMinute = 30.0f;
    m.sibilantCentreHz = 6000.0f;
    m.sibilantDurationMs = 90.0f;
    const auto r = buildRecommendation (m);
    EXPECT_TRUE (r.note.isEmpty());

    std::vector<ProposalKind> kinds;
    for (const auto& p : r.proposals)
    {
        kinds.push_back (p.kind);
        EXPECT_TRUE (p.included);
    }
    // Code that reads the list may rely on this order: static EQ, high-pass, dynamic bands,
    // de-esser, compressor.
    const std::vector<ProposalKind> expected { ProposalKind::EqBand, ProposalKind::EqBand, ProposalKind::HighPass,
                                               ProposalKind::DynamicBand, ProposalKind::DeEsser, ProposalKind::Compressor };
    EXPECT_EQ (kinds, expected);

    // The low-mid excess would earn a 3 dB cut, but a failed analysis yields no proposals at all,
    // and its message becomes the note.
    auto failed = balanced();
    failed.ok = false;
    failed.message = "Not enough voice";
    failed.balanceLowMid = 10.0f;
    const auto none = buildRecommendation (failed);
    EXPECT_FALSE (none.ok);
    EXPECT_EQ (none.note, "Not enough voice");
    EXPECT_TRUE (none.proposals.empty());
    EXPECT_TRUE (none.eqBands.empty());
}

TEST (RecommendationRules, ClippedRecordingIsNamedInTheNote)
{
    struct Case { std::int64_t clipped; bool balanced; const char* note; };
    for (const auto& c : { Case { 0, true, "The recording is already well balanced; only gentle levelling is suggested." },
                           Case { clippingWarningSamples - 1, false, "" },
                           Case { 100000, false, "The recording clips (100000 samples at full scale): it was measured "
                                                 "as it is, distortion included." },
                           Case { 250, true, "The recording is already well balanced; only gentle levelling is suggested. "
                                             "The recording clips (250 samples at full scale): it was measured as it is, "
                                             "distortion included." } })
    {
        SCOPED_TRACE (c.clipped);
        auto m = balanced();
        m.clippedSamples = c.clipped;
        // The low-mid excess adds an EQ cut and so removes the note about a balanced recording.
        // That leaves the clipping sentence on its own, or an empty note when the count is one
        // below the warning limit.
        if (! c.balanced)
            m.balanceLowMid = 8.0f;
        const auto r = buildRecommendation (m);
        EXPECT_EQ (r.note, juce::String (c.note));

        // The proposals are the same as for a clean take.
        auto clean = m;
        clean.clippedSamples = 0;
        // Clipping adds only a remark. The number of proposals and the compressor threshold stand
        // in here for the whole result.
        EXPECT_EQ (r.proposals.size(), buildRecommendation (clean).proposals.size());
        EXPECT_EQ (r.cpThresh, buildRecommendation (clean).cpThresh);
    }
}

TEST (ReportText, NumberFormats)
{
    // Positive values carry a plus sign, zero carries none, and the sign survives rounding: 0.06
    // becomes +0.1.
    const std::pair<double, const char*> db[] = { { 6.24, "+6.2 dB" }, { -1.5, "-1.5 dB" }, { 0.0, "0.0 dB" }, { 0.06, "+0.1 dB" } };
    for (const auto& [x, text] : db)
        EXPECT_EQ (formatDb (x), text);

    // Whole hertz below 1000, then kilohertz with three figures: two decimals up to 10 kHz and one
    // from there on.
    const std::pair<double, const char*> hz[] = { { 312.4, "312 Hz" }, { 999.4, "999 Hz" }, { 1000.0, "1.00 kHz" },
                                                  { 2500.0, "2.50 kHz" }, { 12000.0, "12.0 kHz" }, { 10000.0, "10.0 kHz" } };
    for (const auto& [x, text] : hz)
        EXPECT_EQ (formatHz (x), text);

    // Halves go away from zero on both sides, not to the nearest even number, which would give 2
    // and -2.
    EXPECT_EQ (rounded (2.5), "3");
    EXPECT_EQ (rounded (-2.5), "-3");
}

TEST (ReportText, SummaryLines)
{
    Recommendation r;
    // A reference into r, so the changes further down reach the second summary as well.
    auto& m = r.measurements;
    m = balanced();
    // The extra decimals check the rounding: -23.44 prints as -23.4, the deviation of 3.26 as 3.3
    // and 26.2 a minute as 26. The spread is not stored but worked out from L90 and L10.
    m.rmsDb = -23.44f;
    m.peakDb = -4.0f;
    m.sdDb = 3.26f;
    m.pitchLowHz = 140.0f;
    m.pitchMedianHz = 210.0f;
    m.sibilantEvents = 7;
    m.sibilantsPerMinute = 26.2f;
    m.sibilantCentreHz = 7200.0f;
    m.sibilantVsVowelsDb = -8.0f;
    m.balanceLow = 1.0f;
    m.balanceLowMid = -2.0f;
    m.balanceUpperMid = 0.5f;
    m.balanceHigh = -3.0f;

    EXPECT_EQ (summaryText (r),
               "Analysed 20.0 s, voice present 16.0 s\n"
               "Level -23.4 dBFS RMS, peak -4.0 dBFS, crest 12.0 dB\n"
               "400 ms levels L10 / L50 / L90: -30.0 / -24.0 / -20.0 dBFS, spread 10.0 dB, SD 3.3 dB\n"
               "Noise floor about -70.0 dBFS\n"
               "Pitch about 140 Hz (low) / 210 Hz (median)\n"
               "Sibilant events 7 (26/min), around 7.20 kHz, -8.0 dB vs vowels\n"
               "Balance vs reference: low +1.0 dB, low-mid -2.0 dB, 2.5-5k +0.5 dB, 5-10k -3.0 dB");

    // A median of zero drops the pitch line although pitchLowHz still holds 140, so seven lines
    // become six and the sibilant line moves up to index 4. With no events it also loses its
    // frequency and level, which would have no meaning.
    m.pitchMedianHz = 0.0f;
    m.sibilantEvents = 0;
    m.sibilantsPerMinute = 0.0f;
    const auto lines = juce::StringArray::fromLines (summaryText (r));
    ASSERT_EQ (lines.size(), 6);
    EXPECT_EQ (lines[4], "Sibilant events 0 (0/min)");
}
} // namespace
} // namespace lirra::learn
