/*
 * Draws how the de-esser cuts each frequency, once at its full range and once at the reduction
 * happening now. The settings come from the source, and a key made of them decides both when the
 * cached layer is redrawn and when the timer asks for a repaint. The live reduction stays outside
 * that key: setLiveReduction asks for its own repaint, and only the curve and title above the
 * cache are drawn again. Geometry maps frequency and gain to pixels for both layers.
 */
#include "ui/DeEssBandView.h"

#include "dsp/DeEsser.h"
#include "plugin/ParameterLayout.h"
#include "ui/ParameterReads.h"
#include "ui/PlotScale.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/GraphGlow.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;
using tvn::quill::withAlphaFactor;

float DeEssBandView::Geometry::plotWidth() const noexcept { return std::max (0.0f, width - 28.0f); }
float DeEssBandView::Geometry::plotHeight() const noexcept { return std::max (0.0f, height - 44.0f); }

float DeEssBandView::Geometry::xOfFrequency (float hz) const noexcept
{
    // Logarithmic, so equal ratios take equal widths: in a view 560 wide, 5 kHz lies at 14 + 532 *
    // 0.537, about x = 300. Nothing is clamped here, so a frequency below 1 kHz lands left of the
    // plot and callers must clip.
    return 14.0f + plotWidth() * std::log (hz / 1000.0f) / std::log (20.0f);
}

float DeEssBandView::Geometry::yOfGain (float db) const noexcept
{
    // The sign is turned because cuts are negative gains: in a view 128 high, -7 dB is half of 14
    // and gives 22 + 84 / 2 = 64. A boost stays on the 0 dB line.
    return 22.0f + plotHeight() * clampedFraction (-db, 0.0f, 14.0f);
}

float DeEssBandView::Geometry::xOfPoint (int i) const noexcept
{
    return 14.0f + static_cast<float> (i) * plotWidth() / static_cast<float> (curvePoints - 1);
}

float DeEssBandView::Geometry::frequencyOfPoint (int i) noexcept
{
    // Equal steps in i are equal ratios in frequency, which matches the even spacing of xOfPoint:
    // point 0 is 1 kHz and point 159 is 20 kHz. Change one of the two and the curves no longer fit
    // the grid.
    return 1000.0f * std::pow (20.0f, static_cast<float> (i) / static_cast<float> (curvePoints - 1));
}

juce::Rectangle<float> DeEssBandView::Geometry::targetRegion (int mode, float f0) const noexcept
{
    float low = f0, high = 20000.0f;
    if (mode != 0)
    {
        const auto q = mode == 2 ? 1.4f : 1.0f;
        // Half the bandwidth in octaves on either side: at Q 1 and 8 kHz the factor is 1.414,
        // giving about 5657 to 11314 Hz.
        const auto halfWidth = std::pow (2.0f, 0.5f / q);
        low = f0 / halfWidth;
        high = f0 * halfWidth;
    }
    // Both edges are clipped to the plot, since 16 kHz at Q 1 would reach 22.6 kHz. A band wholly
    // off the axis gets width 0 instead of a negative one.
    const auto left = std::max (xOfFrequency (low), 14.0f);
    const auto right = std::min (xOfFrequency (high), plotRight());
    return { left, 22.0f, std::max (0.0f, right - left), plotHeight() };
}

DeEssBandView::DeEssBandView (DeEsserSource& s) : source (s)
{
    startTimer (timerMs);
}

DeEssBandView::~DeEssBandView()
{
    // Stopped while the members that tick() uses still exist; the Timer base is destroyed only
    // after them.
    stopTimer();
}

void DeEssBandView::setLiveReduction (float db)
{
    live = std::isfinite (db) ? std::max (db, 0.0f) : 0.0f;
    requestRepaint();
}

void DeEssBandView::tick()
{
    // The key stays untouched while hidden, so a change made meanwhile is noticed by the first
    // tick after the view shows again.
    if (! isShownOnScreen())
        return;
    // The live curve repaints when it is handed a new reduction; a tick need only
    // catch settings moved from elsewhere (a knob, the host, the smart layer).
    const auto key = settingsKey (source.heardDeEsser(), sampleRate());
    if (key != repaintedKey)
    {
        repaintedKey = key;
        requestRepaint();
    }
}

juce::int64 DeEssBandView::settingsKey (const DeEsserSource::Heard& effective, double fs) const
{
    const auto& ds = effective.ds;
    // Whatever paintStill draws from must be listed here, or the cached layer would go stale. The
    // live reduction is left out on purpose: it would force the cache to be rebuilt with each new
    // value.
    return tvn::quill::Backdrop::keyOf ({ effective.dsOn ? 1.0 : 0.0, static_cast<double> (ds.dsMode), ds.dsFreq,
                                          ds.dsSens, ds.dsRange, ds.dsAttack, ds.dsRelease, ds.dsMix, fs });
}

