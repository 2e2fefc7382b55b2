#include "ui/DeEssBandView.h"

#include "dsp/DeEsser.h"
#include "plugin/LirraProcessor.h"
#include "ui/PlotScale.h"
#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/Palette.h"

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
    return 14.0f + plotWidth() * std::log (hz / 1000.0f) / std::log (20.0f);
}

float DeEssBandView::Geometry::yOfGain (float db) const noexcept
{
    return 22.0f + plotHeight() * clampedFraction (-db, 0.0f, 14.0f);
}

float DeEssBandView::Geometry::xOfPoint (int i) const noexcept
{
    return 14.0f + static_cast<float> (i) * plotWidth() / static_cast<float> (curvePoints - 1);
}

float DeEssBandView::Geometry::frequencyOfPoint (int i) noexcept
{
    return 1000.0f * std::pow (20.0f, static_cast<float> (i) / static_cast<float> (curvePoints - 1));
}

juce::Rectangle<float> DeEssBandView::Geometry::targetRegion (int mode, float f0) const noexcept
{
    float low = f0, high = 20000.0f;
    if (mode != 0)
    {
        const auto q = mode == 2 ? 1.4f : 1.0f;
        const auto halfWidth = std::pow (2.0f, 0.5f / q);
        low = f0 / halfWidth;
        high = f0 * halfWidth;
    }
    const auto left = std::max (xOfFrequency (low), 14.0f);
    const auto right = std::min (xOfFrequency (high), plotRight());
    return { left, 22.0f, std::max (0.0f, right - left), plotHeight() };
}

DeEssBandView::DeEssBandView (LirraProcessor& p) : processor (p)
{
    startTimer (timerMs);
}

DeEssBandView::~DeEssBandView()
{
    stopTimer();
}

void DeEssBandView::setLiveReduction (float db)
{
    live = std::isfinite (db) ? std::max (db, 0.0f) : 0.0f;
    requestRepaint();
}

void DeEssBandView::tick()
{
    if (isShowing())
        requestRepaint();
}

double DeEssBandView::sampleRate() const noexcept
{
    const auto fs = processor.engine().getSampleRate();
    return fs > 0.0 ? fs : 48000.0;
}

juce::String DeEssBandView::titleFor (const ParameterSnapshot& effective)
{
    const auto& modes = deEsserModeChoices();
    const auto mode = effective.ds.dsMode;
    const auto modeName = mode >= 0 && mode < modes.size() ? modes[mode] : juce::String();
    return "Target region  " + text::frequency (effective.ds.dsFreq) + "  /  " + modeName
           + "  /  dashed = full range " + juce::String (displayableOneDecimal (effective.ds.dsRange), 1) + " dB";
}

void DeEssBandView::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    if (geo.width <= 0.0f || geo.height <= 0.0f)
        return;

    const auto effective = processor.effectiveParamsForDisplay();
    const auto& ds = effective.ds;
    const auto fs = sampleRate();
    const auto pw = geo.plotWidth();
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
        g.setColour (withAlphaByte (palette::textDim, 128));
        tvn::quill::drawFittedLine (g, line.label, { x - 15.0f, ph + 25.0f, 30.0f, 11.0f }, labelFont,
                                    juce::Justification::centred);
    }

    juce::Path full, current;
    full.preallocateSpace (3 * curvePoints);
    current.preallocateSpace (3 * curvePoints);
    for (int i = 0; i < curvePoints; ++i)
    {
        const auto x = geo.xOfPoint (i);
        const double hz = Geometry::frequencyOfPoint (i);
        const juce::Point<float> atFull (x, geo.yOfGain (static_cast<float> (deEssResponse (ds.dsRange, hz, fs, ds))));
        const juce::Point<float> atLive (x, geo.yOfGain (static_cast<float> (deEssResponse (live, hz, fs, ds))));
        if (i == 0)
        {
            full.startNewSubPath (atFull);
            current.startNewSubPath (atLive);
        }
        else
        {
            full.lineTo (atFull);
            current.lineTo (atLive);
        }
    }

    juce::Path dashed;
    const float dashes[] = { 3.0f, 4.0f };
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, full, dashes, 2);
    g.setColour (withAlphaByte (palette::textDim, 153));
    g.fillPath (dashed);

    tvn::quill::strokeGlowPath (g, current, effective.dsOn ? palette::accent : palette::muted, 1.5f, 1.0f);

    tvn::quill::drawViewTitle (g, titleFor (effective), { 14.0f, 5.0f, pw, 13.0f }, juce::Justification::centredLeft,
                               0.7f);
}
} // namespace lirra::ui
