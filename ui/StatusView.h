#pragma once

#include "ui/StatusRows.h"
#include "ui/StatusSource.h"
#include "ui/ViewComponent.h"

#include <algorithm>
#include <vector>

namespace lirra::ui
{
// The Output panel's account of what runs now: one row per stage, rebuilt from
// its source on every refresh and repainted only when a row changed.
class StatusView : public ViewComponent
{
public:
    static constexpr const char* title = "Processing status (what runs now)";

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float innerWidth() const noexcept { return std::max (0.0f, width - 44.0f); }
        float innerHeight() const noexcept { return std::max (0.0f, height - 36.0f); }
        float titleHeight() const noexcept { return std::min (innerHeight(), 16.0f); }
        juce::Rectangle<float> titleBox() const noexcept { return { 22.0f, 18.0f, innerWidth(), titleHeight() }; }
        float labelWidth() const noexcept { return std::min (innerWidth(), 110.0f); }
        // Row i of n: 36 high while the height lasts, then what is left, then nothing.
        juce::Rectangle<float> rowBox (int i) const noexcept;
        juce::Rectangle<float> labelBox (int i) const noexcept { return rowBox (i).withWidth (labelWidth()); }
        juce::Rectangle<float> valueBox (int i) const noexcept
        {
            const auto row = rowBox (i);
            return { row.getX() + labelWidth(), row.getY(), std::max (0.0f, innerWidth() - labelWidth()), row.getHeight() };
        }
        juce::Rectangle<float> hairline (int i) const noexcept
        {
            const auto row = rowBox (i);
            return { 22.0f, row.getBottom() - 1.0f, innerWidth(), 0.6f };
        }
    };

    explicit StatusView (StatusSource& source);

    // Rebuilds the rows; repaints only when one of them differs.
    void refresh();

    const std::vector<StatusRow>& rows() const noexcept { return shownRows; }
    // The value of the row with the label, or empty.
    juce::String valueOf (const juce::String& label) const;

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;

private:
    StatusSource& source;
    std::vector<StatusRow> shownRows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusView)
};
} // namespace lirra::ui
