#pragma once

#include <juce_core/juce_core.h>

namespace lirra::smart
{
// The texts explaining an applied correction: per applied proposal a title, its
// setting line and the measurement behind it (equal-length lists), plus the
// measurement summary of the analysis it came from.
struct CorrectionReport
{
    juce::StringArray titles;
    juce::StringArray details;
    juce::StringArray reasons;
    juce::String summary;
};
} // namespace lirra::smart
