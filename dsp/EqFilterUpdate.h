#pragma once

#include "dsp/BlockOps.h" // LIRRA_SSE2_LOOPS: the fast build, which skips work that changes nothing
#include "dsp/EqFilters.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ParameterSnapshot.h"

#include <cstdint>
#include <cstring>

namespace lirra
{
// The equaliser's coefficient update of one sub-block for every filter but the
// dynamic bands': the glides towards the settings, the designs they ask for, the
// smart bands' changes of type and the pass filters' ramp targets. It also knows
// when an update would change nothing, so a steady section skips it.
class EqFilterUpdate
{
public:
    // c16: the glides' step coefficient per sub-block.
    void prepare (double sampleRate, float c16) noexcept;

    // Whether it changed anything (a design, a glide, a type). With `snap` (after
    // prepare or reset) every filter starts at its settings, without glides or fades.
    // Inline: it runs every sub-block, and mostly finds nothing to do.
    bool update (const EqSettings& s, EqFilters& bank, bool snap) noexcept
    {
#if LIRRA_SSE2_LOOPS
        // Every step below depends only on the settings and on state that a call changing
        // nothing left as it was (the smoothers, types and ramp targets): with the same
        // settings, bit for bit, the call would change nothing again. (The plain build
        // takes every step, for the tests to compare.)
        if (resting && ! snap && std::memcmp (&s, &updatedSettings, sizeof s) == 0)
            return false;
#endif

        const bool changed = updateEveryFilter (s, bank, snap);
        updatedSettings = s;
        resting = ! changed;
        return changed;
    }

private:
    bool updateEveryFilter (const EqSettings& s, EqFilters& bank, bool snap) noexcept;
    bool updateSmartBand (const EqSettings& s, int k, EqFilters& bank, bool snap) noexcept;

    double sampleRate = 48000.0;
    float c16 = 0.0f;

    ParamSmoother hpfSmoother, lowShelfSmoother, bellSmoothers[3], highShelfSmoother, lpfSmoother,
                  smartHpfSmoother, smartBandSmoothers[maxSmartBands];

    std::int32_t smartTypeInUse[maxSmartBands] { 0, 0, 0, 0 };
    std::int32_t smartTypePrevious[maxSmartBands] { -1, -1, -1, -1 };
    bool smartBandResting[maxSmartBands] {}; // beyond the count, and the last update changed nothing

    // The settings of the last update and whether it changed nothing: the same
    // settings again would change nothing either.
    EqSettings updatedSettings;
    bool resting = false;
};
} // namespace lirra
