#pragma once

#include "dsp/ParameterSnapshot.h"
#include "plugin/ParameterLayout.h"
#include "learn/AppliedLoudness.h"

#include <array>

namespace lirra
{
// Measures a Learn capture as it would sound after Apply: the recommendation is
// applied to a copy of the knobs as they stood when the capture started, the
// correction merged at intensity 100 %, and the capture (the mono mix after the
// input stage, played on both channels) rendered through a private engine with the
// input stage neutral, the Output at 0 dB and no level match, then measured with
// the loudness meter. Touches nothing of the processor.
class AppliedRender : public learn::AppliedLoudness
{
public:
    using Values = std::array<float, numParameters>;
    using Ranges = std::array<juce::NormalisableRange<float>, numParameters>;

    AppliedRender (const Values& plainValues, const Ranges& parameterRanges);

    // The settings the render plays.
    ParameterSnapshot renderSnapshot (const learn::Recommendation& recommendation) const;

    learn::LoudnessAfter measure (const learn::Recommendation& recommendation, const float* mono, size_t count,
                                  double sampleRate) const override;

private:
    Values values;
    Ranges ranges;
};
} // namespace lirra
