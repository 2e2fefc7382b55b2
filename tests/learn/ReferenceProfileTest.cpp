/*
 * Checks how a reference measured from a liked take is stored, and how it changes the advice given
 * for a new take. A profile goes through XML and back, then measuredAgainst restates a take's
 * balance relative to it, and buildRecommendation turns the result into EQ, de-esser and
 * compressor proposals. The rule tests start from a take whose balance, sibilance and phrase
 * spread agree with the reference, then move one or two measurements, so a proposal can be traced
 * to what was moved. Several tests also run the same take without a reference, to show where the
 * built-in rules differ.
 */
#include "learn/RecommendationRules.h"
#include "learn/ReferenceProfile.h"
#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace lirra::learn
{
namespace
{
// A reference close to the built-in balance, with sibilants and a moderate spread.
ReferenceProfile reference()
{
    ReferenceProfile p;
    p.name = "liked take.wav";
    p.analysedSeconds = 30.0;
    p.voiceSeconds = 26.5;
    // Copying the built-in balance makes the reference's offset from it zero in all ranges. A
    // balance value set in a later test is therefore also the difference from the reference:
    // balanceLowMid = 20 reads as +20 dB against it.
    for (size_t i = 0; i < p.rangeDb.size(); ++i)
    {
        p.rangeDb[i] = balanceRanges()[i].referenceDb;
        p.rangeHeld[i] = true;
    }
    p.sibilantVsVowelsDb = -12.0f;
    p.sibilantsPerMinute = 20.0f;
    p.sibilantEvents = 9;
    p.phraseSpreadDb = 6.0f;
    p.crestDb = 15.0f;
    p.noiseFloorDb = -66.0f;
    // Gives 96 values falling from 0 to -23.75 dB. Quarter-dB steps need two decimals at most,
    // which suits the 0.01 tolerance of the round trip.
    for (int b = 0; b < 96; ++b)
        p.spectrumDb.push_back (-0.25f * static_cast<float> (b));
    return p;
}

// A take that measures exactly as the reference does.
VocalMeasurements likeTheReference()
{
    // The balance fields are not set here and keep their defaults, which the summary test expects
    // to read as 0.0 dB.
    VocalMeasurements m;
    m.ok = true;
    m.analysedSeconds = 20.0;
    m.activeSeconds = 16.0;
    // l90Db minus l10Db is the phrase spread: -20 - (-26) = 6 dB, equal to phraseSpreadDb in
    // reference(). Changing one without the other shifts the compressor ratios expected below.
    m.l10Db = -26.0f;
    m.l50Db = -23.0f;
    m.l90Db = -20.0f;
    m.noiseFloorDb = -70.0f;
    m.crestDb = 12.0f;
    m.syllablesPerSecond = 4.0f;
    m.sibilantEvents = 8;
    m.sibilantsPerMinute = 30.0f;
    m.sibilantCentreHz = 6500.0f;
    // Equal to the reference's value, so the de-esser rule sees a difference of 0 dB. Tests of
    // that rule move this field alone.
    m.sibilantVsVowelsDb = -12.0f;
    m.sibilantDurationMs = 90.0f;
    return m;
}

// The pointers refer to elements inside r.proposals, so they hold only while r lives and its
// proposals are not changed. They keep the order of that list.
std::vector<const Proposal*> proposalsOf (const Recommendation& r, ProposalKind kind)
{
    std::vector<const Proposal*> found;
    for (const auto& p : r.proposals)
        if (p.kind == kind)
            found.push_back (&p);
    return found;
}
// Without this deleted overload a temporary would bind to the const reference above, and the
// returned pointers would dangle once the full expression ended. Callers have to keep the
// Recommendation in a named variable.
std::vector<const Proposal*> proposalsOf (Recommendation&&, ProposalKind) = delete;

// A de-esser already at work, which gives the rules something to relax when the take is less
// sibilant than the reference.
DeEsserKnobs runningDeEsser()
{
    DeEsserKnobs k;
    k.on = true;
    k.range = 6.0f;
    return k;
}
} // namespace

TEST (ReferenceProfileXml, ARoundTripKeepsEveryValue)
{
    const auto p = reference();
    ReferenceProfile back;
    juce::String error;
    // Stops the test on failure, since comparing an unfilled profile would only bury the parser's
    // message, which is printed here.
    ASSERT_TRUE (referenceProfileFromXml (referenceProfileToXml (p), back, error)) << error;
    EXPECT_EQ (back.name, p.name);
    EXPECT_NEAR (back.analysedSeconds, p.analysedSeconds, 0.01);
    EXPECT_NEAR (back.voiceSeconds, p.voiceSeconds, 0.01);
    for (size_t i = 0; i < p.rangeDb.size(); ++i)
    {
        EXPECT_NEAR (back.rangeDb[i], p.rangeDb[i], 0.01f);
        EXPECT_EQ (back.rangeHeld[i], p.rangeHeld[i]);
    }
    EXPECT_NEAR (back.sibilantVsVowelsDb, p.sibilantVsVowelsDb, 0.01f);
    EXPECT_NEAR (back.sibilantsPerMinute, p.sibilantsPerMinute, 0.01f);
    EXPECT_EQ (back.sibilantEvents, p.sibilantEvents);
    EXPECT_NEAR (back.phraseSpreadDb, p.phraseSpreadDb, 0.01f);
    EXPECT_NEAR (back.crestDb, p.crestDb, 0.01f);
    EXPECT_NEAR (back.noiseFloorDb, p.noiseFloorDb, 0.01f);
    // The sizes have to agree before the loop, which indexes both spectra by the length of the
    // original and would otherwise read past the end of a shorter one.
    ASSERT_EQ (back.spectrumDb.size(), p.spectrumDb.size());
    for (size_t b = 0; b < p.spectrumDb.size(); ++b)
        EXPECT_NEAR (back.spectrumDb[b], p.spectrumDb[b], 0.01f);

    // Small enough to sit in a plug-in state.
    EXPECT_LT (referenceProfileToXml (p).length(), 1500);
}

// Every case has to fail with its own message, and the profile passed in has to come out as it
// was. A parser that filled its output while still reading would break the second part.
TEST (ReferenceProfileXml, MalformedProfilesAreRefusedAndTheOldOneKept)
{
    const auto good = writeReferenceProfile (reference());
    auto with = [&good] (const char* key, const juce::var& value)
    {
        // A ValueTree is a handle to shared data, so a plain copy would write the change into good
        // and spoil the cases that follow. createCopy gives each case its own tree with one
        // property altered.
        auto tree = good.createCopy();
        tree.setProperty (key, value, nullptr);
        return tree.toXmlString();
    };
    auto without = [&good] (const char* key)
    {
        auto tree = good.createCopy();
        tree.removeProperty (key, nullptr);
        return tree.toXmlString();
    };

    // The message fragment ties a case to the check it is meant for, so a text refused for some
    // other reason still fails the test. For example, 31 seconds of voice is refused because
    // reference() holds 30 seconds of audio.
    const struct { const char* what; juce::String text; const char* message; } cases[] = {
        { "not XML", "ReferenceProfile name=x", "not XML" },
        { "another element", "<SmartCorrection/>", "is not ReferenceProfile" },
        { "no version", without ("version"), "no version" },
        { "a later version", with ("version", 2), "version 2 is not known" },
        { "no name", without ("name"), "name is empty" },
        { "a name of two lines", with ("name", "a\nb"), "not one line" },
        { "five ranges", with ("rangesDb", "-14 -4 0 -7 -10"), "holds 5 values, not 6" },
        { "a range that is no number", with ("rangesDb", "-14 -4 zero -7 -10 -13"), "\"zero\"" },
        { "a range that is not finite", with ("rangesDb", "-14 -4 nan -7 -10 -13"), "\"nan\"" },
        { "a range out of bounds", with ("rangesDb", "-14 -4 1e9 -7 -10 -13"), "\"1e9\"" },
        { "held as 2", with ("rangesHeld", "1 1 2 1 1 1"), "rangesHeld" },
        { "held as one half", with ("rangesHeld", "1 1 0.5 1 1 1"), "other than 0 and 1" },
        { "no spectrum", with ("spectrumDb", ""), "spectrumDb holds 0 values" },
        { "too long a spectrum", with ("spectrumDb", juce::String::repeatedString ("0 ", 106)), "holds 106 values" },
        { "a number with text after it", with ("crestDb", "12dB"), "crestDb is not a number" },
        { "infinite seconds", with ("seconds", "inf"), "seconds is not a number" },
        { "more voice than audio", with ("voiceSeconds", 31.0), "more voice than audio" },
        { "half an event", with ("sibilantEvents", 2.5), "not a whole number" },
        { "a negative spread", with ("phraseSpreadDb", -1.0), "phraseSpreadDb" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto kept = reference();
        // The altered trees mostly still carry the name "liked take.wav", so a different name here
        // reveals an output that was overwritten.
        kept.name = "kept.wav";
        juce::String error;
        EXPECT_FALSE (referenceProfileFromXml (c.text, kept, error));
        EXPECT_TRUE (error.contains (c.message)) << error;
        EXPECT_TRUE (error.startsWith ("not a reference profile: ")) << error;
        EXPECT_EQ (kept.name, "kept.wav");
        EXPECT_EQ (kept.spectrumDb.size(), reference().spectrumDb.size());
    }
}

// The take's balance is given relative to the built-in one, so the reference's own offset from
// that has to be subtracted. Here 5-10 kHz gives 1 - 5 = -4 dB, and 90-200 Hz, where the reference
// has no offset, stays at 2 dB.
TEST (ReferenceProfile, TheTakeIsMeasuredAgainstTheReferencesOwnLevels)
{
    auto p = reference();
    p.rangeDb[5] = -8.0f;       // a brighter reference: 5-10 kHz 5 dB above the built-in balance
    p.rangeHeld[0] = false;     // and one that does not reach down to 40-90 Hz
    auto take = likeTheReference();
    take.balanceHigh = 1.0f;    // 1 dB above the built-in balance
    take.balanceSub = 9.0f;
    take.balanceLow = 2.0f;

    const auto m = measuredAgainst (take, p);
    EXPECT_FLOAT_EQ (m.balanceHigh, -4.0f);
    EXPECT_FLOAT_EQ (m.balanceLow, 2.0f);
    // The take is 9 dB up in this range, yet the result is 0, so a range that is not held cannot
    // lead to an EQ move.
    EXPECT_FLOAT_EQ (m.balanceSub, 0.0f) << "a range the reference does not hold is not compared";
}

TEST (ReferenceRules, ATakeMeasuringAsTheReferenceGetsNoEqAndNoDeEsser)
{
    const auto p = reference();
    // The de-esser is running on purpose: equal sibilance must neither ask for more range nor
    // relax what is set.
    const auto r = buildRecommendation (likeTheReference(), runningDeEsser(), &p);
    ASSERT_TRUE (r.ok);
    EXPECT_EQ (r.referenceName, "liked take.wav");
    EXPECT_TRUE (r.eqBands.empty());
    EXPECT_EQ (r.hpfHz, 0.0f);
    EXPECT_TRUE (proposalsOf (r, ProposalKind::DeEsser).empty());
    // A match does not silence the compressor. It is still proposed, with a ratio that depends on
    // the spread.
    ASSERT_EQ (proposalsOf (r, ProposalKind::Compressor).size(), 1u);
    EXPECT_TRUE (summaryText (r).contains ("\nBalance vs liked take.wav: low 0.0 dB")) << summaryText (r);
}

struct MatchCase
{
    const char* what;
    // Changes a fresh copy of the matching take, so cases do not affect one another.
    std::function<void (VocalMeasurements&)> set;
    float rangeCutOrBoost;  // the largest |gain| allowed
    bool cut;
    // Has to be the opening of the first EQ reason, not just occur somewhere in it, since the test
    // uses startsWith.
    const char* reasonPart;
};

TEST (ReferenceRules, BandsMatchTheReferenceWithinTheirLimits)
{
    // The limits are uneven: a surplus is cut by up to 6 dB, a shortfall is lifted by up to 3 dB.
    // A range 20 dB above the reference therefore gets -6 dB, and one 12 dB below gets +3 dB.
    const MatchCase cases[] = {
        { "200-500 Hz 20 dB above", [] (auto& m) { m.balanceLowMid = 20.0f; }, 6.0f, true, "200-500 Hz is +20.0 dB against liked take.wav" },
        { "2.5-5 kHz 12 dB above", [] (auto& m) { m.balanceUpperMid = 12.0f; }, 6.0f, true, "2.5-5 kHz is +12.0 dB against liked take.wav" },
        { "5-10 kHz 12 dB below", [] (auto& m) { m.balanceHigh = -12.0f; }, 3.0f, false, "5-10 kHz is -12.0 dB against liked take.wav" },
        { "90-200 Hz 10 dB below", [] (auto& m) { m.balanceLow = -10.0f; }, 3.0f, false, "90-200 Hz is -10.0 dB against liked take.wav" },
    };
    const auto p = reference();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = likeTheReference();
        c.set (m);
        const auto r = buildRecommendation (m, {}, &p);
        ASSERT_FALSE (r.eqBands.empty());
        // Two bands at most for the one range, each within its limit, the first at it.
        EXPECT_LE (r.eqBands.size(), 2u);
        EXPECT_NEAR (std::abs (r.eqBands[0].db), c.rangeCutOrBoost, 0.01f);
        for (const auto& band : r.eqBands)
        {
            EXPECT_EQ (band.db < 0.0f, c.cut);
            // The small margin allows for float rounding in a gain that sits right at its limit.
            EXPECT_LE (std::abs (band.db), c.rangeCutOrBoost + 1.0e-4f);
        }
        const auto eq = proposalsOf (r, ProposalKind::EqBand);
        ASSERT_FALSE (eq.empty());
        EXPECT_TRUE (eq[0]->reason.startsWith (c.reasonPart)) << eq[0]->reason;
        EXPECT_TRUE (eq[0]->reason.endsWith (" (estimate)"));
    }
}

// Differences of 0.9 dB in either direction give no band, which keeps the EQ from chasing
// measurement noise.
TEST (ReferenceRules, SmallDifferencesAreLeftAlone)
{
    const auto p = reference();
    auto m = likeTheReference();
    m.balanceLowMid = 0.9f;
    m.balanceHigh = -0.9f;
    EXPECT_TRUE (buildRecommendation (m, {}, &p).eqBands.empty());

    // Without the reference the built-in rules keep their own limit of 3 dB.
    m.balanceLowMid = 20.0f;
    // The same 20 dB surplus that earns a 6 dB cut against a reference gets 3 dB here, because no
    // profile is passed.
    const auto builtIn = buildRecommendation (m);
    ASSERT_FALSE (builtIn.eqBands.empty());
    EXPECT_FLOAT_EQ (builtIn.eqBands[0].db, -3.0f);
    EXPECT_TRUE (builtIn.referenceName.isEmpty());
}

TEST (ReferenceRules, TheDeEsserIsSetAgainstTheReferencesSibilance)
{
    // The range follows the excess over the reference's -12 dB. A take at -6 is 6 dB over and gets
    // a range of 6, while one at 0 is 12 dB over and is held to 8. At -17 it is 5 dB under, so the
    // proposal relaxes the de-esser to a range of 0.
    const struct { const char* what; float sibilance; bool proposed; bool relaxed; float range; } cases[] = {
        { "as sibilant as the reference", -12.0f, false, false, 0.0f },
        { "2 dB more: within the tolerance", -10.0f, false, false, 0.0f },
        { "6 dB more", -6.0f, true, false, 6.0f },
        { "12 dB more: the range stops at 8 dB", 0.0f, true, false, 8.0f },
        { "5 dB less under a running de-esser", -17.0f, true, true, 0.0f },
    };
    const auto p = reference();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = likeTheReference();
        m.sibilantVsVowelsDb = c.sibilance;
        const auto r = buildRecommendation (m, runningDeEsser(), &p);
        const auto ds = proposalsOf (r, ProposalKind::DeEsser);
        ASSERT_EQ (ds.size(), c.proposed ? 1u : 0u);
        // With nothing proposed there is no ds[0] to read, so the remaining checks are skipped.
        if (! c.proposed)
            continue;
        EXPECT_EQ (r.dsRelaxes, c.relaxed);
        EXPECT_NEAR (r.dsRange, c.range, 0.01f);
        EXPECT_TRUE (ds[0]->reason.contains ("against liked take.wav")) << ds[0]->reason;
    }
}