double DeEssBandView::sampleRate() const noexcept
{
    const auto fs = source.engineSampleRate();
    // The response needs a real rate even before the engine is prepared, when the source reports
    // 0.
    return fs > 0.0 ? fs : 48000.0;
}

juce::String DeEssBandView::titleFor (const DeEsserSource::Heard& effective)
{
    const auto& modes = deEsserModeChoices();
    const auto mode = effective.ds.dsMode;
    // A mode outside the list gives an empty name instead of an index out of range.
    const auto modeName = mode >= 0 && mode < modes.size() ? modes[mode] : juce::String();
    return "Target region  " + text::frequency (effective.ds.dsFreq) + "  /  " + modeName
           + "  /  dashed = full range " + oneDecimalText (effective.ds.dsRange) + " dB";
}

void DeEssBandView::paintStill (juce::Graphics& g, const DeEsserSource::Heard& effective, double fs) const
{
    const auto geo = geometry();
    const auto& ds = effective.ds;
    const auto ph = geo.plotHeight();

    tvn::quill::drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    g.setColour (withAlphaFactor (palette::accent, effective.dsOn ? 0.1f : 0.04f));
    g.fillRect (geo.targetRegion (ds.dsMode, ds.dsFreq));

    const auto labelFont = tvn::quill::displayFont (9.0f, tvn::quill::plainStyle, 0.25f);
    const struct
    {
        float hz;
        const char* label;
    } grid[] = { { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" } };
    for (const auto& line : grid)
    {
        const auto x = geo.xOfFrequency (line.hz);
        g.setColour (withAlphaByte (palette::divider, 153));
        g.fillRect (juce::Rectangle<float> (x, 22.0f, 0.6f, ph));
        g.setColour (withAlphaFactor (palette::textDim, tvn::quill::legibleAlpha (0.5f)));
        tvn::quill::drawFittedLine (g, line.label, { x - 15.0f, ph + 25.0f, 30.0f, 11.0f }, labelFont,
                                    juce::Justification::centred);
    }

    juce::Path full;
    // Three values per point: the segment marker, x and y.
    full.preallocateSpace (3 * curvePoints);
    for (int i = 0; i < curvePoints; ++i)
    {
        // The same response function as in paintLive, fed with the range instead of the live
        // reduction, so the two curves coincide when the reduction reaches the range.
        const juce::Point<float> at (geo.xOfPoint (i), geo.yOfGain (static_cast<float> (
                                                           deEssResponse (ds.dsRange, Geometry::frequencyOfPoint (i), fs, ds))));
        if (i == 0)
            full.startNewSubPath (at);
        else
            full.lineTo (at);
    }

    juce::Path dashed;
    const float dashes[] = { 3.0f, 4.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, full, dashes, 2);
    g.setColour (withAlphaByte (palette::textDim, 153));
    g.fillPath (dashed);
}

void DeEssBandView::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.width <= 0.0f || geo.height <= 0.0f)
        return;

    // Settings and rate are read once per paint, so the key, the cached layer and the live curve
    // agree with each other.
    const auto effective = source.heardDeEsser();
    const auto fs = sampleRate();

    // Everything up to the full-range curve follows the settings alone.
    const auto settings = settingsKey (effective, fs);
    still.paint (
        g, [&] (juce::Graphics& under) { paintStill (under, effective, fs); },
        [&] (tvn::quill::Backdrop::Frame& frame) { paintLive (frame, effective, fs); }, settings);
}

void DeEssBandView::paintLive (tvn::quill::Backdrop::Frame& frame, const DeEsserSource::Heard& effective, double fs) const
{
    const auto geo = geometry();
    const auto& ds = effective.ds;

    juce::Path current;
    current.preallocateSpace (3 * curvePoints);
    for (int i = 0; i < curvePoints; ++i)
    {
        const juce::Point<float> at (geo.xOfPoint (i), geo.yOfGain (static_cast<float> (
                                                           deEssResponse (live, Geometry::frequencyOfPoint (i), fs, ds))));
        if (i == 0)
            current.startNewSubPath (at);
        else
            current.lineTo (at);
    }
    tvn::quill::strokeGlowGraph (frame, current, effective.dsOn ? palette::accent : palette::muted, 1.5f, 1.0f);

    tvn::quill::drawViewTitle (frame.graphics, titleFor (effective), { 14.0f, 5.0f, geo.plotWidth(), 13.0f },
                               juce::Justification::centredLeft, 0.7f);
}
} // namespace lirra::ui
