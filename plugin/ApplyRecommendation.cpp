/*
 * Turns a recommendation into knob changes and a separate correction that carries the strength of
 * those changes. Applier walks the included proposals: frequencies, times and modes go to the
 * knobs, while dynamic ranges, threshold and ratio are kept as differences from the knob values.
 * It reaches the knobs only through ApplyKnobs, so the same code serves the live processor and a
 * plain copy of its values. applyRecommendation groups a live run into one edit-history step,
 * installs or clears the correction and then discards the learn result.
 */
#include "plugin/ApplyRecommendation.h"

#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"
#include "learn/ReportText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lirra
{
namespace
{
using learn::ProposalKind;

// Good for one run: the correction, the report and the taken flags build up in members and are not
// reset.
class Applier
{
public:
    Applier (ApplyKnobs& k, const learn::Recommendation& r) : knobs (k), rec (r) {}

    AppliedCorrection run()
    {
        for (const auto& proposal : rec.proposals)
        {
            if (! proposal.included)
                continue;

            // A proposal whose target is full still shows in the applied list.
            report.titles.add (proposal.title);
            report.details.add (proposal.detail);
            report.reasons.add (proposal.reason);

            switch (proposal.kind)
            {
                case ProposalKind::EqBand:      applyEqBand (proposal.index); break;
                case ProposalKind::HighPass:    applyHighPass(); break;
                case ProposalKind::DynamicBand: applyDynamicBand (proposal.index); break;
                case ProposalKind::DeEsser:     applyDeEsser(); break;
                case ProposalKind::Compressor:  applyCompressor(); break;
                // Goes straight to the knob and is no part of the correction, so a recommendation
                // with only this proposal leaves the correction inactive.
                case ProposalKind::OutputGain:  set ("output", rec.outputGainDb); break;
            }
        }

        const bool active = correction.bandCount > 0 || correction.hpfHz > 0.0f || correction.dynUsed[0]
                            || correction.dynUsed[1] || correction.dsUsed || correction.cpUsed;
        if (active)
        {
            correction.active = true;
            report.summary = learn::summaryText (rec);
        }
        return { correction, report };
    }

private:
    float plain (const char* id) const { return knobs.plain (id); }
    bool isOn (const char* id) const { return plain (id) >= 0.5f; }
    void set (const char* id, float value) { knobs.set (id, value); }
    void switchOn (const char* id) { set (id, 1.0f); }

    void applyEqBand (int index)
    {
        // A bad index or a full band list skips the band without disturbing those already stored.
        if (correction.bandCount < maxSmartBands && index >= 0 && index < static_cast<int> (rec.eqBands.size()))
            correction.bands[static_cast<size_t> (correction.bandCount++)] = rec.eqBands[static_cast<size_t> (index)];
        switchOn ("eqOn");
    }

    void applyHighPass()
    {
        correction.hpfHz = rec.hpfHz;
        switchOn ("eqOn");
    }

    // The first band not yet taken that is switched off, else the first not yet
    // taken; -1 when both are taken.
    int chooseDynamicBand() const
    {
        // With band 0 running and band 1 off, the first proposal gets band 1 and the second falls
        // back to band 0, whose frequency, Q and times are then overwritten.
        for (int b = 0; b < 2; ++b)
            if (! taken[static_cast<size_t> (b)] && ! isOn (dynamicBandIds[static_cast<size_t> (b)].on))
                return b;
        for (int b = 0; b < 2; ++b)
            if (! taken[static_cast<size_t> (b)])
                return b;
        return -1;
    }

    void applyDynamicBand (int index)
    {
        if (index < 0 || index >= static_cast<int> (rec.dynBands.size()))
            return;
        const int b = chooseDynamicBand();
        if (b < 0)
            return;

        const auto slot = static_cast<size_t> (b);
        taken[slot] = true;
        const auto& ids = dynamicBandIds[slot];
        const auto& proposal = rec.dynBands[static_cast<size_t> (index)];

        // A band Apply switches on starts at range 0, so intensity 0 leaves it silent.
        float base = 0.0f;
        if (! isOn (ids.on))
        {
            switchOn (ids.on);
            set (ids.range, 0.0f);
        }
        else
        {
            base = plain (ids.range);
        }

        set (ids.freq, proposal.freq);
        set (ids.q, proposal.q);
        // The recommendation holds sensitivity as a fraction and the knob as a percentage: 0.4
        // becomes 40.
        set (ids.sens, proposal.sens * 100.0f);
        set (ids.attack, proposal.attack);
        set (ids.release, proposal.release);
        switchOn ("eqOn");

        correction.dynUsed[slot] = true;
        // Knob plus correction gives the proposed range: with the knob at -2 and a proposal of -6,
        // the correction is -4. The range knob of a running band is therefore left as it was.
        correction.dynRange[slot] = proposal.range - base;
    }

    void applyDeEsser()
    {
        // Relaxing moves only the range, through the correction, of a de-esser that runs.
        if (rec.dsRelaxes)
        {
            // A de-esser that is off has nothing to relax. The knobs stay untouched, though the
            // proposal is already in the report.
            if (! isOn ("dsOn"))
                return;
            correction.dsUsed = true;
            correction.dsRange = rec.dsRange - plain ("dsRange");
            return;
        }

        float base = 0.0f;
        if (! isOn ("dsOn"))
        {
            switchOn ("dsOn");
            set ("dsRange", 0.0f);
        }
        else
        {
            base = plain ("dsRange");
        }

        set ("dsMode", static_cast<float> (rec.dsMode));
        set ("dsFreq", rec.dsFreq);
        set ("dsSens", rec.dsSens * 100.0f);
        set ("dsAttack", rec.dsAttack);
        set ("dsRelease", rec.dsRelease);

        correction.dsUsed = true;
        correction.dsRange = rec.dsRange - base;
    }

    void applyCompressor()
    {
        // These bases fit a compressor that was off: its threshold knob is set to the proposal, so
        // the threshold difference is 0, and a ratio of 1 compresses nothing until the correction
        // adds to it.
        float baseThresh = rec.cpThresh, baseRatio = 1.0f;
        if (! isOn ("cpOn"))
        {
            switchOn ("cpOn");
            set ("cpThresh", rec.cpThresh);
            set ("cpRatio", 1.0f);
        }
        else
        {
            baseThresh = plain ("cpThresh");
            baseRatio = plain ("cpRatio");
        }

        set ("cpMode", static_cast<float> (rec.cpMode));
        set ("cpAttack", rec.cpAttack);
        set ("cpRelease", rec.cpRelease);
        set ("cpKnee", rec.cpKnee);
        switchOn ("cpAuto");

        correction.cpUsed = true;
        correction.cpThresh = rec.cpThresh - baseThresh;
        // Ratios are compared by quotient, so the logarithm makes the difference additive: a
        // target of 4 over a base of 2 stores ln 2, about 0.69, and equal ratios store 0. The
        // lower limit of 1 keeps the divisor from reaching zero.
        correction.cpLogRatio = std::log (rec.cpRatio / std::max (baseRatio, 1.0f));
    }

    ApplyKnobs& knobs;
    const learn::Recommendation& rec;
    smart::SmartCorrection correction;
    smart::CorrectionReport report;
    std::array<bool, 2> taken {};
};
// The processor's parameters, each change one gesture.
class ProcessorKnobs : public ApplyKnobs
{
public:
    explicit ProcessorKnobs (LirraProcessor& p) : processor (p) {}

    float plain (const char* id) const override
    {
        const auto* value = processor.parameterState().getRawParameterValue (id);
        // getRawParameterValue returns null for an unknown id, which then reads as 0, as in the
        // array-backed knobs.
        return value != nullptr ? value->load() : 0.0f;
    }
    void set (const char* id, float plainValue) override { processor.setParameterPlain (id, plainValue); }

private:
    LirraProcessor& processor;
};
} // namespace

AppliedCorrection applyToKnobs (ApplyKnobs& knobs, const learn::Recommendation& recommendation)
{
    // Returns an inactive correction and an empty report without touching a knob.
    if (! recommendation.ok)
        return {};
    return Applier (knobs, recommendation).run();
}

void applyRecommendation (LirraProcessor& processor, const learn::Recommendation& recommendation)
{
    if (! recommendation.ok)
        return;

    {
        // The block limits the step's lifetime: it closes after the knobs and the correction have
        // changed, and before the learn result is discarded.
        const EditHistory::ScopedStep step (processor.editHistory(), "Apply correction");
        ProcessorKnobs knobs (processor);
        const auto applied = applyToKnobs (knobs, recommendation);
        // Without an active correction, an earlier one is removed so that it does not go on acting
        // on top of the new knob values.
        if (applied.correction.active)
            processor.setSmartCorrection (applied.correction, applied.report);
        else
            processor.clearSmartCorrection();
    }
    // Reached with or without an active correction; a recommendation that is not ok returned
    // earlier and keeps the learn result.
    processor.discardLearnResult();
}
} // namespace lirra
