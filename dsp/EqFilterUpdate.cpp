/*
 * Turns the equaliser's settings into filter coefficients once per sub-block, without audible
 * jumps. A smoother glides towards each setting, and a filter is redesigned only when its smoother
 * reports a move. The pass filters are switched by ramps that get their targets here and advance
 * later, in the filter pass. The returned flag must cover every move: update() skips the work when
 * the settings repeat after a call that reported no change, so an unreported glide would stop
 * halfway.
 */
#include "dsp/EqFilterUpdate.h"

#include "dsp/EqResponse.h"
#include "dsp/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lirra
{
namespace
{
constexpr float shelfQ = 0.7071f;
constexpr float typeSwitchGainDb = 0.02f; // a band this close to 0 dB may change type unheard
} // namespace

void EqFilterUpdate::prepare (double fs, float coefficient) noexcept
{
    sampleRate = fs;
    c16 = coefficient;
}

bool EqFilterUpdate::updateEveryFilter (const EqSettings& s, EqFilters& bank, bool snap) noexcept
{
    const double fs = sampleRate;
    bool changed = snap;

    // Only the frequency glides; gain and Q are constant fillers, since the two stages have their
    // own Qs.
    if (hpfSmoother.update (s.eqHpf, 0.0f, 1.0f, c16, snap))
    {
        changed = true;
        const double hz = hpfSmoother.frequency();
        bank.filters[EqFilters::hpf1].setCoefficients (design::highPass (fs, hz, eqHpfStage1Q));
        bank.filters[EqFilters::hpf2].setCoefficients (design::highPass (fs, hz, eqHpfStage2Q));
    }

    if (lowShelfSmoother.update (s.eqLowFreq, s.eqLowGain, shelfQ, c16, snap))
    {
        changed = true;
        bank.filters[EqFilters::lowShelf].setCoefficients (design::lowShelf (fs, lowShelfSmoother.frequency(),
                                                             lowShelfSmoother.gain, lowShelfSmoother.q()),
                                           lowShelfSmoother.gain);
    }

    const float bellFreq[3] { s.b1Freq, s.b2Freq, s.b3Freq };
    const float bellGain[3] { s.b1Gain, s.b2Gain, s.b3Gain };
    const float bellQ[3] { s.b1Q, s.b2Q, s.b3Q };

    for (int b = 0; b < 3; ++b)
    {
        auto& sm = bellSmoothers[b];
        if (sm.update (bellFreq[b], bellGain[b], bellQ[b], c16, snap))
        {
            changed = true;
            // The index relies on bell1, bell2 and bell3 following each other in StaticFilter.
            bank.filters[EqFilters::bell1 + b].setCoefficients (design::bell (fs, sm.frequency(), sm.q(), sm.gain), sm.gain);
        }
    }

    if (highShelfSmoother.update (s.eqHighFreq, s.eqHighGain, shelfQ, c16, snap))
    {
        changed = true;
        bank.filters[EqFilters::highShelf].setCoefficients (design::highShelf (fs, highShelfSmoother.frequency(),
                                                               highShelfSmoother.gain, highShelfSmoother.q()),
                                            highShelfSmoother.gain);
    }

    if (lpfSmoother.update (s.eqLpf, 0.0f, shelfQ, c16, snap))
    {
        changed = true;
        bank.filters[EqFilters::lpf].setCoefficients (design::lowPass (fs, lpfSmoother.frequency(), design::butterworthQ));
    }

    const bool smartHpfOn = s.smartHpfHz > 0.0f;
    // New ramp targets are not reported in changed; the section checks rampsSettled() itself.
    bank.hpfRamp.setTarget (s.eqHpfOn ? 1.0f : 0.0f);
    bank.lpfRamp.setTarget (s.eqLpfOn ? 1.0f : 0.0f);
    bank.smartHpfRamp.setTarget (smartHpfOn ? 1.0f : 0.0f);

    if (snap)
    {
        // After construction or reset the section starts from its settings without fades.
        bank.hpfRamp.settle (bank.hpfRamp.target);
        bank.lpfRamp.settle (bank.lpfRamp.target);
        bank.smartHpfRamp.settle (bank.smartHpfRamp.target);
    }

    // Once off, the filter keeps its last frequency while it fades out. A pending snap still gets
    // through, with the floor in place of 0 Hz, so a filter that starts off has a design.
    if (smartHpfOn || smartHpfSmoother.snapPending)
    {
        if (smartHpfSmoother.update (std::max (s.smartHpfHz, smartHpfFloorHz), 0.0f, shelfQ, c16, snap))
        {
            changed = true;
            bank.smartHpf.setCoefficients (design::highPass (fs, smartHpfSmoother.frequency(), design::butterworthQ));
        }
    }

    // The call comes first in the ||, so a change in one band does not skip the update of the
    // next.
    for (int k = 0; k < maxSmartBands; ++k)
        changed = updateSmartBand (s, k, bank, snap) || changed;

    return changed;
}

bool EqFilterUpdate::updateSmartBand (const EqSettings& s, int k, EqFilters& bank, bool snap) noexcept
{
    auto& sm = smartBandSmoothers[k];
    const int count = std::clamp (s.smartBandCount, 0, maxSmartBands);

    // A band beyond the count glides on its own values only: once a call has changed
    // nothing, the next one would change nothing either.
    if (k >= count && smartBandResting[k] && ! snap)
        return false;

    // A band beyond the count, or one still fading out under its old type, glides to 0 dB in place.
    bool inPlace = true;
    float hz = 0.0f, db = 0.0f, q = 0.0f;

    if (k < count)
    {
        const auto& band = s.smartBands[static_cast<size_t> (k)];

        if (band.type == smartTypeInUse[k])
        {
            inPlace = false;
        }
        else if (std::abs (sm.gain) < typeSwitchGainDb || sm.snapPending)
        {
            // A 3 dB bell asked to become a shelf first glides towards 0 dB as a bell. Below 0.02
            // dB it takes the new type and jumps to the new frequency and Q, then glides to the
            // new gain.
            smartTypeInUse[k] = band.type;
            sm.place (band.hz, band.q);
            sm.snapPending = false;
            inPlace = false;
        }

        if (! inPlace)
        {
            hz = band.hz;
            db = band.db;
            q = band.q;
        }
    }

    if (inPlace)
    {
        // Frequency and Q hold still and db stays 0, so only the gain moves.
        hz = sm.frequency();
        q = sm.q();
    }

    bool redesign = false;

    if (sm.snapPending)
    {
        // A band not placed yet starts flat at its own frequency instead of gliding there from
        // elsewhere.
        sm.place (hz, q);
        sm.gain = 0.0f;
        sm.snapPending = false;
        redesign = true;
    }

    redesign = sm.update (hz, db, q, c16, snap) || redesign;

    // The previous types start at -1, so the first call designs a band even if its smoother
    // reports nothing.
    if (smartTypeInUse[k] != smartTypePrevious[k])
    {
        redesign = true;
        smartTypePrevious[k] = smartTypeInUse[k];
    }

    if (redesign)
        bank.smartBands[k].setCoefficients (smartBandCoefficients (sampleRate, smartTypeInUse[k],
                                                                    sm.frequency(), sm.gain, sm.q()),
                                             sm.gain);
    // A band within the count is not marked, as its settings can move at the next call.
    smartBandResting[k] = k >= count && ! redesign;
    return redesign; // every other change (a new type, a new place) redesigns too
}
} // namespace lirra
