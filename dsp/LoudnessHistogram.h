#pragma once

#include <cstdint>
#include <vector>

namespace lirra
{
// Gated loudness of many measurement blocks without keeping the blocks: a
// histogram of 0.01 LU bins from the absolute gate (-70) up to +20, holding each
// bin's count and summed power. The relative gates fall on a bin edge, so the
// results are within 0.01 LU of the exact gating. Allocates only on construction.
class LoudnessHistogram
{
public:
    static constexpr double floorLufs = -70.0, ceilingLufs = 20.0, binsPerLu = 100.0;

    LoudnessHistogram();

    void clear() noexcept;

    // A block of this loudness and weighted power (the two agree); blocks at or
    // below the absolute gate are not counted.
    void add (double loudness, double power) noexcept;

    bool empty() const noexcept { return total == 0; }

    // Power mean of the blocks above (mean - gate LU), as loudness; -inf when empty.
    double gatedLoudness (double gateLu) const noexcept;

    // High minus low percentile of the blocks above (mean - gate LU); 0 when empty.
    double range (double gateLu, double lowPercent, double highPercent) const noexcept;

private:
    int binOf (double loudness) const noexcept;
    int gateBin (double gateLu) const noexcept;

    std::vector<std::uint32_t> counts;
    std::vector<double> powers;
    std::uint64_t total = 0;
    double totalPower = 0.0;
    int lowest, highest;
};
} // namespace lirra
