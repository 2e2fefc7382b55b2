#pragma once

#include "ui/ViewComponent.h"

namespace lirra::ui
{
// One gain-reduction bar hanging from the top, with a held peak marker. Each
// setReduction is one step of the ballistics (one editor tick).
class ReductionMeter : public ViewComponent
{
public:
    static constexpr float fallPerUpdateDb = 0.6f;
    static constexpr float peakFallPerUpdateDb = 0.4f;
    static constexpr int holdUpdates = 45;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f, fullScale = 12.0f;

        // Distance from the top for a reduction: the full height at full scale.
        float yOfReduction (float db) const noexcept;
    };

    // The reduction that fills the whole height, in dB; a value that is not a
    // positive finite number is taken as 12.
    explicit ReductionMeter (float fullScaleDb);

    // Applies one step of the ballistics and repaints. Negative or non-finite
    // reductions count as 0.
    void setReduction (float db);

    float fullScale() const noexcept { return scale; }
    float displayedReduction() const noexcept { return displayed; }
    float heldPeak() const noexcept { return peak; }
    int holdCounter() const noexcept { return hold; }

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()), scale }; }

    void paint (juce::Graphics& g) override;

private:
    float scale;
    float displayed = 0.0f;
    float peak = 0.0f;
    int hold = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReductionMeter)
};
} // namespace lirra::ui
