#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/ParameterSnapshot.h"

namespace lirra
{
// The equaliser's filters other than the dynamic bands', and the ramps that switch
// the pass filters in and out: what the coefficient update writes, the filter pass
// runs and the chunk end flushes.
struct EqFilters
{
    enum StaticFilter { hpf1, hpf2, lowShelf, bell1, bell2, bell3, highShelf, lpf, numStaticFilters };

    Biquad filters[numStaticFilters];
    Biquad smartHpf;
    Biquad smartBands[maxSmartBands];

    LinearRamp hpfRamp, lpfRamp, smartHpfRamp;

    bool rampsSettled() const noexcept
    {
        return hpfRamp.isSettled() && lpfRamp.isSettled() && smartHpfRamp.isSettled();
    }

    void clear() noexcept
    {
        for (auto& f : filters)
            f.clear();
        smartHpf.clear();
        for (auto& f : smartBands)
            f.clear();
    }
};
} // namespace lirra
