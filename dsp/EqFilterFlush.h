#pragma once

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

    void finish (EqFilters& bank, Biquad& bodyFilter) noexcept;

private:
    std::uint32_t filtersRun = 0;
};
} // namespace lirra
