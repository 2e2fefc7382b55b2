#pragma once

#include "ui/History.h"
#include "ui/RepaintPacer.h"
#include "ui/ViewComponent.h"
#include "quillkit/Backdrop.h"

namespace lirra::ui
{
// A scrolling history of the input peak (line) and RMS (filled) levels. The
// editor's timer appends to the histories and repaints the scope.
class InputScope : public ViewComponent
{
public:
    static constexpr int historyLength = 200;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float plotWidth() const noexcept;
        float plotHeight() const noexcept;
        float bottom() const noexcept { return plotHeight() + 24.0f; }
        // 0 dBFS at y = 24, -60 (or less, or NaN) at the bottom.
        float yOfLevel (float db) const noexcept;
        // Entry i of the history, oldest first.
        float xOfEntry (int i) const noexcept;
    };

    InputScope();

    History& peakHistory() noexcept { return peaks; }
    History& rmsHistory() noexcept { return rmsLevels; }
    const History& peakHistory() const noexcept { return peaks; }
    const History& rmsHistory() const noexcept { return rmsLevels; }

    // After an append, while showing: asks for a repaint at the moving layers' rate.
    void refresh()
    {
        if (pacer.moved())
            requestRepaint();
    }

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;

    // The frame, title, grid and labels, cached under the live levels.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

private:
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;

    History peaks { historyLength, -60.0f };
    History rmsLevels { historyLength, -60.0f };
    RepaintPacer pacer;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputScope)
};
} // namespace lirra::ui
