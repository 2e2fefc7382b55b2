#include "learn/ReferenceMatch.h"

#include "dsp/EqResponse.h"
#include "learn/BalanceRanges.h"
#include "learn/ReferenceProfile.h"
#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"
#include "learn/ProposalLimits.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lirra::learn
{
namespace
{
// Where a capture's rate is not known.
constexpr double defaultRate = 48000.0;

// A range this close to the reference is left as it is.
constexpr float toleranceDb = 1.0f;
// Each band aims at this share of its range's difference: the measurement of a
// range is not exact, and a band also moves its neighbours.
constexpr float matchShare = 0.8f;
// How much further from the reference a band may move another range.
constexpr float spillDb = 0.2f;
constexpr int maxBandsPerRange = 2;

constexpr const char* rangeNames[numBalanceRanges] { "40-90 Hz", "90-200 Hz", "200-500 Hz",
                                                     "1.2-2.5 kHz", "2.5-5 kHz", "5-10 kHz" };

using Deviations = std::array<float, numBalanceRanges>;

// What a band does to each range's deviation: its change there less its change
// over 500 - 1200 Hz, which every range is measured against.
Deviations effectOf (const SmartBand& band, double rate)
{
    static const BalanceRange mid { 500.0, 1200.0, 0.0f, nullptr };
    const auto filter = smartBandCoefficients (rate, band.type, band.hz, band.db, band.q);
    const float midChange = rangeChangeDb (filter, mid, rate);
    Deviations effect {};
    for (size_t r = 0; r < effect.size(); ++r)
        effect[r] = rangeChangeDb (filter, balanceRanges()[r], rate) - midChange;
    return effect;
}

bool movesAnotherAway (const Deviations& d, const Deviations& effect, const std::array<bool, numBalanceRanges>& compared,
                       size_t target)
{
    for (size_t r = 0; r < d.size(); ++r)
        if (r != target && compared[r] && std::abs (d[r] + effect[r]) > std::abs (d[r]) + spillDb)
            return true;
    return false;
}

struct Shape
{
    int type;
    float hz, q;
    const char* name;
};

// The bands that can act on a range, the first choice first: a cut aims at the
// range's strongest region; the others are narrower, or placed to spare a
// neighbour the first one would move away from the reference.
std::vector<Shape> shapesFor (size_t range, bool cut, const VocalMeasurements& m, const Deviations& d)
{
    switch (range)
    {
        case 1:
            return cut ? std::vector<Shape> { { 1, 140.0f, shelfQ, "Low shelf" }, { 0, 140.0f, 1.4f, "Low bell" } }
                       : std::vector<Shape> { { 1, 200.0f, shelfQ, "Low shelf" }, { 0, 140.0f, 1.4f, "Low bell" } };
        case 2:
            return { { 0, cut ? std::clamp (m.lowMidPeakHz, 180.0f, 500.0f) : 320.0f, 1.0f, "Low-mid bell" },
                     { 0, 350.0f, 1.4f, "Low-mid bell" } };
        case 3:
            return { { 0, 1700.0f, 1.0f, "Presence bell" }, { 0, 1900.0f, 1.4f, "Presence bell" } };
        case 4:
            if (cut)
                return { { 0, std::clamp (m.upperMidPeakHz, 2500.0f, 5000.0f), 1.2f, "Upper-mid bell" },
                         { 0, 3500.0f, 1.4f, "Upper-mid bell" } };
            // A top that is dark throughout is lifted as a whole.
            if (d[5] < -toleranceDb)
                return { { 2, 2500.0f, shelfQ, "High shelf" }, { 0, 3500.0f, 1.2f, "Upper-mid bell" } };
            return { { 0, 3500.0f, 1.2f, "Upper-mid bell" }, { 0, 3500.0f, 1.4f, "Upper-mid bell" } };
        default:
            if (cut)
                return { { 0, std::clamp (m.highPeakHz, 5000.0f, 10000.0f), 0.9f, "High bell" },
                         { 0, 7000.0f, 1.4f, "High bell" } };
            return { { 2, 5000.0f, shelfQ, "High shelf" }, { 0, 7000.0f, 0.9f, "High bell" } };
    }
}

// The gain whose change over its own range is `wanted`, within the limits.
float sizedGain (Shape shape, float wanted, size_t range, double rate)
{
    auto limited = [] (float g) { return std::clamp (g, -referenceMaxCutDb, referenceMaxBoostDb); };
    float gain = limited (wanted);
    for (int pass = 0; pass < 3; ++pass)
    {
        const float change = effectOf ({ shape.type, shape.hz, gain, shape.q }, rate)[range];
        if (std::abs (change) < 0.05f)
            break;
        gain = limited (gain * wanted / change);
    }
    return gain;
}

// Boosting a range the take does not hold would only lift noise.
bool takeHolds (const VocalMeasurements& m, size_t range)
{
    return m.spectrumDb.empty() || spectrumHoldsRange (m.spectrumDb, balanceRanges()[range]);
}
} // namespace

void addReferenceEqBands (Recommendation& rec)
{
    const auto& m = rec.measurements;
    const double rate = m.sampleRate > 0.0 ? m.sampleRate : defaultRate;
    Deviations d {};
    std::array<bool, numBalanceRanges> compared {};
    // Bands laid on each range so far, at most two: a difference beyond one band's
    // limit takes a second band, never a third.
    std::array<int, numBalanceRanges> tries {};
    for (size_t r = 0; r < d.size(); ++r)
    {
        d[r] = m.*balanceRanges()[r].deviation;
        compared[r] = d[r] != 0.0f;
    }
    // 40-90 Hz is left to the high-pass: no EQ band there.
    tries[0] = maxBandsPerRange;
    std::vector<std::pair<size_t, Shape>> used;

    while (static_cast<int> (rec.eqBands.size()) < maxSmartBands)
    {
        size_t target = d.size();
        for (size_t r = 0; r < d.size(); ++r)
            if (tries[r] < maxBandsPerRange && compared[r] && std::abs (d[r]) > toleranceDb
                && (target == d.size() || std::abs (d[r]) > std::abs (d[target])))
                target = r;
        if (target == d.size())
            break;
        ++tries[target];

        const bool cut = d[target] > 0.0f;
        if (! cut && ! takeHolds (m, target))
            continue;

        const float before = d[target];
        const float wanted = -before * matchShare;
        for (const auto& shape : shapesFor (target, cut, m, d))
        {
            const bool again = std::any_of (used.begin(), used.end(), [&] (const auto& u)
            {
                return u.first == target && u.second.type == shape.type && u.second.hz == shape.hz && u.second.q == shape.q;
            });
            if (again)
                continue;

            // A band is placed below the capture's Nyquist frequency, as the equaliser places it.
            if (shape.hz >= 0.45 * rate)
                continue;
            SmartBand band { shape.type, shape.hz, sizedGain (shape, wanted, target, rate), shape.q };
            auto effect = effectOf (band, rate);
            // Smaller, until it leaves the other ranges alone.
            for (int halving = 0; halving < 2 && movesAnotherAway (d, effect, compared, target); ++halving)
            {
                band.db *= 0.5f;
                effect = effectOf (band, rate);
            }
            if (movesAnotherAway (d, effect, compared, target) || std::abs (band.db) < minimumEffectDb
                || std::abs (effect[target]) < minimumEffectDb)
                continue;

            for (size_t r = 0; r < d.size(); ++r)
                d[r] += effect[r];
            used.push_back ({ target, shape });

            auto detail = formatHz (band.hz);
            if (band.type == 0)
                detail << ", Q " << fixed (band.q, 1);
            rec.proposals.push_back ({ ProposalKind::EqBand, static_cast<int> (rec.eqBands.size()), true,
                                       juce::String (shape.name) + " " + formatDb (band.db), detail,
                                       juce::String (rangeNames[target]) + " is " + formatDb (before) + " against "
                                           + rec.referenceName + "; this band moves it about "
                                           + formatDb (effect[target]) + " (estimate)" });
            rec.eqBands.push_back (band);
            break;
        }
    }
}
} // namespace lirra::learn
