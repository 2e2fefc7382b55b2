/*
 * Blends an accepted correction into a copy of the manual settings. Intensity scales each change
 * before it is added, while the high-pass corner and the ratio move geometrically. Sections
 * without a used flag keep their manual values.
 */
#include "smart/SmartCorrection.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

namespace lirra::smart
{
namespace
{
// A non-finite correction value must not reach the engine: it counts as no change.
float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// The limit applies to the sum, not the change: a manual 2 with a change of -6 at half strength
// gives -1, which becomes 0.
float clampedRange (float manual, float change, float a) noexcept
{
    return std::clamp (manual + a * finiteOr (change, 0.0f), 0.0f, 12.0f);
}
} // namespace

ParameterSnapshot applySmartCorrection (ParameterSnapshot snapshot,
                                        const SmartCorrection& correction,
                                        float intensity) noexcept
{
    const float a = std::clamp (finiteOr (intensity, 0.0f), 0.0f, 1.0f);

    // At zero strength the snapshot goes back untouched, without even the clamping below.
    if (! correction.active || a <= 0.0f)
        return snapshot;

    auto& eq = snapshot.eq;

    // Geometric glide from 20 Hz (a = 0) to the proposed corner (a = 1).
    if (correction.hpfHz > smartHpfFloorHz)
    {
        // A NaN corner has already failed the test above, and infinity ends up at 400. A corner of
        // 80 Hz at half strength gives 40 Hz.
        const float corner = std::min (correction.hpfHz, 400.0f);
        eq.smartHpfHz = smartHpfFloorHz * std::pow (corner / smartHpfFloorHz, a);
    }

    // The count bounds the indices into the band arrays, so it is limited before the loop.
    eq.smartBandCount = std::clamp (correction.bandCount, 0, maxSmartBands);

    for (int i = 0; i < eq.smartBandCount; ++i)
    {
        const auto& from = correction.bands[static_cast<std::size_t> (i)];
        auto& to = eq.smartBands[static_cast<std::size_t> (i)];
        to.type = std::clamp (from.type, 0, 2);
        to.hz = std::clamp (finiteOr (from.hz, 1000.0f), 20.0f, 20000.0f);
        // Only the gain scales with intensity; frequency and q take their full values at once, so
        // a band fades in where it stands.
        to.db = std::clamp (a * finiteOr (from.db, 0.0f), -12.0f, 12.0f);
        to.q = std::clamp (finiteOr (from.q, 1.0f), 0.3f, 12.0f);
    }

    if (correction.dynUsed[0])
        eq.d1Range = clampedRange (eq.d1Range, correction.dynRange[0], a);
    if (correction.dynUsed[1])
        eq.d2Range = clampedRange (eq.d2Range, correction.dynRange[1], a);

    if (correction.dsUsed)
        snapshot.ds.dsRange = clampedRange (snapshot.ds.dsRange, correction.dsRange, a);

    if (correction.cpUsed)
    {
        auto& cp = snapshot.cp;
        cp.cpThresh = std::clamp (cp.cpThresh + a * finiteOr (correction.cpThresh, 0.0f), -60.0f, 0.0f);
        // Clamped before the exponential so an absurd log-ratio cannot overflow it.
        const float logRatio = std::clamp (finiteOr (correction.cpLogRatio, 0.0f), -3.0f, 3.0f);
        // Scaling the logarithm makes half strength the square root of the factor: a ratio of 4
        // with ln 1.5 becomes about 4.9.
        cp.cpRatio = std::clamp (cp.cpRatio * std::exp (a * logRatio), 1.0f, 10.0f);
    }

    return snapshot;
}
} // namespace lirra::smart
