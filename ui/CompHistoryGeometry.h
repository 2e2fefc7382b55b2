#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
// Where the compressor history lies: 150 entries from left (oldest) to right,
// levels from 0 dB at the top to -60 dB at the bottom, reduction bars hanging
// from the top.
struct CompHistoryGeometry
{
    static constexpr int length = 150;
    static constexpr float left = 16.0f;
    static constexpr float top = 24.0f;
    static constexpr float barFullScaleDb = 12.0f;
    static constexpr float barShare = 0.4f;
    static constexpr float barMinimumDb = 0.05f;

    CompHistoryGeometry (float width, float height) noexcept
        : plotWidth (std::max (0.0f, width - 32.0f)),
          plotHeight (std::max (0.0f, height - 48.0f)),
          step (plotWidth / static_cast<float> (length - 1))
    {
    }

    float plotWidth;
    float plotHeight;
    float step;

    float right() const noexcept { return left + plotWidth; }
    float bottom() const noexcept { return top + plotHeight; }
    juce::Rectangle<float> plot() const noexcept { return { left, top, plotWidth, plotHeight }; }

    // x of entry i (0 = oldest).
    float xOfEntry (int i) const noexcept { return left + static_cast<float> (i) * step; }

    // y of a level in dB, clamped to -60..0; NaN counts as -60.
    float yOfLevel (float db) const noexcept
    {
        const float p = std::isnan (db) ? 0.0f : std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
        return bottom() - p * plotHeight;
    }

    // The reduction bar of entry i; empty at or below 0.05 dB.
    juce::Rectangle<float> reductionBar (int i, float reductionDb) const noexcept
    {
        if (! (reductionDb > barMinimumDb))
            return {};
        const float h = std::min (reductionDb / barFullScaleDb, 1.0f) * barShare * plotHeight;
        return { xOfEntry (i) - step / 2.0f, top, step, h };
    }
};
} // namespace lirra::ui
