/*
 * Formats the difference between a knob's setting and its effective value, returning an empty
 * string when there is too little to show.
 */
#include "ui/SmartTagText.h"

#include "ui/ParameterReads.h"

#include <cmath>

namespace lirra::ui
{
juce::String smartTagText (float manual, float effective, const juce::String& unit)
{
    const auto change = effective - manual;
    // Smaller changes would round to 0.0.
    if (! (std::abs (change) >= 0.05f))  // also empty for values that are not numbers
        return {};
    return "Smart " + juce::String (change > 0.0f ? "+" : "") + oneDecimalText (change) + unit + "  >  "
           + oneDecimalText (effective) + unit;
}

juce::String smartRatioTagText (float manualRatio, float effectiveRatio)
{
    // A manual ratio of zero or below is refused because it is the divisor.
    if (! (std::abs (manualRatio - effectiveRatio) > 0.01f) || ! (manualRatio > 0.0f))
        return {};
    return "Smart x" + juce::String (effectiveRatio / manualRatio, 2) + "  >  " + oneDecimalText (effectiveRatio) + ":1";
}
} // namespace lirra::ui
