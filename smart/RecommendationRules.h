#pragma once

#include "smart/Recommendation.h"

namespace lirra::smart
{
// Half of the deviation beyond the threshold, capped at limit, with the sign of x;
// 0 while |x| stays within the threshold.
float cutAmount (float x, float threshold, float limit) noexcept;

// The conservative proposals for what a Learn capture measured: EQ cuts of at
// most 3 dB, a boost of at most 1.5 dB, a high-pass only for rumble, de-essing
// only when sibilants were found, and gentle compression always.
Recommendation buildRecommendation (const VocalMeasurements& measurements);
} // namespace lirra::smart
