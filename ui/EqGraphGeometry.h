#pragma once

#include "dsp/ParameterSnapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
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
    // of every handle, of the labels placed before it and of the curves: above,
    // below, the four corners, one row further above and below, then right and
    // left (last, as a handle's own row often carries a line). When none is clear,
    // the place with the fewest conflicts (a handle or label counting more than a
    // curve) wins. A label of width 0 is not placed.
    static constexpr int labelCount = 9;
    static constexpr float labelHeight = 12.0f;
    static constexpr float handleClearance = 8.0f;  // half the box kept free around a handle
    using LabelAreas = std::array<juce::Rectangle<float>, labelCount>;
    LabelAreas placeLabels (const std::array<juce::Point<float>, labelCount>& handles,
                            const std::array<float, labelCount>& widths,
                            const std::function<bool (juce::Rectangle<float>)>& crossesCurve) const;

    // Whether a curve sampled at evenly spaced x across the plot (NaN where there is
    // none) passes through the area, with a pixel to spare.
    template <size_t points>
    bool curveCrosses (const std::array<float, points>& y, juce::Rectangle<float> area) const noexcept
    {
        for (float x = area.getX(); x <= area.getRight() + 1.0f; x += 2.0f)
        {
            const auto position = std::clamp ((std::min (x, area.getRight()) - left) / std::max (1.0f, plotWidth), 0.0f, 1.0f)
                                  * static_cast<float> (points - 1);
            const auto j = std::min (static_cast<size_t> (position), points - 2);
            const auto t = position - static_cast<float> (j);
            const auto at = y[j] * (1.0f - t) + y[j + 1] * t;
            if (at >= area.getY() - 1.0f && at <= area.getBottom() + 1.0f)
                return true;
        }
        return false;
    }
};
} // namespace lirra::ui
