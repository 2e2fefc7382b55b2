#include "learn/RecommendationRules.h"

#include "dsp/EqResponse.h"
#include "learn/BalanceRanges.h"
#include "learn/ReferenceMatch.h"
#include "learn/ReportText.h"
#include "learn/ProposalLimits.h"

#include <algorithm>
#include <cmath>

namespace lirra::learn
{
namespace
{
constexpr const char* estimate = " (estimate)";
constexpr double responseRate = 48000.0;


// A range lying more than this below the reference is not cut further: no
// proposal may lower it by more than a spill of allowedSpillDb (its mean change).
constexpr float belowReferenceDb = 1.5f;
constexpr float allowedSpillDb = 0.5f;

// Where the band it acts on lies below the reference, a resonance cut or a dynamic
// band needs a ring that still rises this far above the reference level of its
// range, and a de-esser twice the sibilants it needs elsewhere.
constexpr float ringAboveReferenceDb = 5.0f;
constexpr int clearSibilantEvents = 8;
constexpr float clearSibilantsPerMinute = 8.0f;

// What a relaxed de-esser may still cut, at 100 % intensity.
constexpr float relaxedDeEsserRangeDb = 0.0f;

// Against a reference recording: sibilance this far above the reference's calls
// for de-essing, this far below it for relaxing a running de-esser.
constexpr float referenceSibilanceDb = 2.0f;
// The phrase spread the built-in compressor rule levels towards; a reference's
// own spread takes its place.
constexpr float builtInSpreadDb = 8.0f;

// "the reference" or the reference recording's name.
juce::String referenceText (const Recommendation& rec)
{
    return rec.referenceName.isEmpty() ? juce::String ("the reference") : rec.referenceName;
}

struct EqCandidate
{
    SmartBand band;
    float score = 0.0f;
    juce::String name;
    juce::String reason;
};

bool isBell (const SmartBand& band) noexcept { return band.type == 0; }

float octavesBetween (float a, float b) noexcept
{
    return std::abs (std::log2 (a / b));
}

bool lowersARangeBelowTheReference (const VocalMeasurements& m, const BiquadCoefficients& filter)
{
    for (const auto& range : balanceRanges())
        if (m.*range.deviation < -belowReferenceDb && rangeChangeDb (filter, range) < -allowedSpillDb)
            return true;
    return false;
}

// The lowest deviation among the ranges that reach into loHz ... hiHz (0 when none does).
float lowestDeviationWithin (const VocalMeasurements& m, double loHz, double hiHz)
{
    float lowest = 0.0f;
    for (const auto& range : balanceRanges())
        if (range.loHz < hiHz && range.hiHz > loHz)
            lowest = std::min (lowest, m.*range.deviation);
    return lowest;
}

// A narrow peak is cut, statically or dynamically, in a range below the reference
// only when it still rises ringAboveReferenceDb above the reference level there.
bool ringsAboveTheReference (const VocalMeasurements& m, const Resonance& r)
{
    const float deviation = lowestDeviationWithin (m, r.hz, r.hz);
    return deviation >= -belowReferenceDb || r.prominenceDb + deviation >= ringAboveReferenceDb;
}

juce::String percentOfSegments (float fraction)
{
    return rounded (fraction * 100.0) + " % of half-second segments";
}

// A ring the reference shares is part of the sound it aims for.
constexpr float sharedRingDb = 3.0f;

// At most two cuts for fixed resonances; against a reference only for rings it
// does not share.
void addResonanceCuts (std::vector<EqCandidate>& list, const VocalMeasurements& m, const ReferenceProfile* reference)
{
    int resonances = 0;
    for (const auto& r : m.fixedResonances)
    {
        if (resonances == 2)
            break;
        const float cut = -std::min ((r.prominenceDb - 2.0f) * 0.6f, 3.0f);
        if (cut > -minimumEffectDb || ! ringsAboveTheReference (m, r)
            || (reference != nullptr && referencePeakDb (*reference, r.hz) >= sharedRingDb))
            continue;
        ++resonances;
        list.push_back ({ { 0, r.hz, cut, 5.0f }, 0.5f - cut, "Resonance cut",
                          "Narrow peak at " + formatHz (r.hz) + ", " + formatDb (r.prominenceDb)
                              + " above its surroundings in " + percentOfSegments (r.fraction) + ", at every pitch"
                              + estimate });
    }
}

std::vector<EqCandidate> eqCandidates (const VocalMeasurements& m)
{
    std::vector<EqCandidate> list;
    // False when the cut would take too much from a range below the reference.
    auto addCut = [&list, &m] (float gain, int type, float hz, float q, const char* name, juce::String reason)
    {
        if (! (gain <= -minimumEffectDb))
            return true;
        if (lowersARangeBelowTheReference (m, smartBandCoefficients (responseRate, type, hz, gain, q)))
            return false;
        list.push_back ({ { type, hz, gain, q }, -gain, name, reason + estimate });
        return true;
    };

    addCut (-cutAmount (m.balanceLowMid, 4.0f, 3.0f), 0, std::clamp (m.lowMidPeakHz, 180.0f, 500.0f), 1.0f,
            "Low-mid bell", "200-500 Hz is " + formatDb (m.balanceLowMid) + " against the reference balance");
    // A shelf also cuts 40-90 Hz; where that lies below the reference, a bell takes 90-200 Hz alone.
    const float lowCut = -cutAmount (m.balanceLow, 5.0f, 3.0f);
    const auto lowReason = "90-200 Hz is " + formatDb (m.balanceLow) + " against the reference (proximity build-up?)";
    if (! addCut (lowCut, 1, 140.0f, shelfQ, "Low shelf", lowReason))
        addCut (lowCut, 0, 140.0f, 1.4f, "Low bell", lowReason);
    addCut (-cutAmount (m.balanceUpperMid, 4.0f, 2.5f), 0, std::clamp (m.upperMidPeakHz, 2500.0f, 5000.0f), 1.2f,
            "Upper-mid bell", "2.5-5 kHz is " + formatDb (m.balanceUpperMid) + " against the reference (can read as harsh)");
    addCut (-cutAmount (m.balanceHigh, 4.0f, 2.5f), 0, std::clamp (m.highPeakHz, 5000.0f, 10000.0f), 0.9f,
            "High bell", "5-10 kHz is " + formatDb (m.balanceHigh) + " in voiced, non-sibilant passages");

    // The only boost: a small lift when the whole top is clearly missing.
    if (m.balancePresence < -4.0f && m.balanceUpperMid < -4.0f && m.balanceHigh < -4.0f)
    {
        const float lift = std::min ((-(m.balanceUpperMid + m.balanceHigh) / 2.0f - 4.0f) * 0.25f + 0.5f, 1.5f);
        list.push_back ({ { 2, 8000.0f, lift, shelfQ }, 0.8f * lift, "High shelf",
                          "1.2-10 kHz is clearly below the reference (" + formatDb (m.balanceUpperMid)
                              + " at 2.5-5 kHz); a small lift only" + estimate });
    }

    addResonanceCuts (list, m, nullptr);
    return list;
}

// Against a reference the balance bands come from ReferenceMatch; only the
// resonance cuts are added here, after them.
void addEqBands (Recommendation& rec, const ReferenceProfile* reference)
{
    std::vector<EqCandidate> candidates;
    if (reference == nullptr)
        candidates = eqCandidates (rec.measurements);
    else
        addResonanceCuts (candidates, rec.measurements, reference);
    // Equal scores keep the order they were collected in.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const EqCandidate& a, const EqCandidate& b) { return a.score > b.score; });

    for (const auto& c : candidates)
    {
        if (static_cast<int> (rec.eqBands.size()) >= maxSmartBands)
            break;

        auto detail = formatHz (c.band.hz);
        if (isBell (c.band))
            detail << ", Q " << fixed (c.band.q, 1);

        rec.proposals.push_back ({ ProposalKind::EqBand, static_cast<int> (rec.eqBands.size()), true,
                                   c.name + " " + formatDb (c.band.db), detail, c.reason });
        rec.eqBands.push_back (c.band);
    }
}

void addHighPass (Recommendation& rec)
{
    const auto& m = rec.measurements;
    if (! (m.balanceSub > 3.0f))
        return;

    const bool pitchKnown = m.pitchLowHz > 70.0f;
    const float hz = pitchKnown ? std::clamp (m.pitchLowHz * 0.6f, 40.0f, 110.0f) : 70.0f;
    if (lowersARangeBelowTheReference (m, design::highPass (responseRate, std::max (hz, smartHpfFloorHz), design::butterworthQ)))
        return;
    rec.hpfHz = hz;

    auto reason = "Energy below 90 Hz is " + formatDb (m.balanceSub) + " above " + referenceText (rec);
    if (pitchKnown)
        reason << "; lowest sung pitch about " << formatHz (m.pitchLowHz);
    reason << estimate;

    rec.proposals.push_back ({ ProposalKind::HighPass, 0, true, "High-pass " + formatHz (rec.hpfHz), "12 dB/oct", reason });
}

void addDynamicBands (Recommendation& rec)
{
    const auto& m = rec.measurements;
    for (const auto& r : m.occasionalResonances)
    {
        if (static_cast<int> (rec.dynBands.size()) >= maxDynBandProposals)
            break;

        // A static cut already treats it, or a dynamic band is already close by.
        const bool nearEq = std::any_of (rec.eqBands.begin(), rec.eqBands.end(),
                                         [&r] (const SmartBand& b) { return octavesBetween (b.hz, r.hz) < 1.0f / 6.0f; });
        const bool nearDyn = std::any_of (rec.dynBands.begin(), rec.dynBands.end(),
                                          [&r] (const DynBandProposal& d) { return octavesBetween (d.freq, r.hz) < 0.5f; });
        if (nearEq || nearDyn)
            continue;

        if (! ringsAboveTheReference (m, r))
            continue;

        DynBandProposal band;
        band.freq = r.hz;
        band.range = dynamicBandRange (r.prominenceDb);

        rec.proposals.push_back ({ ProposalKind::DynamicBand, static_cast<int> (rec.dynBands.size()), true,
                                   "Dynamic band " + formatHz (r.hz),
                                   "up to -" + fixed (band.range, 1) + " dB, Q 4, only when it rings",
                                   "Narrow peak " + formatDb (r.prominenceDb) + " above its surroundings in "
                                       + percentOfSegments (r.fraction) + ", absent in the rest" + estimate });
        rec.dynBands.push_back (band);
    }
}

const char* deEsserModeName (int mode) noexcept
{
    return mode == 0 ? "Soft" : (mode == 2 ? "Focused" : "Natural");
}

// The band a de-esser at `hz` acts on: the half octave each side.
float deviationUnderDeEsser (const VocalMeasurements& m, float hz)
{
    return lowestDeviationWithin (m, hz / std::sqrt (2.0), hz * std::sqrt (2.0));
}

juce::String sibilantCount (const VocalMeasurements& m)
{
    return juce::String (m.sibilantEvents) + " sibilant events (" + rounded (m.sibilantsPerMinute) + "/min)";
}

// Too few sibilants for a de-esser, yet it runs: its range goes to 0 dB at 100 %,
// nothing else changes. `why` is the rule that decided against de-essing.
void addDeEsserRelief (Recommendation& rec, const DeEsserKnobs& running, const juce::String& why)
{
    if (! running.on || running.range - relaxedDeEsserRangeDb < minimumEffectDb)
        return;

    rec.dsRelaxes = true;
    rec.dsMode = running.mode;
    rec.dsFreq = running.freq;
    rec.dsSens = running.sens;
    rec.dsRange = relaxedDeEsserRangeDb;
    rec.dsAttack = running.attack;
    rec.dsRelease = running.release;

    rec.proposals.push_back ({ ProposalKind::DeEsser, 0, true, "Relax the de-esser to no cut",
                               "range " + fixed (running.range, 1) + " dB to " + fixed (relaxedDeEsserRangeDb, 1)
                                   + " dB; its other settings stay",
                               why + estimate });
}

// Against a reference the take's sibilance is set against the reference's: only
// what it has beyond the reference is cut, and a running de-esser is relaxed where
// the take is clearly less sibilant than the reference.
void addDeEsserAgainst (Recommendation& rec, const DeEsserKnobs& running, const ReferenceProfile& reference)
{
    const auto& m = rec.measurements;
    const float excess = m.sibilantVsVowelsDb - reference.sibilantVsVowelsDb;
    const auto against = formatDb (excess) + " against " + rec.referenceName;
    const bool enough = m.sibilantEvents > 3 && m.sibilantsPerMinute >= 4.0f && m.sibilantCentreHz > 0.0f;
    if (! enough || excess <= referenceSibilanceDb)
    {
        if (excess < -referenceSibilanceDb)
            addDeEsserRelief (rec, running, "Sibilance " + against + ", which needs no de-essing");
        return;
    }

    rec.dsFreq = std::clamp (m.sibilantCentreHz, 3000.0f, 11000.0f);
    rec.dsMode = excess < 4.0f ? 0 : (excess >= 8.0f ? 2 : 1);
    rec.dsRange = std::clamp (excess, 2.5f, 8.0f);
    rec.dsSens = std::clamp (excess * 0.02f + 0.5f, 0.35f, 0.7f);
    rec.dsAttack = rec.dsMode == 2 ? 0.5f : 1.0f;
    rec.dsRelease = std::clamp (m.sibilantDurationMs * 0.6f, 40.0f, 140.0f);

    rec.proposals.push_back (
        { ProposalKind::DeEsser, 0, true,
          juce::String ("De-esser ") + deEsserModeName (rec.dsMode) + ", up to -" + fixed (rec.dsRange, 1) + " dB",
          formatHz (rec.dsFreq) + ", sensitivity " + rounded (rec.dsSens * 100.0) + " %, release "
              + rounded (rec.dsRelease) + " ms",
          sibilantCount (m) + " around " + formatHz (m.sibilantCentreHz) + ", band level "
              + formatDb (m.sibilantVsVowelsDb) + " against the vowels, " + against + estimate });
}

void addDeEsser (Recommendation& rec, const DeEsserKnobs& running, const ReferenceProfile* reference)
{
    if (reference != nullptr)
    {
        addDeEsserAgainst (rec, running, *reference);
        return;
    }

    const auto& m = rec.measurements;
    if (! (m.sibilantEvents > 3 && m.sibilantsPerMinute >= 4.0f && m.sibilantCentreHz > 0.0f))
    {
        const auto found = m.sibilantEvents > 0 ? "Only " + sibilantCount (m) + " were found"
                                                : juce::String ("No sibilant events were found");
        addDeEsserRelief (rec, running, found + "; de-essing needs more than 3, at least 4 a minute");
        return;
    }

    // Where the band lies below the reference, only clearly frequent sibilants call for a cut.
    const float freq = std::clamp (m.sibilantCentreHz, 3000.0f, 11000.0f);
    const float deviation = deviationUnderDeEsser (m, freq);
    if (deviation < -belowReferenceDb
        && ! (m.sibilantEvents >= clearSibilantEvents && m.sibilantsPerMinute >= clearSibilantsPerMinute))
    {
        addDeEsserRelief (rec, running, "Only " + sibilantCount (m) + " around " + formatHz (m.sibilantCentreHz)
                                            + ", where the voice is already " + formatDb (deviation)
                                            + " against " + referenceText (rec) + "; de-essing there needs at least "
                                            + juce::String (clearSibilantEvents) + ", "
                                            + rounded (clearSibilantsPerMinute) + " a minute");
        return;
    }

    const float x = m.sibilantVsVowelsDb + 10.0f;
    rec.dsFreq = freq;
    rec.dsMode = x < 2.0f ? 0 : (x >= 8.0f ? 2 : 1);
    rec.dsRange = std::clamp (x * 0.5f + 3.0f, 2.5f, 8.0f);
    rec.dsSens = std::clamp (x * 0.02f + 0.5f, 0.35f, 0.7f);
    rec.dsAttack = rec.dsMode == 2 ? 0.5f : 1.0f;
    rec.dsRelease = std::clamp (m.sibilantDurationMs * 0.6f, 40.0f, 140.0f);

    rec.proposals.push_back (
        { ProposalKind::DeEsser, 0, true,
          juce::String ("De-esser ") + deEsserModeName (rec.dsMode) + ", up to -" + fixed (rec.dsRange, 1) + " dB",
          formatHz (rec.dsFreq) + ", sensitivity " + rounded (rec.dsSens * 100.0) + " %, release "
              + rounded (rec.dsRelease) + " ms",
          sibilantCount (m) + " around "
              + formatHz (m.sibilantCentreHz) + ", band level " + formatDb (m.sibilantVsVowelsDb) + " against the vowels"
              + estimate });
}

void addCompressor (Recommendation& rec, const ReferenceProfile* reference)
{
    const auto& m = rec.measurements;
    const float measuredSpread = m.l90Db - m.l10Db;
    // Against a reference, the take is levelled towards the reference's spread.
    const float spread = reference != nullptr ? builtInSpreadDb + measuredSpread - reference->phraseSpreadDb
                                              : measuredSpread;

    rec.cpMode = spread >= 16.0f ? 1 : 0;
    const float target = spread < 4.0f ? 1.0f : std::clamp ((spread - 8.0f) * 0.2f + 1.5f, 1.5f, 4.0f);
    rec.cpRatio = spread < 4.0f ? 1.5f : (spread < 10.0f ? 1.8f : (spread < 14.0f ? 2.2f : 2.8f));

    // The threshold that takes `target` off the L90 phrase level, kept clear of the
    // noise floor and never above -6 dBFS, however loud the floor.
    rec.cpThresh = m.l90Db - target / (1.0f - 1.0f / rec.cpRatio);
    const float floor = std::max (m.noiseFloorDb + 12.0f, -50.0f);
    rec.cpThresh = std::min (std::max (rec.cpThresh, floor), -6.0f);

    rec.cpAttack = m.crestDb > 18.0f ? 15.0f : (m.crestDb > 12.0f ? 10.0f : 6.0f);
    rec.cpRelease = m.syllablesPerSecond > 0.5f ? std::clamp (500.0f / m.syllablesPerSecond, 80.0f, 250.0f) : 150.0f;
    rec.cpKnee = spread >= 16.0f ? 6.0f : 8.0f;

    rec.proposals.push_back (
        { ProposalKind::Compressor, 0, true,
          juce::String ("Compressor ") + (rec.cpMode == 1 ? "Balanced" : "Intimate") + ", " + fixed (rec.cpRatio, 1)
              + ":1 at " + fixed (rec.cpThresh, 1) + " dBFS",
          "about " + fixed (target, 1) + " dB on louder phrases; attack " + rounded (rec.cpAttack) + " ms, release "
              + rounded (rec.cpRelease) + " ms, knee " + rounded (rec.cpKnee) + " dB, auto makeup",
          "Phrase levels spread " + fixed (measuredSpread, 1) + " dB (L10 " + fixed (m.l10Db, 1) + ", L90 "
              + fixed (m.l90Db, 1) + " dBFS)"
              + (reference != nullptr ? " against " + fixed (reference->phraseSpreadDb, 1) + " dB in " + rec.referenceName
                                      : juce::String())
              + ", crest " + fixed (m.crestDb, 1) + " dB, about " + fixed (m.syllablesPerSecond, 1)
              + " syllables/s" + estimate });
}
} // namespace

float dynamicBandRange (float prominenceDb) noexcept
{
    // Peaks are found from 5 dB up: the weakest get the least range, 9 dB (a
    // typical ring) the middle of the span, 13 dB and more the whole 6 dB.
    const float range = 2.0f + (prominenceDb - 5.0f) * 0.5f;
    return std::isnan (range) ? 2.0f : std::clamp (range, 2.0f, 6.0f);
}

float cutAmount (float x, float threshold, float limit) noexcept
{
    const float excess = std::abs (x) - threshold;
    if (! (excess > 0.0f))
        return 0.0f;
    return std::copysign (std::min (excess * 0.5f, limit), x);
}

Recommendation buildRecommendation (const VocalMeasurements& measurements, const DeEsserKnobs& running,
                                    const ReferenceProfile* reference)
{
    Recommendation rec;
    rec.measurements = measurements.ok && reference != nullptr ? measuredAgainst (measurements, *reference)
                                                               : measurements;
    if (reference != nullptr)
        rec.referenceName = reference->name;

    if (! measurements.ok)
    {
        rec.note = measurements.message;
        return rec;
    }

    if (reference != nullptr)
        addReferenceEqBands (rec);
    addEqBands (rec, reference);
    addHighPass (rec);
    addDynamicBands (rec);
    addDeEsser (rec, running, reference);
    addCompressor (rec, reference);

    rec.ok = true;
    if (rec.proposals.size() == 1)
        rec.note = "The recording is already well balanced; only gentle levelling is suggested.";

    // The measurements stay as they are; the note says what they stand on.
    if (measurements.clippedSamples >= clippingWarningSamples)
    {
        if (rec.note.isNotEmpty())
            rec.note << " ";
        rec.note << "The recording clips (" << juce::String (measurements.clippedSamples)
                 << " samples at full scale): it was measured as it is, distortion included.";
    }
    return rec;
}
} // namespace lirra::learn
