#pragma once

#include "learn/LearnStatus.h"
#include "ui/ActionButton.h"
#include "ui/LearnSource.h"
#include "ui/PercentBar.h"
#include "ui/ViewComponent.h"

#include <algorithm>
#include <functional>

namespace lirra::ui
{
// The always visible Learn strip: the Learn/Stop button, the status word with a
// line of progress or outcome under it, and the Intensity control. Polls the
// Learn status from its source on its own timer and repaints only on a change.
class LearnBar : public ViewComponent, private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 66;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float textX() const noexcept { return 106.0f; }
        float textWidth() const noexcept { return std::max (width - 242.0f, 0.0f); }
        juce::Rectangle<int> button() const noexcept { return { 10, juce::roundToInt ((height - 34.0f) / 2.0f), 84, 34 }; }
        juce::Rectangle<int> intensity() const noexcept
        {
            return { juce::roundToInt (width) - 122, juce::roundToInt ((height - 30.0f) / 2.0f), 112, 30 };
        }
        juce::Rectangle<float> statusArea() const noexcept { return { textX(), 9.0f, textWidth(), 16.0f }; }
        juce::Rectangle<float> lineArea() const noexcept { return { textX(), 27.0f, textWidth(), 14.0f }; }
        // A press here opens the Learn panel.
        juce::Rectangle<float> openArea() const noexcept { return { textX(), 9.0f, textWidth(), std::max (height - 18.0f, 0.0f) }; }
        juce::Rectangle<float> track() const noexcept { return { textX(), std::max (height - 18.0f, 0.0f) + 6.0f, textWidth(), 2.0f }; }
        juce::Rectangle<float> progressBar (float progress) const noexcept
        {
            return track().withWidth (textWidth() * std::clamp (progress, 0.0f, 1.0f));
        }
    };

    explicit LearnBar (LearnSource& source);
    ~LearnBar() override;

    // Given by the editor: shows its Learn page.
    std::function<void()> onOpen;

    // Reads the Learn status and figures; repaints when what is shown changed.
    void refresh();
    // What the timer runs.
    void tick() { refresh(); }

    learn::LearnStatus status() const noexcept { return shownStatus; }
    // The status word; a failed analysis has its own, not the word of a result.
    static constexpr const char* failedWord = "Analysis failed";
    juce::String statusWord() const { return shownFailed ? juce::String (failedWord) : learn::learnStatusText (shownStatus); }
    bool showsFailure() const noexcept { return shownFailed; }
    // The line's counts, singular for one: "1 proposal to review", "2 corrections x intensity".
    static juce::String proposalsLine (int count);
    static juce::String correctionsLine (int count);
    const juce::String& line() const noexcept { return shownLine; }
    // The capture's progress 0..1, or -1 when no bar is shown.
    float progress() const noexcept { return shownProgress; }

    ActionButton& learnButton() noexcept { return button; }
    PercentBar& intensityBar() noexcept { return intensity; }
    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void timerCallback() override { tick(); }
    void buttonClicked();

    LearnSource& source;
    ActionButton button { "Learn" };
    PercentBar intensity;

    learn::LearnStatus shownStatus = learn::LearnStatus::Ready;
    juce::String shownLine;
    float shownProgress = -1.0f;
    bool shownOnce = false;
    bool shownFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LearnBar)
};
} // namespace lirra::ui
