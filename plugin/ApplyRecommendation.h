#pragma once

#include "smart/Recommendation.h"

namespace lirra
{
class LirraProcessor;

// Apply, message thread: turns the included proposals into knob changes (each one
// change gesture) and a smart correction relative to those knobs, so that at
// intensity 100 % the effective settings are the proposals and at 0 % a module
// Apply switched on runs at range 0 (ratio 1). Then drops the Learn result.
// A recommendation that is not ok changes nothing.
void applyRecommendation (LirraProcessor& processor, const smart::Recommendation& recommendation);
} // namespace lirra
