/*
 * Plots the compressor's output level against its input level, with a dot riding on the curve at
 * the live level. The settings are fetched from the source whenever they are needed; the component
 * itself keeps the live level and a record of what the last refresh found. The owner calls
 * setLiveInputLevel and then refresh, which compares the new state with that record and picks the
 * area to repaint. Painting is split in two: paintStill draws what depends on the size alone,
 * paintLive the curves, marker, dot and title.
 */
#include "ui/CompCurve.h"

#include "dsp/Compressor.h"
#include "quillkit/Widgets.h"

#include <cmath>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;

constexpr int curvePoints = 121; // every 0.5 dB from -60 to 0

juce::Path curvePath (const CompCurveGeometry& geo, const CompressorSettings& settings)
{
    juce::Path path;
    for (int i = 0; i < curvePoints; ++i)
    {
        // Computed from the index instead of by adding steps; index 120 gives exactly 0, so both
        // ends of the range are on the curve.
        const float v = -60.0f + 0.5f * static_cast<float> (i);
        const juce::Point<float> p (geo.xOfInput (v), geo.yOfOutput (CompCurve::outputLevel (v, settings)));
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

juce::String fixed1 (float value)
{
    return juce::String (value, 1);
}
} // namespace

CompCurve::CompCurve (CompressorSource& s) : source (s)
{
}

void CompCurve::setLiveInputLevel (float db) noexcept
{
    // Infinities are replaced as well as NaN. The substitute of -120 lies below the -60 limit for
    // drawing the dot, so such a reading hides it.
    liveLevel = std::isfinite (db) ? db : -120.0f;
}

CompCurve::Shown CompCurve::shownNow() const
{
    const auto effective = source.heardCompressor();
    const auto manual = source.manualCompressor();
    const auto& cp = effective.cp;
    Shown now { cp.cpThresh, cp.cpRatio, cp.cpKnee, manual.cpThresh, manual.cpRatio, effective.cpOn, {} };
    // This condition and the dot's position must match those in paintLive; otherwise the dot would
    // be drawn outside the area that refresh repaints.
    if (effective.cpOn && liveLevel > -60.0f)
    {
        const auto geo = geometry();
        const juce::Point<float> centre (geo.xOfInput (liveLevel), geo.yOfOutput (outputLevel (liveLevel, cp)));
        // A pixel to spare around the anti-aliased edge.
        now.dot = juce::Rectangle<float> (centre.x - 5.0f, centre.y - 5.0f, 10.0f, 10.0f).getSmallestIntegerContainer();
    }
    return now;
}

void CompCurve::refresh()
{
    const auto now = shownNow();
    // The first call and any change of settings repaint everything, which includes the dot, so the
    // dot's own areas matter only in the other branch.
    if (! shownOnce || ! now.sameCurves (shown))
    {
        repaint();
    }
    else if (now.dot != shown.dot)
    {
        // The old place has to be repainted to erase the dot and the new one to draw it. Either
        // rectangle is empty when the dot has just appeared or vanished.
        repaint (shown.dot);
        repaint (now.dot);
    }
    shown = now;
    shownOnce = true;
}

float CompCurve::outputLevel (float inputDb, const CompressorSettings& s) noexcept
{
    // The compressor's gain change is added in dB: an input of -10 with a change of -6 comes out
    // at -16.
    return inputDb + Compressor::gainChange (inputDb, s.cpThresh, s.cpRatio, s.cpKnee);
}

CompCurveGeometry CompCurve::geometry() const noexcept
{
    return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) };
}

juce::String CompCurve::titleText() const
{
    return titleFor (source.heardCompressor().cp);
}

juce::String CompCurve::titleFor (const CompressorSettings& cp)
{
    return "Curve  " + fixed1 (cp.cpRatio) + ":1 at " + fixed1 (cp.cpThresh) + " dBFS, knee " + fixed1 (cp.cpKnee)
           + " dB";
}

void CompCurve::paintStill (juce::Graphics& g) const
{
    drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    const auto geo = geometry();
    const float pw = geo.plotWidth, ph = geo.plotHeight;
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    g.setColour (withAlphaByte (palette::divider, 153));
    // The lines run from -50 to -10, leaving out the plot's own edges at -60 and 0.
    for (float v = -50.0f; v <= -10.0f; v += 10.0f)
    {
        g.fillRect (juce::Rectangle<float> (geo.xOfInput (v), geo.top, 0.6f, ph));
        g.fillRect (juce::Rectangle<float> (geo.left, geo.yOfOutput (v), pw, 0.6f));
    }

    drawViewTitle (g, "-60", { 22.0f, geo.bottom() + 3.0f, 30.0f, 11.0f }, juce::Justification::left, 0.5f);
    drawViewTitle (g, "0 dBFS", { geo.right() - 50.0f, geo.bottom() + 3.0f, 50.0f, 11.0f },
                   juce::Justification::right, 0.5f);

    g.setColour (withAlphaByte (palette::outline, 128));
    // Output equal to input; the gap between this diagonal and the curve is the gain change.
    g.drawLine ({ geo.left, geo.bottom(), geo.right(), geo.top }, 0.8f);
}

void CompCurve::paint (juce::Graphics& g)
{
    // paintStill reads neither settings nor level, which is what allows its picture to be reused
    // while the curves and the dot change. Anything that varies with them belongs in paintLive.
    still.paint (g, *this, &CompCurve::paintStill, &CompCurve::paintLive);
}

void CompCurve::paintLive (Backdrop::Frame& frame) const
{
    auto& g = frame.graphics;
    const auto geo = geometry();
    const float pw = geo.plotWidth, ph = geo.plotHeight;
    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto effective = source.heardCompressor();
    const auto manual = source.manualCompressor();
    const auto& cp = effective.cp;

    // Small differences draw no second curve: thresholds of -20 and -20.03 count as equal, while
    // ratios of 2 and 2.02 do not. The knee is not compared.
    if (std::abs (manual.cpThresh - cp.cpThresh) > 0.05f || std::abs (manual.cpRatio - cp.cpRatio) > 0.01f)
    {
        const float dashes[] = { 2.0f, 4.0f };
        juce::Path dashed;
        // The dashes come back as an outline, so the path is filled rather than stroked. It is
        // painted first, so the heard curve lies on top.
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, curvePath (geo, manual), dashes, 2);
        g.setColour (withAlphaByte (palette::textDim, 153));
        g.fillPath (dashed);
    }
    // With the compressor off the curve is still drawn, in the muted colour and without a dot.
    strokeGlowGraph (frame, curvePath (geo, cp), effective.cpOn ? palette::accent : palette::muted, 1.7f, 1.0f);

    g.setColour (withAlphaByte (palette::accentLight, 128));
    g.fillRect (juce::Rectangle<float> (geo.xOfInput (cp.cpThresh), geo.top, 1.0f, ph));

    if (effective.cpOn && liveLevel > -60.0f)
    {
        // Inside the area refresh repaints for it.
        const juce::Point<float> dot (geo.xOfInput (liveLevel), geo.yOfOutput (outputLevel (liveLevel, cp)));
        g.setColour (palette::text);
        g.fillEllipse (dot.x - 4.0f, dot.y - 4.0f, 8.0f, 8.0f);
    }

    drawViewTitle (g, titleFor (cp), { geo.left, 6.0f, pw, 13.0f }, juce::Justification::left, 0.7f);
}
} // namespace lirra::ui
