#pragma once

#include <juce_core/juce_core.h>

namespace lirra::ui
{
// What the smart correction adds to a knob: empty when the value as heard is
// within 0.05 of the knob, otherwise the change and the result, for a manual 3.0
// and an effective 4.5 "Smart +1.5 dB  >  4.5 dB".
juce::String smartTagText (float manual, float effective, const juce::String& unit = " dB");

// The same for the compressor ratio, as a factor: empty within 0.01 of the knob,
// otherwise for 2:1 heard as 3:1 "Smart x1.50  >  3.0:1".
juce::String smartRatioTagText (float manualRatio, float effectiveRatio);
} // namespace lirra::ui
