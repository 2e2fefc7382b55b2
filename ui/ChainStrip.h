#pragma once

#include "ui/ChainSlot.h"
#include "ui/ViewComponent.h"

#include <algorithm>
#include <array>
#include <functional>

namespace lirra::ui
{
// The signal chain as five clickable slots (Input, the three modules in routing
// order, Output), each with a summary, an on/off dot and an activity bar.
class ChainStrip : public ViewComponent
{
public:
    static constexpr int slotCount = 5;

    // Slot i spans x from i (sw + 22) to that plus sw, over the full height; the
    // 22-pixel gaps hold arrows.
    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float slotWidth() const noexcept { return (width - 88.0f) / 5.0f; }
        // Narrower than its arrow gaps, or without height, the strip has no slots.
        bool hasSlots() const noexcept { return slotWidth() > 0.0f && height > 0.0f; }
        float slotX (int i) const noexcept { return static_cast<float> (i) * (slotWidth() + 22.0f); }
        juce::Rectangle<float> slotBounds (int i) const noexcept { return { slotX (i), 0.0f, slotWidth(), height }; }
        juce::Rectangle<float> powerDotBox (int i) const noexcept;
        // Left edge of the title and detail, and their width.
        float textX (int i) const noexcept { return slotX (i) + 12.0f; }
        float textWidth() const noexcept;
        juce::Rectangle<float> titleBox (int i) const noexcept { return { textX (i), 6.0f, textWidth(), 18.0f }; }
        // The detail runs under the dot, so it takes the slot's whole inner width.
        float detailWidth() const noexcept { return std::max (0.0f, slotWidth() - 24.0f); }
        juce::Rectangle<float> detailBox (int i) const noexcept { return { textX (i), 25.0f, detailWidth(), 14.0f }; }
        // Two detail lines between the title and the activity bar.
        juce::Rectangle<float> detailLineBox (int i, int line) const noexcept
        {
            return { textX (i), 23.0f + 9.5f * static_cast<float> (line), detailWidth(), 9.5f };
        }
        float dotX (int i) const noexcept { return slotX (i) + slotWidth() - 19.0f; }
        juce::Rectangle<float> dot (int i) const noexcept { return { dotX (i) + 2.0f, 9.0f, 8.0f, 8.0f }; }
        juce::Rectangle<float> activityTrack (int i) const noexcept;
        juce::Rectangle<float> activityBar (int i, float activity) const noexcept;
        // The slot under a point, or -1 (gaps and outside).
        int slotAt (juce::Point<float> p) const noexcept;
    };

    // How a slot's detail is drawn: one line, or two split at the separator
    // nearest the middle when one line would shrink below a readable height.
    struct DetailLayout
    {
        juce::StringArray lines;
        float fontHeight = 0.0f;  // the height the longest line is drawn at
    };
    static constexpr float smallestReadableDetail = 7.5f;
    static DetailLayout layoutDetail (const juce::String& detail, float width);

    ChainStrip();

    std::function<void (int)> onSelect;  // a click on a slot, away from its dot
    std::function<void (int)> onToggle;  // a click on a slot's power dot

    // Stores the record (index 0..4); repaints only when it would look different.
    void setSlot (int index, const ChainSlot& slot);
    const ChainSlot& slot (int index) const noexcept;

    int highlightedSlot() const noexcept { return highlighted; }
    void setHighlightedSlot (int index);
    int hoveredSlot() const noexcept { return hovered; }
    void setHoveredSlot (int index);

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    std::array<ChainSlot, slotCount> slots {};
    int highlighted = 1;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainStrip)
};
} // namespace lirra::ui
