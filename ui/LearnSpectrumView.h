#pragma once

#include "learn/ReferenceProfile.h"
#include "ui/ViewComponent.h"

#include <memory>
#include <vector>

namespace lirra::ui
{
// The Learn result as a picture: the take's long-term spectrum (against its own
// 500 - 1200 Hz) over the target, the reference recording's spectrum with its six
// ranges as bars, or the built-in balance's ranges as bars.
class LearnSpectrumView : public ViewComponent
{
public:
    static constexpr double loHz = 40.0, hiHz = 16000.0;
    static constexpr double topDb = 15.0, bottomDb = -45.0;
    static const juce::Colour takeColour, targetColour;

    // A take's spectrum (semitone bands from 40 Hz, as measured) and the reference
    // it was learned against (null: the built-in balance). Repaints when either changed.
    void show (const std::vector<float>& takeSpectrumDb, std::shared_ptr<const learn::ReferenceProfile> reference);

    const std::vector<float>& take() const noexcept { return takeDb; }
    const learn::ReferenceProfile* reference() const noexcept { return target.get(); }

    // The plotting area and its axes, in the view's coordinates.
    juce::Rectangle<float> plot() const noexcept;
    float xOf (double hz) const noexcept;
    float yOf (double db) const noexcept;
    // The take's level as drawn: against its 500 - 1200 Hz.
    float takeOffsetDb() const noexcept;

    void paint (juce::Graphics& g) override;

private:
    std::vector<float> takeDb;
    std::shared_ptr<const learn::ReferenceProfile> target;
};
} // namespace lirra::ui
