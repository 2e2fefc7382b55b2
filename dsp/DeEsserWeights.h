#pragma once

#include <algorithm>

// How much of the cut a sample earns, from its levels in dB, shared by the
// de-esser and its per-instruction-set runs.
namespace lirra::deEssWeights
{
constexpr float silenceDb = -55.0f; // below this broadband level nothing is cut or learnt

// The split band against the broadband level (none at 30 dB below it, all at 18 dB
// below), times a share for the broadband against the body (0.35 up to 1 from 3 to
// 9 dB above it).
constexpr float bandWeightOffsetDb = 30.0f, bandWeightSpanDb = 12.0f;
constexpr float bodyWeightOffsetDb = 3.0f, bodyWeightSpanDb = 6.0f;
constexpr float bodyShareFloor = 0.35f, bodyShareRise = 0.65f;

// Clamp that maps NaN to the lower limit.
inline float limited (float v, float lo, float hi) noexcept
{
    return v >= lo ? std::min (v, hi) : lo;
}

inline float bandWeightOf (float band, float whole) noexcept
{
    return limited ((band - whole + bandWeightOffsetDb) / bandWeightSpanDb, 0.0f, 1.0f);
}

inline float bodyShareOf (float whole, float body) noexcept
{
    return bodyShareFloor + bodyShareRise * limited ((whole - body - bodyWeightOffsetDb) / bodyWeightSpanDb, 0.0f, 1.0f);
}
} // namespace lirra::deEssWeights
