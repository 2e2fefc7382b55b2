#pragma once

#include <juce_core/juce_core.h>

namespace lirra::learn
{
struct Recommendation;

// Fixed notation with exactly `decimals` decimals, independent of the locale.
juce::String fixed (double value, int decimals);
// The nearest whole number (halves away from zero), without decimals.
juce::String rounded (double value);

// "+6.2 dB", "-1.5 dB", "0.0 dB".
juce::String formatDb (double db);
// "312 Hz", "2.50 kHz", "12.0 kHz".
juce::String formatHz (double hz);

// The measurement summary of the analysis behind a recommendation, one fact a line.
juce::String summaryText (const Recommendation& recommendation);
} // namespace lirra::learn
