#pragma once

#include "dsp/ParameterSnapshot.h"
#include "ui/StatusRows.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lirra::ui
{
// What the status view's rows are built from, read on each refresh.
class StatusSource
{
public:
    virtual ~StatusSource() = default;

    // Every processing value as the user hears it.
    virtual ParameterSnapshot heardSnapshot() const = 0;
    virtual juce::AudioProcessorValueTreeState& parameters() = 0;
    // What the rows tell besides the parameters: the correction and the muted blocks.
    virtual StatusFacts statusFacts() const = 0;
};
} // namespace lirra::ui
