#pragma once

#include "smart/CorrectionReport.h"
#include "learn/Recommendation.h"
#include "smart/SmartCorrection.h"

namespace lirra
{
class LirraProcessor;

// Apply, message thread: turns the included proposals into knob changes (each one
// change gesture) and a smart correction relative to those knobs, so that at
// intensity 100 % the effective settings are the proposals and at 0 % a module
// Apply switched on runs at range 0 (ratio 1). Then drops the Learn result.
// A recommendation that is not ok changes nothing.
void applyRecommendation (LirraProcessor& processor, const learn::Recommendation& recommendation);

// The knobs Apply reads and sets, by parameter identifier and plain value: the
// processor's parameters, or a copy of their values for a render of the result.
class ApplyKnobs
{
public:
    virtual ~ApplyKnobs() = default;
    virtual float plain (const char* id) const = 0;
    virtual void set (const char* id, float plainValue) = 0;
};

struct AppliedCorrection
{
    smart::SmartCorrection correction;  // active when anything is in it
    smart::CorrectionReport report;
};

// What Apply does to the knobs, and the correction it then installs, for the
// included proposals of an ok recommendation.
AppliedCorrection applyToKnobs (ApplyKnobs& knobs, const learn::Recommendation& recommendation);
} // namespace lirra
