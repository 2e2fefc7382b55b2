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
        juce::Rectangle<float> titleBox (int i) const noexcept { return { textX (i), 5.0f, textWidth(), 18.0f }; }
        // The detail runs under the dot, so it takes the slot's whole inner width.
        float detailWidth() const noexcept { return std::max (0.0f, slotWidth() - 24.0f); }
        juce::Rectangle<float> detailBox (int i) const noexcept { return { textX (i), 24.0f, detailWidth(), 14.0f }; }
        // Detail lines between the title and the activity bar: two in a 50-pixel
        // strip, three in the editor's 60-pixel one.
        static constexpr float detailLineHeight = 10.0f;
        int detailLines() const noexcept
        {
            return std::clamp (static_cast<int> ((height - 29.0f) / detailLineHeight), 1, 3);
        }
        juce::Rectangle<float> detailLineBox (int i, int line) const noexcept
        {
            return { textX (i), 22.0f + detailLineHeight * static_cast<float> (line), detailWidth(), detailLineHeight };
        }
        float dotX (int i) const noexcept { return slotX (i) + slotWidth() - 19.0f; }
        juce::Rectangle<float> dot (int i) const noexcept { return { dotX (i) + 2.0f, 9.0f, 8.0f, 8.0f }; }
        juce::Rectangle<float> activityTrack (int i) const noexcept;
        juce::Rectangle<float> activityBar (int i, float activity) const noexcept;
        // The slot under a point, or -1 (gaps and outside).
        int slotAt (juce::Point<float> p) const noexcept;
    };

    // How a slot's detail is drawn: one line at the detail height when it fits,
    // otherwise broken at its separators ("  /  " and "  " are dropped, " + "
    // starts the next line) onto as few lines as keep every line at that height,
    // at most maxLines; only a detail that needs more lines is shrunk.
    struct DetailLayout
    {
        juce::StringArray lines;
        float fontHeight = 0.0f;  // the height the longest line is drawn at
    };
    static constexpr float detailHeight = 9.0f;
    static DetailLayout layoutDetail (const juce::String& detail, float width, int maxLines = 3);

    // The five titles share one height, the largest from 12.5 down to 10 at which
    // each fits its box; a title too wide even at 10 is shown as its first four
    // letters ("COMPRESS" reads "COMP", as in the module-order names).
    struct TitleLayout
    {
        std::array<juce::String, 5> titles;
        float fontHeight = 12.5f;
    };
    static TitleLayout layoutTitles (const std::array<juce::String, 5>& titles, float width);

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
    // The titles as last laid out, for the width and texts they were laid out for.
    TitleLayout titleLayout;
    std::array<juce::String, slotCount> titlesLaidOut;
    float titleWidthLaidOut = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainStrip)
};
} // namespace lirra::ui
