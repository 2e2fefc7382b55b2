/*
 * Predicts how loud a mono capture becomes once a recommendation is applied. measure gets its
 * settings from renderSnapshot, plays the capture in chunks through an engine of its own and feeds
 * the result to a loudness meter. renderSnapshot runs applyToKnobs on a ValueKnobs adapter over a
 * copy of the stored values, so repeated calls start from the same knobs.
 */
#include "plugin/AppliedRender.h"

#include "dsp/LoudnessMeter.h"
#include "dsp/StripEngine.h"
#include "plugin/ApplyRecommendation.h"
#include "plugin/SnapshotFromValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace lirra
{
namespace
{
// Apply's knob changes on a copy of the values, clamped and snapped as the
// parameters themselves would take them.
class ValueKnobs : public ApplyKnobs
{
public:
    ValueKnobs (AppliedRender::Values& v, const AppliedRender::Ranges& r) : values (v), ranges (r) {}

    float plain (const char* id) const override
    {
        const int i = indexOf (id);
        // An unknown id reads as 0, and set ignores it, so neither can index outside the arrays.
        return i >= 0 ? values[static_cast<size_t> (i)] : 0.0f;
    }

    void set (const char* id, float plainValue) override
    {
        const int i = indexOf (id);
        if (i < 0 || ! std::isfinite (plainValue))
            return;
        const auto& range = ranges[static_cast<size_t> (i)];
        values[static_cast<size_t> (i)] = range.snapToLegalValue (juce::jlimit (range.start, range.end, plainValue));
    }

private:
    static int indexOf (const char* id) noexcept
    {
        // The position in parameterIds doubles as the index into both values and ranges, so all
        // three must keep the same order.
        for (size_t i = 0; i < parameterIds.size(); ++i)
            if (std::strcmp (parameterIds[i], id) == 0)
                return static_cast<int> (i);
        return -1;
    }

    // Refers to the caller's array, which set changes directly; it must outlive this object.
    AppliedRender::Values& values;
    const AppliedRender::Ranges& ranges;
};
} // namespace

AppliedRender::AppliedRender (const Values& plainValues, const Ranges& parameterRanges)
    : values (plainValues), ranges (parameterRanges)
{
}

ParameterSnapshot AppliedRender::renderSnapshot (const learn::Recommendation& recommendation) const
{
    auto applied = values;
    ValueKnobs knobs (applied, ranges);
    const auto result = applyToKnobs (knobs, recommendation);

    auto s = smart::applySmartCorrection (snapshotFromValues ([&applied] (param::Index i) { return applied[static_cast<size_t> (i)]; }),
                                   result.correction, 1.0f);
    // The capture is taken after the input stage.
    s.inGain = 0.0f;
    s.inPolarity = false;
    s.inHpfOn = false;
    s.monitor = 0;
    // Also discards an output gain that applyToKnobs may just have set, so the loudness is
    // measured before that gain. These overrides have to follow the merge.
    s.output = 0.0f;
    s.bypass = false;
    return s;
}

learn::LoudnessAfter AppliedRender::measure (const learn::Recommendation& recommendation, const float* mono, size_t count,
                                             double sampleRate) const
{
    learn::LoudnessAfter after;
    // The negated comparison rejects NaN along with zero and negative rates; isfinite adds
    // infinity.
    if (mono == nullptr || count == 0 || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return after;

    auto engine = std::make_unique<StripEngine>();
    engine->prepare (sampleRate);
    engine->setSnapshot (renderSnapshot (recommendation));
    engine->setLevelMatch (false);

    LoudnessMeter meter;
    meter.prepare (sampleRate);

    std::vector<float> left (StripEngine::maxChunk), right (StripEngine::maxChunk);
    for (size_t start = 0; start < count; start += StripEngine::maxChunk)
    {
        const auto n = static_cast<int> (std::min<size_t> (StripEngine::maxChunk, count - start));
        // The engine works in place, so both buffers are refilled from the mono capture for each
        // chunk and hold the processed sound when the meter reads them.
        std::copy_n (mono + start, n, left.data());
        std::copy_n (mono + start, n, right.data());
        engine->process (left.data(), right.data(), n);
        meter.process (left.data(), right.data(), n);
    }

    const auto& readings = meter.readings();
    if (std::isfinite (readings.integrated))
    {
        // Set only for a finite integrated reading; otherwise the caller gets the default result.
        after.measured = true;
        after.integratedLufs = readings.integrated;
        // The true peak is a linear gain: 0.5 becomes about -6 dB, and silence stops at -120 dB.
        after.truePeakDb = juce::Decibels::gainToDecibels (readings.truePeak, -120.0f);
    }
    return after;
}
} // namespace lirra
