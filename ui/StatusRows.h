#pragma once

#include "dsp/ParameterSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace lirra::ui
{
// One line of the processing status: a label and what runs now.
struct StatusRow
{
    juce::String label, value;

    bool operator== (const StatusRow& other) const { return label == other.label && value == other.value; }
    bool operator!= (const StatusRow& other) const { return ! operator== (other); }
};

// What the status needs from the processor besides the parameters.
struct StatusFacts
{
    bool correctionApplied = false;
    int correctionCount = 0;   // titles of the applied correction's report
    int invalidBlocks = 0;     // blocks muted for invalid audio
};

// The rows for the sound as heard: `effective` is the record with the smart
// correction merged at the current Intensity; switches, choices and value texts
// come from the parameters. "Safety" is only present after a muted block.
std::vector<StatusRow> buildStatusRows (const ParameterSnapshot& effective,
                                        const juce::AudioProcessorValueTreeState& parameters,
                                        const StatusFacts& facts);
} // namespace lirra::ui
