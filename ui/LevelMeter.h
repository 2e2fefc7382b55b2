#pragma once

#include "ui/ViewComponent.h"

#include <algorithm>
#include <array>

namespace lirra::ui
{
// Two vertical level bars with held peak markers. The ballistics count calls:
// each setLevel is one step (one editor tick). With its readout shown, two rows
// above the bars give the held peak of both channels in dBFS and a clip mark
// that lights when a level reaches full scale and holds until the meter is clicked.
class LevelMeter : public ViewComponent
{
public:
    static constexpr int channelCount = 2;
    static constexpr float floorDb = -60.0f;
    static constexpr float fallPerUpdateDb = 1.2f;
    static constexpr float peakFallPerUpdateDb = 1.0f;
    static constexpr int holdUpdates = 45;

    static constexpr float readoutRowHeight = 14.0f;
    static constexpr float clipLevel = 1.0f;  // full scale

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;
        float top = 0.0f;  // where the bars begin: under the readout rows

        juce::Rectangle<float> clipRow() const noexcept { return { 0.0f, 0.0f, width, top > 0.0f ? readoutRowHeight : 0.0f }; }
        juce::Rectangle<float> peakRow() const noexcept
        {
            return { 0.0f, readoutRowHeight, width, top > 0.0f ? readoutRowHeight : 0.0f };
        }

        // None when the meter is narrower than the gaps between its bars.
        float barWidth() const noexcept { return std::max (0.0f, (width - 6.0f * (channelCount - 1)) / channelCount); }
        float barX (int channel) const noexcept { return static_cast<float> (channel) * (barWidth() + 6.0f); }
        // 0 dBFS at the top of the bars, -60 at the bottom.
        float yOfLevel (float db) const noexcept;
    };

    // Takes clicks only while its readout is shown (a click clears the clip mark).
    LevelMeter() { setInterceptsMouseClicks (false, false); }

    // -60 for a level of 0 or below (or not finite), otherwise 20 log10 x, at least -60.
    static float levelDb (float linear) noexcept;

    // Applies one step of the ballistics to a channel (0 or 1) and repaints what moved.
    void setLevel (int channel, float linear);

    float displayedLevel (int channel) const noexcept { return channels[index (channel)].displayed; }
    float heldPeak (int channel) const noexcept { return channels[index (channel)].peak; }
    int holdCounter (int channel) const noexcept { return channels[index (channel)].hold; }
    // The larger of the two displayed levels (the chain strip's activity).
    float largestDisplayedLevel() const noexcept;
    // The larger of the two held peaks (the readouts).
    float largestHeldPeak() const noexcept { return std::max (channels[0].peak, channels[1].peak); }

    // The held peak as a readout shows it: one decimal, "+" above full scale,
    // "-INF" at the floor.
    static juce::String peakText (float peakDb);

    void setReadoutShown (bool shown);
    bool isReadoutShown() const noexcept { return readout; }
    bool isClipped() const noexcept { return clipped; }
    void clearClip();

    Geometry geometry() const noexcept
    {
        return { static_cast<float> (getWidth()), static_cast<float> (getHeight()),
                 readout ? 2.0f * readoutRowHeight + 2.0f : 0.0f };
    }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    struct Channel
    {
        float displayed = floorDb;
        float peak = floorDb;
        int hold = 0;
    };
    static size_t index (int channel) noexcept { return channel <= 0 ? 0u : 1u; }
    void repaintChanges (int channel, const Channel& before, bool wasClipped);

    std::array<Channel, channelCount> channels {};
    bool readout = false;
    bool clipped = false;
    juce::String shownPeak;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
} // namespace lirra::ui
