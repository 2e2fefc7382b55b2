#pragma once

#include "dsp/BlockOps.h" // LIRRA_SSE2_LOOPS: the fast build, which skips work that changes nothing
#include "dsp/EqFilters.h"

#include <cstdint>

namespace lirra
{
// The equaliser's chunk end for its filters (the dynamic bands' cuts aside): clears
// the pass filters that their ramps hold out, and flushes the state of each filter
// that ran since the last chunk end. A filter that did not run keeps the state it
// was flushed to.
class EqFilterFlush
{
public:
    // Which filters ran: the static filters by index, then the smart high-pass, the
    // smart bands and the dynamic bands' body reference.
    enum : std::uint32_t { smartHpfBit = 1u << EqFilters::numStaticFilters, smartBandBit0 = smartHpfBit << 1,
                           bodyFilterBit = smartBandBit0 << maxSmartBands };
    static constexpr std::uint32_t bit (int staticFilter) noexcept { return 1u << staticFilter; }

    void ran (std::uint32_t filters) noexcept { filtersRun |= filters; }

    void finish (EqFilters& bank, Biquad& bodyFilter) noexcept
    {
        if (bank.hpfRamp.isSettledAt (0.0f))
        {
            bank.filters[EqFilters::hpf1].clear();
            bank.filters[EqFilters::hpf2].clear();
        }

        if (bank.lpfRamp.isSettledAt (0.0f))
            bank.filters[EqFilters::lpf].clear();

        if (bank.smartHpfRamp.isSettledAt (0.0f))
            bank.smartHpf.clear();

#if LIRRA_SSE2_LOOPS
        // Only the filters that ran: the others keep the state they were flushed to (or
        // cleared). The plain build flushes every one, for the tests to compare.
        const std::uint32_t flushing = filtersRun;
#else
        const std::uint32_t flushing = ~0u;
#endif
        filtersRun = 0;

        for (int f = 0; f < EqFilters::numStaticFilters; ++f)
            if ((flushing & bit (f)) != 0)
                bank.filters[f].flush();
        if ((flushing & smartHpfBit) != 0)
            bank.smartHpf.flush();
        for (int k = 0; k < maxSmartBands; ++k)
            if ((flushing & (smartBandBit0 << k)) != 0)
                bank.smartBands[k].flush();
        if ((flushing & bodyFilterBit) != 0)
            bodyFilter.flush();
    }

private:
    std::uint32_t filtersRun = 0;
};
} // namespace lirra
