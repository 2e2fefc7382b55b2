#pragma once

#include "ui/ViewComponent.h"

#include <algorithm>
#include <array>

namespace lirra::ui
{
// Two vertical level bars with held peak markers. The ballistics count calls:
// each setLevel is one step (one editor tick).
class LevelMeter : public ViewComponent
{
public:
    static constexpr int channelCount = 2;
    static constexpr float floorDb = -60.0f;
    static constexpr float fallPerUpdateDb = 1.2f;
    static constexpr float peakFallPerUpdateDb = 1.0f;
    static constexpr int holdUpdates = 45;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        // None when the meter is narrower than the gaps between its bars.
        float barWidth() const noexcept { return std::max (0.0f, (width - 6.0f * (channelCount - 1)) / channelCount); }
        float barX (int channel) const noexcept { return static_cast<float> (channel) * (barWidth() + 6.0f); }
        // 0 dBFS at the top, -60 at the bottom.
        float yOfLevel (float db) const noexcept;
    };

    LevelMeter() = default;

    // -60 for a level of 0 or below (or not finite), otherwise 20 log10 x, at least -60.
    static float levelDb (float linear) noexcept;

    // Applies one step of the ballistics to a channel (0 or 1) and repaints.
    void setLevel (int channel, float linear);

    float displayedLevel (int channel) const noexcept { return channels[index (channel)].displayed; }
    float heldPeak (int channel) const noexcept { return channels[index (channel)].peak; }
    int holdCounter (int channel) const noexcept { return channels[index (channel)].hold; }
    // The larger of the two displayed levels (the editor's peak caption and chain strip).
    float largestDisplayedLevel() const noexcept;

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;

private:
    struct Channel
    {
        float displayed = floorDb;
        float peak = floorDb;
        int hold = 0;
    };
    static size_t index (int channel) noexcept { return channel <= 0 ? 0u : 1u; }

    std::array<Channel, channelCount> channels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace lirra::ui
