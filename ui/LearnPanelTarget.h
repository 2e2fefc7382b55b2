#pragma once

#include "ui/SegmentPicker.h"
#include "ui/ViewComponent.h"

#include <functional>
#include <optional>

namespace lirra::ui
{
// The Learn panel's loudness target: a caption, the segments "Off", "-14", "-16",
// "-19", "-23" and a field for any other number (LUFS). Reports a choice; shows
// what its owner stores.
class LearnPanelTarget : public ViewComponent
{
public:
    static constexpr int width = 300, height = 46;
    static constexpr int captionHeight = 14, pickerTop = 20, pickerWidth = 236, fieldX = 244;
    static const char* const caption;

    LearnPanelTarget();

    // A target (LUFS) or none for off.
    std::function<void (std::optional<double>)> onChoose;

    // Shows a stored target: its segment, or the number in the field.
    void show (std::optional<double> target);

    SegmentPicker& picker() noexcept { return segments; }
    juce::TextEditor& field() noexcept { return number; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void segmentChosen (int index);
    void numberEntered();

    SegmentPicker segments { { "Off", "-14", "-16", "-19", "-23" } };
    juce::TextEditor number;
    std::optional<double> shown;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnPanelTarget)
};
} // namespace lirra::ui
