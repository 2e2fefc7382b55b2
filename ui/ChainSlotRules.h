#pragma once

#include "dsp/ParameterSnapshot.h"
#include "ui/ChainSlot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace lirra::ui
{
class ChainStrip;

// What the meters show now, as the chain strip's activity bars use it.
struct ChainMeterReadings
{
    float inputLevelDb = -60.0f;      // the larger of the input meter's two displayed levels
    float outputLevelDb = -60.0f;     // the same for the output meter
    float deEssReductionDb = 0.0f;    // the de-ess reduction meter's displayed reduction
    float compReductionDb = 0.0f;     // the compressor reduction meter's displayed reduction
};

// The five chain slots for the sound as heard: `effective` is the record with
// the smart correction merged at the current Intensity; switches, choices and
// value texts come from the parameters. Slots 1 to 3 follow "routing".
std::array<ChainSlot, 5> buildChainSlots (const ParameterSnapshot& effective,
                                          const juce::AudioProcessorValueTreeState& parameters,
                                          const ChainMeterReadings& meters);

// Fills the strip with buildChainSlots and highlights the slot of the selected
// panel (none for the Learn panel); the strip repaints only what changed.
void refreshChainStrip (ChainStrip& strip, const ParameterSnapshot& effective,
                        const juce::AudioProcessorValueTreeState& parameters, const ChainMeterReadings& meters,
                        int selectedPanel);
} // namespace lirra::ui
