#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
// Where the compressor curve lies: both axes run from -60 to 0 dBFS over a plot
// inside margins for the title and the axis labels.
struct CompCurveGeometry
{
    static constexpr float left = 26.0f;
    static constexpr float top = 24.0f;

    CompCurveGeometry (float width, float height) noexcept
        : plotWidth (std::max (0.0f, width - 44.0f)), plotHeight (std::max (0.0f, height - 48.0f))
    {
    }

    float plotWidth;
    float plotHeight;

    float right() const noexcept { return left + plotWidth; }
    float bottom() const noexcept { return top + plotHeight; }
    juce::Rectangle<float> plot() const noexcept { return { left, top, plotWidth, plotHeight }; }

    // Position 0..1 of a level on either axis; NaN counts as the bottom.
    static float position (float db) noexcept
    {
        return std::isnan (db) ? 0.0f : std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
    }

    float xOfInput (float db) const noexcept { return left + position (db) * plotWidth; }
    float yOfOutput (float db) const noexcept { return bottom() - position (db) * plotHeight; }
};
} // namespace lirra::ui
