#pragma once

#include "dsp/ParameterSnapshot.h"
#include "ui/CompCurveGeometry.h"
#include "ui/CompressorSource.h"
#include "quillkit/Backdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lirra::ui
{
// The compressor's static input/output curve at the settings as heard, the
// manual curve dashed under it when the smart layer moves threshold or ratio, the
// threshold marker and a dot at the live detector level. The editor's timer sets
// the level and asks for repaints.
class CompCurve : public juce::Component
{
public:
    explicit CompCurve (CompressorSource& source);

    // Detector level in dB; anything not a number counts as silence.
    void setLiveInputLevel (float db) noexcept;
    float liveInputLevel() const noexcept { return liveLevel; }

    // After a new level, while showing: repaints the whole curve when what it is
    // drawn from changed, and while only the live dot moves, only the places the
    // dot left and reached.
    void refresh();

    // Output level (dB) of the static curve for an input level, the compressor's own.
    static float outputLevel (float inputDb, const CompressorSettings& settings) noexcept;

    CompCurveGeometry geometry() const noexcept;
    juce::String titleText() const;

    void paint (juce::Graphics& g) override;

    // The frame, grid, axis labels and unity line, cached under the curves.
    const tvn::quill::Backdrop& backdrop() const noexcept { return still; }

private:
    // What a repaint shows: the settings the curves and texts are drawn from, and
    // the pixels the dot covers (empty when none is drawn).
    struct Shown
    {
        float threshold = 0.0f, ratio = 0.0f, knee = 0.0f, manualThreshold = 0.0f, manualRatio = 0.0f;
        bool on = false;
        juce::Rectangle<int> dot;
        bool sameCurves (const Shown& other) const noexcept
        {
            return threshold == other.threshold && ratio == other.ratio && knee == other.knee
                   && manualThreshold == other.manualThreshold && manualRatio == other.manualRatio && on == other.on;
        }
    };

    Shown shownNow() const;
    static juce::String titleFor (const CompressorSettings& settings);
    void paintStill (juce::Graphics& g) const;
    void paintLive (tvn::quill::Backdrop::Frame& frame) const;

    CompressorSource& source;
    float liveLevel = -120.0f;
    Shown shown;
    bool shownOnce = false;
    tvn::quill::Backdrop still { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompCurve)
};
} // namespace lirra::ui
