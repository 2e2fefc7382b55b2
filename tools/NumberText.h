#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace lirra::tools
{
// A plain decimal number as typed on the command line: an optional sign, digits
// with at most one decimal point ("-3", "0.25", ".5", "4."), surrounding spaces
// allowed. Hexadecimal, exponents, "inf", "nan" and trailing text are refused.
std::optional<double> parseDecimal (const juce::String& text);

// The same, optionally followed by one of `units` (compared without case, a space
// before it allowed); a unit found in `thousands` multiplies by 1000 ("8 kHz").
std::optional<double> parseDecimal (const juce::String& text, const juce::StringArray& units,
                                    const juce::StringArray& thousands = {});

// A whole number of digits only ("0", "12").
std::optional<int> parseWholeNumber (const juce::String& text);
} // namespace lirra::tools
