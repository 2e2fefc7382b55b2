#pragma once

#include "ui/History.h"
#include "ui/RepaintPacer.h"
#include "ui/ViewComponent.h"
#include "quillkit/Backdrop.h"

namespace lirra::ui
{
// A scrolling history of the de-esser's detector: the sibilance band against
// the voice body (line), the adaptive threshold (dashed) and the reduction (bars
// from the top). The editor's timer appends to the histories.
class DeEssScope : public ViewComponent
{
public:
    static constexpr int historyLength = 150;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float plotWidth() const noexcept;
        float plotHeight() const noexcept;
        float bottom() const noexcept { return plotHeight() + 24.0f; }
        // -50 dB (or less, or NaN) at the bottom, +20 dB at y = 24.
        float yOfLevel (float db) const noexcept;
        float entrySpacing() const noexcept { return plotWidth() / static_cast<float> (historyLength - 1); }
        float xOfEntry (int j) const noexcept { return 16.0f + static_cast<float> (j) * entrySpacing(); }
        // The bar of a reduction entry: empty at 0.05 dB or less, 45 % of the plot from 12 dB.
        juce::Rectangle<float> reductionBar (int j, float db) const noexcept;
    };

    DeEssScope();

    History& levelHistory() noexcept { return levels; }
    History& thresholdHistory() noexcept { return thresholds; }
    History& reductionHistory() noexcept { return reductions; }
    const History& levelHistory() const noexcept { return levels; }
    const History& thresholdHistory() const noexcept { return thresholds; }
    const History& reductionHistory() const noexcept { return reductions; }

    // The readout under the plot, from the newest reduction entry.
    juce::String readoutText() const;

    // After an append, while showing: asks for a repaint at the moving layers' rate.
    void refresh()
    {
        if (pacer.moved())
            requestRepaint();
    }

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;

    // The frame, title, grid and labels, cached under the live histories.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

private:
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;

    History levels { historyLength, -60.0f };
    History thresholds { historyLength, 0.0f };
    History reductions { historyLength, 0.0f };
    RepaintPacer pacer;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeEssScope)
};
} // namespace lirra::ui
