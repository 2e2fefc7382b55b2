#pragma once

#include "ui/ActionButton.h"
#include "ui/RepaintPacer.h"
#include "ui/ViewComponent.h"
#include "quillkit/Backdrop.h"

#include <array>
#include <functional>

namespace lirra::ui
{
// The Output panel's loudness meter: momentary, short-term and integrated
// loudness, loudness range and the largest true peak as numbers, ten seconds of
// short-term history, and the true peak as a bar with a hold and a mark at the
// ceiling, lit when a peak went over it. A button starts the measurement again
// and another steps through the ceilings. Fed by the editor's timer.
class LoudnessView : public ViewComponent
{
public:
    struct Figures
    {
        float momentary = -HUGE_VALF, shortTerm = -HUGE_VALF, integrated = -HUGE_VALF;
        float range = 0.0f;
        float truePeakDb = -HUGE_VALF;       // largest since the reset
        float recentTruePeakDb = -HUGE_VALF; // since the last tick
    };

    static constexpr int historyLength = 300; // ten seconds at the timer's rate
    static constexpr float floorLufs = -48.0f, topLufs = 0.0f;
    static constexpr float barFloorDb = -30.0f, barTopDb = 3.0f;
    static constexpr int holdTicks = 60;      // two seconds

    LoudnessView();

    // The numbers, the history and the bar from one tick of figures; repaints only
    // what changed (and only while shown, through `shown`): a row whose text
    // changed, the bar, and the history at the moving layers' rate.
    void update (const Figures& figures, bool shown);

    // Clears the history and the hold; onReset asks the engine to start again.
    void reset();
    std::function<void()> onReset;

    float ceilingDb() const noexcept { return ceiling; }
    void setCeilingDb (float db);
    std::function<void (float)> onCeilingChanged;
    // The ceilings the ceiling button steps through.
    static constexpr std::array<float, 4> ceilings { -1.0f, -2.0f, -0.1f, -3.0f };

    float heldTruePeakDb() const noexcept { return hold; }
    bool isOverCeiling() const noexcept { return over; }
    const Figures& shownFigures() const noexcept { return figures; }
    // "-16.2", or "-INF" below the floor; one decimal.
    static juce::String figureText (float value);

    ActionButton& resetButton() noexcept { return resetControl; }
    ActionButton& ceilingButton() noexcept { return ceilingControl; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The frame, title, labels and grids, cached under the figures.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

private:
    juce::Rectangle<float> historyBox() const;
    juce::Rectangle<float> barBox() const;
    // The areas repainted for a row of figures, the history and the bar.
    juce::Rectangle<int> rowArea (int row) const;
    juce::Rectangle<int> historyArea() const;
    juce::Rectangle<int> barArea() const;
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;

    Figures figures;
    std::array<float, historyLength> history {};
    int written = 0;
    float hold = -HUGE_VALF;
    int holdAge = 0;
    float ceiling = -1.0f;
    bool over = false;
    float shownHold = -HUGE_VALF;  // the hold and the lit state at the last update shown
    bool shownOver = false;
    ActionButton resetControl { "Reset" }, ceilingControl { "Ceiling -1.0" };
    RepaintPacer pacer;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessView)
};
} // namespace lirra::ui
