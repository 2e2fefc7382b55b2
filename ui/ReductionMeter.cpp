/*
 * Turns a stream of gain-reduction values into a bar that jumps up at once and falls at a fixed
 * rate, with a peak marker that waits before it falls. setReduction moves both by one step per
 * call, so their speed depends on how often it is called. paint only reads that state and places
 * it through Geometry.
 */
#include "ui/ReductionMeter.h"

#include "ui/PlotScale.h"
#include "quillkit/Palette.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace palette = tvn::quill::palette;
using tvn::quill::withAlphaByte;

float ReductionMeter::Geometry::yOfReduction (float db) const noexcept
{
    return height * clampedFraction (db, 0.0f, fullScale);
}

ReductionMeter::ReductionMeter (float fullScaleDb)
    : scale (std::isfinite (fullScaleDb) && fullScaleDb > 0.0f ? fullScaleDb : 12.0f)
{
}

void ReductionMeter::setReduction (float db)
{
    const auto x = std::isfinite (db) ? std::max (db, 0.0f) : 0.0f;
    // With 6 dB shown and 0 arriving, the bar falls to 5.4; x is at least 0, so the fall stops
    // there.
    displayed = std::max (displayed - fallPerUpdateDb, x);
    // An equal value restarts the hold too, so a steady reduction keeps the marker up. After a new
    // peak the marker first drops on the 45th lower value in a row.
    if (x >= peak)
    {
        peak = x;
        hold = holdUpdates;
    }
    else if (--hold <= 0)
    {
        // Held at 0 so that the counter does not run on below zero during a long fall.
        hold = 0;
        peak = std::max (peak - peakFallPerUpdateDb, 0.0f);
    }
    requestRepaint();
}

void ReductionMeter::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = geo.width, h = geo.height;
    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setColour (withAlphaByte (juce::Colours::black, 89));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 2.0f);

    g.setGradientFill (juce::ColourGradient (palette::accentLight, 0.0f, 0.0f, palette::accentDeep, 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, geo.yOfReduction (displayed), 2.0f);

    g.setColour (withAlphaByte (palette::text, 204));
    // Half the line's 1.5 thickness is taken off, which centres the marker on its level.
    g.fillRect (juce::Rectangle<float> (0.0f, geo.yOfReduction (peak) - 0.75f, w, 1.5f));

    // A mark every 3 dB below full scale (at most 64, whatever the scale).
    g.setColour (palette::divider);
    int marks = 0;
    for (float t = 3.0f; t < scale && marks < 64; t += 3.0f, ++marks)
        g.fillRect (juce::Rectangle<float> (0.0f, geo.yOfReduction (t), w, 0.6f));
}
} // namespace lirra::ui
