#pragma once

#include "learn/Recommendation.h"

namespace lirra::learn
{
// Against a reference recording the differences are measured, not guessed, so the
// EQ may do more than against the built-in balance: at most this much per band.
inline constexpr float referenceMaxCutDb = 6.0f;
inline constexpr float referenceMaxBoostDb = 3.0f;

// The EQ bands that bring the take's balance towards a reference's. The ranges
// furthest from the reference come first; each band is sized from its response
// over the ranges so that it takes away most of its range's difference, and is
// kept only when it moves no other range further from the reference. The
// measurements' deviations must already be taken against the reference.
void addReferenceEqBands (Recommendation& rec);
} // namespace lirra::learn
