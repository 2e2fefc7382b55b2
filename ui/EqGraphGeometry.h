#pragma once

#include "dsp/ParameterSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace lirra::ui
{
// Where everything of the equaliser graph lies: the plot spans 20 Hz .. 20 kHz on
// a log axis and +-15 dB, inside margins for the title and the frequency labels.
// Shared by painting, hit testing and the tests.
struct EqGraphGeometry
{
    static constexpr float left = 18.0f;
    static constexpr float top = 22.0f;
    static constexpr float gainSpanDb = 15.0f;
    static constexpr float hitRadius = 13.0f;

    EqGraphGeometry (float width, float height) noexcept;

    float plotWidth = 0.0f;
    float plotHeight = 0.0f;
    float halfHeight = 0.0f;

    float right() const noexcept { return left + plotWidth; }
    float bottom() const noexcept { return top + plotHeight; }
    float zeroDbY() const noexcept { return top + halfHeight; }
    juce::Rectangle<float> plot() const noexcept { return { left, top, plotWidth, plotHeight }; }
    bool isEmpty() const noexcept { return plotWidth <= 0.0f || plotHeight <= 0.0f; }

    // Log axis; a frequency that is not a positive number lies at the left edge.
    float xOfFrequency (double hz) const noexcept;
    // Clamped to 20 Hz .. 20 kHz.
    double frequencyAtX (float x) const noexcept;
    // Clamped to +-15 dB; NaN counts as 0 dB.
    float yOfGain (double db) const noexcept;
    double gainAtY (float y) const noexcept;

    // The handle of band 0..8 for the given (manual) settings: x at its frequency
    // within the plot, y at its gain, at minus its range for the dynamic bands and
    // on the 0 dB line for the pass filters.
    juce::Point<float> handlePosition (int band, const EqSettings& settings) const noexcept;

    // The band whose handle is nearest to the point, closer than the hit radius;
    // the lower index on a tie; -1 when none.
    int hitTest (juce::Point<float> point, const EqSettings& settings) const noexcept;

    // Where each handle's label goes. Labels are placed band by band, each at the
    // first of these places around its handle that keeps inside the plot and clear
    // of every handle, of the labels placed before it and of the curve: above,
    // below, right, left, then the four corners, then one row further above and
    // below. When none is clear, the place with the fewest conflicts (a handle or
    // label counting more than the curve) wins. A label of width 0 is not placed.
    static constexpr int labelCount = 9;
    static constexpr float labelHeight = 12.0f;
    static constexpr float handleClearance = 8.0f;  // half the box kept free around a handle
    using LabelAreas = std::array<juce::Rectangle<float>, labelCount>;
    LabelAreas placeLabels (const std::array<juce::Point<float>, labelCount>& handles,
                            const std::array<float, labelCount>& widths,
                            const std::function<float (float)>& curveYAt) const;
};
} // namespace lirra::ui
