#pragma once

#include "learn/DeEsserKnobs.h"
#include "learn/Recommendation.h"
#include "learn/ReferenceProfile.h"

namespace lirra::learn
{
// Half of the deviation beyond the threshold, capped at limit, with the sign of x;
// 0 while |x| stays within the threshold.
float cutAmount (float x, float threshold, float limit) noexcept;

// The range of a dynamic band for a ring of this prominence: 2 dB at the 5 dB a
// peak needs to be found, rising 0.5 dB per dB to 6 dB at 13 dB and above.
float dynamicBandRange (float prominenceDb) noexcept;

// Clipped samples from which the note warns that the recording clips; a take
// normalised to full scale reaches it in a few samples only.
inline constexpr std::int64_t clippingWarningSamples = 100;

// The conservative proposals for what a Learn capture measured: EQ cuts of at
// most 3 dB, a boost of at most 1.5 dB, a high-pass only for rumble, de-essing
// only when sibilants were found (and relaxing a running de-esser when they were
// too few), and gentle compression always. `running`: the de-esser's knobs
// while the capture was made. With a `reference`, the take is measured against
// that recording's balance, sibilance and phrase spread instead of the built-in
// values, and the EQ may match it more closely (see ReferenceMatch.h).
Recommendation buildRecommendation (const VocalMeasurements& measurements, const DeEsserKnobs& running = {},
                                    const ReferenceProfile* reference = nullptr);
} // namespace lirra::learn
