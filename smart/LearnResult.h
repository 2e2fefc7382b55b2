#pragma once

#include "smart/VocalMeasurements.h"

#include <juce_core/juce_core.h>

namespace lirra::smart
{
// The outcome of one finished Learn capture; immutable once published.
struct LearnResult
{
    VocalMeasurements measurements;

    // False when the measurement failed; note then carries its message.
    bool ok = false;
    juce::String note;

    // TODO(recommendation): the Recommendation built from `measurements` belongs
    // here once the rules that build it exist; its note replaces `note` above.
};
} // namespace lirra::smart
