#pragma once

#include "ui/ViewComponent.h"

#include <functional>

namespace lirra::ui
{
// A row of segments that reports clicks; the owner decides the selection.
class SegmentPicker : public ViewComponent
{
public:
    // Segment i spans x from i w / n to (i + 1) w / n over the full height.
    struct Geometry
    {
        float width = 0.0f, height = 0.0f;
        int count = 0;

        float segmentWidth() const noexcept { return width / static_cast<float> (count > 1 ? count : 1); }
        float segmentX (int index) const noexcept { return static_cast<float> (index) * segmentWidth(); }
        // The segment under a point, or -1 outside the picker (or with no items).
        int segmentAt (juce::Point<float> p) const noexcept;
    };

    explicit SegmentPicker (const juce::StringArray& items);

    std::function<void (int)> onSelect;

    const juce::StringArray& items() const noexcept { return itemTexts; }
    int selectedItem() const noexcept { return selected; }
    int hoveredItem() const noexcept { return hovered; }
    // Repaints only when the selection changes.
    void setSelectedItem (int index);

    Geometry geometry() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

private:
    void setHovered (int index);

    juce::StringArray itemTexts;
    int selected = 0;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentPicker)
};
} // namespace lirra::ui
