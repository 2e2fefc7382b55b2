#include "dsp/EqFilterFlush.h"

#include "dsp/BlockOps.h" // LIRRA_SSE2_LOOPS: the fast build, which skips work that changes nothing

namespace lirra
{
void EqFilterFlush::finish (EqFilters& bank, Biquad& bodyFilter) noexcept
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
} // namespace lirra
