#pragma once

#include "dsp/ParameterSnapshot.h"
#include "ui/DeEsserSource.h"
#include "ui/ViewComponent.h"
#include "quillkit/Backdrop.h"

namespace lirra::ui
{
// The de-esser's target region on a 1 kHz to 20 kHz axis, with its response at
// full range (dashed) and at the live reduction. Reads the settings as heard
// and the engine's sample rate from its source on every paint; its own 33 ms timer
// repaints it while showing, so parameter changes appear without the editor.
class DeEssBandView : public ViewComponent, private juce::Timer
{
public:
    static constexpr int timerMs = 33;
    static constexpr int curvePoints = 160;

    struct Geometry
    {
        float width = 0.0f, height = 0.0f;

        float plotWidth() const noexcept;
        float plotHeight() const noexcept;
        float plotRight() const noexcept { return 14.0f + plotWidth(); }
        // 1 kHz at x = 14, 20 kHz at the right end of the plot.
        float xOfFrequency (float hz) const noexcept;
        // 0 dB at y = 22, a cut of 14 dB or more at the bottom.
        float yOfGain (float db) const noexcept;
        float xOfPoint (int i) const noexcept;
        static float frequencyOfPoint (int i) noexcept;
        // The shaded band of a mode at f0: f0 up to 20 kHz for "Soft", otherwise
        // the band filter's width around f0 (one octave at Q 1, 0.71 at Q 1.4).
        juce::Rectangle<float> targetRegion (int mode, float f0) const noexcept;
    };

    explicit DeEssBandView (DeEsserSource& source);
    ~DeEssBandView() override;

    // The current de-ess reduction as the reduction meter displays it; repaints.
    // Non-finite or negative values count as 0.
    void setLiveReduction (float db);
    float liveReduction() const noexcept { return live; }

    // The timer's step: while the view is showing, repaints it when the settings
    // it is drawn from changed since its last repaint.
    void tick();
    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

    // The title for a settings record.
    static juce::String titleFor (const DeEsserSource::Heard& heard);
    static juce::String titleFor (const ParameterSnapshot& effective) { return titleFor (DeEsserSource::Heard { effective.ds, effective.dsOn }); }
    double sampleRate() const noexcept;

    Geometry geometry() const noexcept { return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) }; }

    void paint (juce::Graphics& g) override;

    // The frame, target region, grid, labels and full-range curve, cached for the
    // settings under the live curve.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

protected:
    // Whether the view can be seen on screen; tests without a display override it.
    virtual bool isShownOnScreen() const { return isShowing(); }

private:
    void timerCallback() override { tick(); }
    void paintStill (juce::Graphics& g, const DeEsserSource::Heard& effective, double fs) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame, const DeEsserSource::Heard& effective, double fs) const;

    DeEsserSource& source;
    // A key of the settings and rate the view is drawn from.
    juce::int64 settingsKey (const DeEsserSource::Heard& effective, double fs) const;

    float live = 0.0f;
    juce::int64 repaintedKey = 0;  // the settings at the last repaint
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeEssBandView)
};
} // namespace lirra::ui