TEST (ReferenceRules, TheCompressorLevelsTowardsTheReferencesSpread)
{
    const struct { float spread; float ratio; } cases[] = {
        { 6.0f, 1.8f },    // as the reference: what the built-in rule gives an 8 dB spread
        { 9.0f, 2.2f },    // 3 dB wider
        { 12.0f, 2.8f },   // 6 dB wider
        { 1.0f, 1.5f },    // 5 dB tighter than the reference: the least
    };
    const auto p = reference();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.spread);
        auto m = likeTheReference();
        // Sets the spread by moving the quiet end and leaving the loud end at -20 dB. A spread of
        // 9 puts l10Db at -29, 3 dB wider than the reference's 6.
        m.l10Db = m.l90Db - c.spread;
        const auto r = buildRecommendation (m, {}, &p);
        EXPECT_FLOAT_EQ (r.cpRatio, c.ratio);
        const auto cp = proposalsOf (r, ProposalKind::Compressor);
        // The compressor is proposed even for the take that is tighter than the reference, where
        // the ratio rests at its lowest, 1.5.
        ASSERT_EQ (cp.size(), 1u);
        EXPECT_TRUE (cp[0]->reason.contains (" against 6.0 dB in liked take.wav")) << cp[0]->reason;
    }
}

TEST (ReferenceRules, TheHighShelfLiftsWhereTheReferenceIsBrighter)
{
    const auto p = reference();
    auto m = likeTheReference();
    // Both upper ranges fall short, by 5 and 8 dB, so the bands may only lift, and by no more than
    // the 3 dB limit on boosts.
    m.balanceUpperMid = -5.0f;
    m.balanceHigh = -8.0f;
    const auto r = buildRecommendation (m, {}, &p);
    bool shelf = false;
    for (const auto& band : r.eqBands)
    {
        // Type 2 is the high shelf. It may sit anywhere in the list, so the flag gathers over all
        // bands.
        shelf = shelf || band.type == 2;
        EXPECT_GT (band.db, 0.0f);
        EXPECT_LE (band.db, 3.0f);
    }
    EXPECT_TRUE (shelf);
    // The built-in rule needs the presence range below as well, and lifts 1.5 dB at most.
    const auto builtIn = buildRecommendation (m);
    EXPECT_TRUE (builtIn.eqBands.empty());
}
} // namespace lirra::learn

