#pragma once

#include <juce_core/juce_core.h>

namespace lirra::tools
{
// A JSON string literal: quotes, backslashes and control characters escaped.
juce::String jsonString (const juce::String& text);
// A number with a fixed count of decimals; null when it is not finite.
juce::String jsonNumber (double value, int decimals = 2);
} // namespace lirra::tools
