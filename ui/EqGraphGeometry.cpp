/*
 * Maps frequency and gain to pixels and back for the equaliser graph, and uses that mapping to
 * place the band handles, find the handle near a point and choose spots for the labels. The
 * constructor derives the plot size from the component's size and the methods only read it, so one
 * object stands for one size. hitTest measures to the positions handlePosition gives, so clicks
 * match the drawn handles as long as both are given the same settings.
 */
#include "ui/EqGraphGeometry.h"

#include "ui/BandParameters.h"

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
namespace
{
// The natural log of 20000 / 20, not a count of decades: dividing ln (hz / 20) by it gives 0 at 20
// Hz, 1/3 at 200 Hz and 1 at 20 kHz.
const double decades = std::log (1000.0); // 20 Hz .. 20 kHz
} // namespace

EqGraphGeometry::EqGraphGeometry (float width, float height) noexcept
{
    // Margins are 18 px left and right, 22 above and 24 below, so 400 x 246 gives a plot of 364 x
    // 200. Too small a component yields 0, never a negative size.
    plotWidth = std::max (0.0f, width - 36.0f);
    plotHeight = std::max (0.0f, std::max (0.0f, height - 44.0f) - 2.0f);
    halfHeight = plotHeight / 2.0f;
}

float EqGraphGeometry::xOfFrequency (double hz) const noexcept
{
    // The negated comparison also catches NaN. The result below is not clamped: with a 364 px
    // plot, 10 Hz lands near x = -18.5.
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return left;
    return left + plotWidth * static_cast<float> (std::log (hz / 20.0) / decades);
}

double EqGraphGeometry::frequencyAtX (float x) const noexcept
{
    // A plot without width would make the next step divide by zero.
    if (! (plotWidth > 0.0f) || ! std::isfinite (x))
        return 20.0;
    const double t = std::clamp (static_cast<double> ((x - left) / plotWidth), 0.0, 1.0);
    return 20.0 * std::pow (1000.0, t);
}

float EqGraphGeometry::yOfGain (double db) const noexcept
{
    // NaN is tested first because std::clamp does not turn it into a number. With a half height of
    // 100, +7.5 dB gives g = 0.5 and y = 22 + 100 - 50 = 72.
    const double g = std::isnan (db) ? 0.0 : std::clamp (db / gainSpanDb, -1.0, 1.0);
    return top + halfHeight - halfHeight * static_cast<float> (g);
}

double EqGraphGeometry::gainAtY (float y) const noexcept
{
    if (! (halfHeight > 0.0f) || ! std::isfinite (y))
        return 0.0;
    return std::clamp (static_cast<double> ((top + halfHeight - y) / halfHeight) * gainSpanDb,
                       -static_cast<double> (gainSpanDb), static_cast<double> (gainSpanDb));
}

juce::Point<float> EqGraphGeometry::handlePosition (int band, const EqSettings& s) const noexcept
{
    // The pass filters set only hz and so stay at 0 dB; a band outside 0..8 keeps both defaults.
    double hz = 1000.0, db = 0.0;
    switch (band)
    {
        case 0: hz = s.eqHpf; break;
        case 1: hz = s.eqLowFreq; db = s.eqLowGain; break;
        case 2: hz = s.b1Freq; db = s.b1Gain; break;
        case 3: hz = s.b2Freq; db = s.b2Gain; break;
        case 4: hz = s.b3Freq; db = s.b3Gain; break;
        case 5: hz = s.eqHighFreq; db = s.eqHighGain; break;
        case 6: hz = s.eqLpf; break;
        // The range is a depth, so it is negated: a range of 6 puts the handle at -6 dB.
        case 7: hz = s.d1Freq; db = -s.d1Range; break;
        case 8: hz = s.d2Freq; db = -s.d2Range; break;
        default: break;
    }
    // xOfFrequency can leave the plot, so x is held at its edges to keep the handle within reach.
    return { std::clamp (xOfFrequency (hz), left, right()), yOfGain (db) };
}

int EqGraphGeometry::hitTest (juce::Point<float> point, const EqSettings& settings) const noexcept
{
    int nearest = -1;
    // Starting from the radius makes one comparison do both jobs: a handle exactly 13 px away
    // already misses.
    float nearestDistance = hitRadius;
    for (int band = 0; band < numGraphBands; ++band)
    {
        const auto d = handlePosition (band, settings).getDistanceFrom (point);
        if (d < nearestDistance) // strictly nearer, so the lower index keeps a tie
        {
            nearest = band;
            nearestDistance = d;
        }
    }
    return nearest;
}
EqGraphGeometry::LabelAreas EqGraphGeometry::placeLabels (const std::array<juce::Point<float>, labelCount>& handles,
                                                          const std::array<float, labelCount>& widths,
                                                          const std::function<bool (juce::Rectangle<float>)>& crossesCurve) const
{
    LabelAreas placed {};
    const auto handleBox = [] (juce::Point<float> p)
    { return juce::Rectangle<float> (p.x - handleClearance, p.y - handleClearance, 2 * handleClearance, 2 * handleClearance); };

    for (int band = 0; band < labelCount; ++band)
    {
        const auto w = widths[static_cast<size_t> (band)];
        // The area stays empty, and the scoring below ignores this band's handle as well.
        if (! (w > 0.0f))
            continue;
        const auto p = handles[static_cast<size_t> (band)];
        const float h = labelHeight;
        // Offsets from the handle's centre to the label's top left corner, in order of preference.
        // Each keeps 2 px or more clear of the handle's own box: the first spans 22 to 10 px above
        // the centre, and the box reaches 8.
        const juce::Point<float> offsets[] = {
            { -w / 2, -22 }, { -w / 2, 10 }, { 6, -22 }, { -6 - w, -22 }, { 6, 10 }, { -6 - w, 10 },
            { -w / 2, -34 }, { -w / 2, 22 }, { 10, -h / 2 }, { -10 - w, -h / 2 },
        };
        juce::Rectangle<float> best;
        int bestScore = -1;
        for (const auto& offset : offsets)
        {
            const juce::Rectangle<float> r (p.x + offset.x, p.y + offset.y, w, h);
            // Lower is better. A place touching one handle and a curve scores 13, so it loses to
            // one touching only a curve (3) but beats a clear one outside the plot (100).
            int score = plot().contains (r) ? 0 : 100;
            for (int other = 0; other < labelCount; ++other)
            {
                if (widths[static_cast<size_t> (other)] > 0.0f && r.intersects (handleBox (handles[static_cast<size_t> (other)])))
                    score += 10;
                if (other < band && r.intersects (placed[static_cast<size_t> (other)]))
                    score += 10;
            }
            if (crossesCurve != nullptr && crossesCurve (r))
                score += 3;
            // Strictly lower, so the earlier offset keeps a tie.
            if (bestScore < 0 || score < bestScore)
            {
                best = r;
                bestScore = score;
            }
            if (score == 0)
                break;
        }
        placed[static_cast<size_t> (band)] = best;
    }
    return placed;
}
} // namespace lirra::ui