namespace lirra::learn
{
// A narrow peak in the take is cut unless the reference has a similar one at the same frequency,
// in which case it counts as part of the wanted sound. A 2 dB peak in the reference is too little
// to spare it, 6 dB is enough.
TEST (ReferenceRules, AFixedRingIsCutOnlyWhereTheReferenceDoesNotShareIt)
{
    auto m = likeTheReference();
    m.fixedResonances.push_back ({ 3000.0f, 8.0f, 0.9f });
    const int ring = bandIndexOf (3000.0);

    const struct { const char* what; float peakDb; bool cut; } cases[] = {
        { "a reference without the ring", 0.0f, true },
        { "a reference ringing 6 dB there", 6.0f, false },
        { "a reference with a hint of it, 2 dB", 2.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = reference();
        // A flat spectrum makes the raised band the sole peak. With 6 dB added it stands at -4
        // over neighbours at -10, so referencePeakDb has to return 6.
        p.spectrumDb.assign (96, -10.0f);
        p.spectrumDb[static_cast<size_t> (ring)] += c.peakDb;
        EXPECT_NEAR (referencePeakDb (p, 3000.0), c.peakDb, 1.0e-4f);
        const auto r = buildRecommendation (m, {}, &p);
        // Frequency, q and a negative gain together pick out the cut made for the ring. Exact
        // comparison works because 3000 and 5 are exact as floats, so the rule has to pass the
        // frequency on unrounded.
        const bool cut = std::any_of (r.eqBands.begin(), r.eqBands.end(),
                                      [] (const SmartBand& b) { return b.hz == 3000.0f && b.q == 5.0f && b.db < 0.0f; });
        EXPECT_EQ (cut, c.cut);
    }
}
} // namespace lirra::learn
