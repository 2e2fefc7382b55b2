#pragma once

#include "dsp/ParameterSnapshot.h"
#include "dsp/SmartBand.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace lirra::smart
{
// The corrections accepted from a Learn analysis, laid over the manual settings.
// The high-pass and bands are absolute; the range, threshold and ratio entries are
// changes relative to the knob the correction was applied against. Fixed size and
// trivially copyable, so the audio thread can take it by a plain copy.
struct SmartCorrection
{
    bool active = false;
    float hpfHz = 0.0f;                 // 20 or less: no smart high-pass
    std::int32_t bandCount = 0;
    std::array<SmartBand, maxSmartBands> bands {};
    std::array<bool, 2> dynUsed {};
    std::array<float, 2> dynRange {};   // dB change of the dynamic bands' range
    bool dsUsed = false;
    float dsRange = 0.0f;               // dB change of the de-esser range
    bool cpUsed = false;
    float cpThresh = 0.0f;              // dB change of the compressor threshold
    float cpLogRatio = 0.0f;            // ln of the factor applied to the ratio
};

static_assert (std::is_trivially_copyable_v<SmartCorrection>,
               "the hand-off copies corrections as plain blocks");

// Lays the correction over the snapshot at strength intensity (0..1). Allocation-
// free and lock-free; every value it writes stays within its field's range.
ParameterSnapshot applySmartCorrection (ParameterSnapshot snapshot,
                                        const SmartCorrection& correction,
                                        float intensity) noexcept;
} // namespace lirra::smart
