#pragma once

#include "smart/CorrectionReport.h"
#include "smart/SmartCorrection.h"

#include <juce_data_structures/juce_data_structures.h>

namespace lirra::smart
{
// The stored form of a correction and its report: one value tree of type
// "SmartCorrection" (state block, preset extras, A/B snapshots).
inline constexpr const char* smartCorrectionType = "SmartCorrection";

// Every attribute is written whatever its value; "active" is not looked at.
juce::ValueTree writeSmartCorrection (const SmartCorrection& correction,
                                      const CorrectionReport& report);

// Never fails: out-of-range numbers are clamped, non-finite ones take a fallback,
// bands beyond the fourth are ignored, and a tree of another type (or an invalid
// one) reads as the default, inactive correction.
SmartCorrection readSmartCorrection (const juce::ValueTree& tree);

// The summary and the "Item" children, in document order; a missing text is empty.
CorrectionReport readCorrectionReport (const juce::ValueTree& tree);
} // namespace lirra::smart
