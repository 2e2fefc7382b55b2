/*
 * Draws the EQ's response curves and the spectra before and after it over a frequency grid, and
 * lets the mouse change bands by dragging, wheeling and double-clicking their handles. tick()
 * feeds the analysers and compares two snapshots, Surround for what can reach outside the plot and
 * PlotInputs for the plot itself, to choose between repainting everything, the plot or nothing.
 * paint() splits into a still part that depends on the size alone and a live part that reads the
 * source afresh. Mouse edits go straight to the parameters, and a drag keeps its gestures open
 * from mouseDown() until endDrag().
 */
#include "ui/EqGraph.h"

#include "dsp/EqResponse.h"
#include "learn/Recommendation.h"
#include "smart/SmartCorrection.h"
#include "ui/BandParameters.h"
#include "ui/ParameterReads.h"
#include "quillkit/DragReadout.h"
#include "quillkit/FineSlider.h"
#include "quillkit/Widgets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;
using G = EqGraphGeometry;

constexpr int curvePoints = 320;
constexpr float wheelFactor = 1.12f;

struct GridLabel
{
    double hz;
    const char* text;
};

constexpr GridLabel frequencyGrid[] = { { 50.0, "50" },    { 100.0, "100" }, { 200.0, "200" }, { 500.0, "500" },
                                        { 1000.0, "1k" },  { 2000.0, "2k" }, { 5000.0, "5k" }, { 10000.0, "10k" } };

struct GainLabel
{
    float db;
    const char* text;
};

constexpr GainLabel gainGrid[] = { { 12.0f, "+12" }, { 6.0f, "+6" }, { -6.0f, "-6" }, { -12.0f, "-12" } };

// The recommendation's high-pass and bands as the smart layer would lay them at
// full intensity, so the dotted curve is exactly what Apply would make heard.
EqSettings recommendationSettings (const learn::Recommendation& recommendation)
{
    smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = recommendation.hpfHz;
    correction.bandCount = std::min (static_cast<int> (recommendation.eqBands.size()), maxSmartBands);
    for (int i = 0; i < correction.bandCount; ++i)
        correction.bands[static_cast<size_t> (i)] = recommendation.eqBands[static_cast<size_t> (i)];
    // The base is a default snapshot, not the user's settings, so only the smart part of the
    // result is meant for use; paintLive() hands it to smartEqSections() alone.
    return smart::applySmartCorrection (ParameterSnapshot {}, correction, 1.0f).eq;
}

bool hasSmartLayer (const EqSettings& eq)
{
    return eq.smartBandCount > 0 || eq.smartHpfHz > 0.0f;
}

// A polyline that leaves out every point lying within a twentieth of a pixel of
// the straight line through its kept neighbours. Flat stretches of a curve then
// cost nothing to stroke, fill or dash, and what is drawn does not change.
class Polyline
{
public:
    // The first point starts the path and becomes the anchor. Later points wait in pending until
    // one arrives whose line from the anchor misses a waiting point; then the last waiting point
    // is drawn and becomes the new anchor. For (0,0), (1,0), (2,0), (3,5), the point (1,0) is
    // dropped and (2,0) is kept.
    void add (float x, float y)
    {
        const juce::Point<float> p (x, y);
        if (empty)
        {
            path.startNewSubPath (p);
            anchor = p;
            empty = false;
            return;
        }
        // A full buffer also forces a point out, which bounds both the array index and the work
        // per added point.
        if (pendingCount > 0 && (pendingCount == maxPending || ! skips (p)))
        {
            anchor = pending[static_cast<size_t> (pendingCount - 1)];
            path.lineTo (anchor);
            pendingCount = 0;
        }
        pending[static_cast<size_t> (pendingCount++)] = p;
    }

    // The path, closed back to its first point when asked.
    juce::Path& finish (bool close = false)
    {
        // The last waiting point has to be written out here, or the curve would stop short of its
        // end.
        if (pendingCount > 0)
            path.lineTo (pending[static_cast<size_t> (pendingCount - 1)]);
        pendingCount = 0;
        if (close)
            path.closeSubPath();
        return path;
    }

private:
    static constexpr int maxPending = 32;
    static constexpr float tolerance = 0.05f;

    // Whether a line from the anchor to p passes every point since the anchor.
    bool skips (juce::Point<float> p) const
    {
        // The cross product divided by the line's length is a point's distance from the line, so
        // comparing it with tolerance * length needs no division. Both tests are negated so that
        // NaN coordinates count as a miss and the waiting point is kept.
        const auto d = p - anchor;
        const float length = std::hypot (d.x, d.y);
        if (! (length > 0.0f))
            return false;
        for (int i = 0; i < pendingCount; ++i)
        {
            const auto q = pending[static_cast<size_t> (i)] - anchor;
            if (! (std::abs (d.x * q.y - d.y * q.x) < tolerance * length))
                return false;
        }
        return true;
    }

    juce::Path path;
    juce::Point<float> anchor;
    std::array<juce::Point<float>, maxPending> pending;
    int pendingCount = 0;
    bool empty = true;
};

void strokeDashed (juce::Graphics& g, const juce::Path& path, float dash, float gap, float width,
                   juce::PathStrokeType::JointStyle joint = juce::PathStrokeType::mitered,
                   juce::PathStrokeType::EndCapStyle cap = juce::PathStrokeType::butt)
{
    const float pattern[] = { dash, gap };
    juce::Path dashed;
    juce::PathStrokeType (width, joint, cap).createDashedStroke (dashed, path, pattern, 2);
    g.fillPath (dashed);
}

// Sets a parameter inside a gesture that is already open; only a real move is sent.
void setInsideGesture (juce::RangedAudioParameter& parameter, float plain)
{
    // Non-finite values stop here, before they reach the range conversion. The others are snapped
    // to a legal value first, so a pointer movement smaller than the parameter's step sends
    // nothing to the host.
    if (! std::isfinite (plain))
        return;
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = range.convertTo0to1 (range.snapToLegalValue (plain));
    if (std::abs (normalised - parameter.getValue()) >= 0.000001f)
        parameter.setValueNotifyingHost (normalised);
}

// getDefaultValue() is normalised to 0..1, while setParameterValue() is given plain units such as
// dB.
float defaultPlain (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

EqGraph::EqGraph (EqSource& s)
    : source (s),
      parameters (s.parameters()),
      analyserA (s.spectrumBefore()),
      analyserB (s.spectrumAfter()),
      labelFont (displayFont (9.0f, plainStyle, 0.25f))
{
    // The label texts do not change, so they are measured once here, with 4 pixels to spare,
    // rather than on every paint.
    for (int band = 0; band < numGraphBands; ++band)
        handleLabelWidths[static_cast<size_t> (band)] = measureLine (bandParameters[static_cast<size_t> (band)].label, labelFont) + 4.0f;
    startTimer (timerMs);
}

EqGraph::~EqGraph()
{
    // The timer stops first so that no tick can follow. endDrag() then closes a gesture the mouse
    // may still hold open, and the source is told that no spectrum is wanted.
    stopTimer();
    endDrag();
    source.setSpectrumWanted (false);
}

void EqGraph::setHighlightedBand (int band)
{
    // An out-of-range band is clamped rather than refused, which keeps readoutText() from indexing
    // bandParameters with it.
    band = std::clamp (band, 0, numGraphBands - 1);
    if (band == highlighted)
        return;
    highlighted = band;
    requestRepaint();
}

void EqGraph::holdDynamicActivity (float taken1, float taken2) noexcept
{
    // A cut rises at once and falls by at most 0.5 dB a call: after a reading of 3.0, zero
    // readings give 2.5, then 2.0, down to 0. Non-finite readings count as 0.
    const float taken[] = { taken1, taken2 };
    for (size_t i = 0; i < 2; ++i)
    {
        const float t = std::isfinite (taken[i]) ? taken[i] : 0.0f;
        activity[i] = std::max ({ activity[i] - 0.5f, t, 0.0f });
    }
}

void EqGraph::tick()
{
    const bool showing = isShownOnScreen();
    // Repeated on every tick, because this is how the source learns that the graph was hidden or
    // shown again.
    source.setSpectrumWanted (showing);
    if (! showing)
        return; // a hidden graph is repainted whole when it shows again

    // The analysers make a frame only on the ticks that may draw the spectra; on
    // the others they only take in the samples, which the next frame's window holds.
    const bool surroundMoved = ! (surround() == lastSurround);
    auto inputs = plotInputs();
    // Frames are also made on every tick while the spectra are below the floor, since only a new
    // frame can show that they have risen above it.
    if (surroundMoved || ! inputs.sameSettings (lastPlotInputs) || ! lastPlotInputs.spectraVisible || pacer.dueNext())
    {
        const bool newA = analyserA.pull();
        const bool newB = analyserB.pull();
        if (newA || newB)
            spectrumAvailable = true;
    }
    else
    {
        analyserA.drain();
        analyserB.drain();
    }

    // Most ticks move only the spectra and the dynamic cuts, which stay in the plot;
    // with the spectra below the plot's floor and nothing moved, none change at all.
    if (surroundMoved)
    {
        requestRepaint();
        return;
    }
    // The spectra and the dynamic cuts are moving layers, repainted at their paced
    // rate, except on the tick the spectra come up; a change of anything else the
    // plot is drawn from repaints it at once.
    inputs = plotInputs();
    bool due = false;
    if (! inputs.sameSettings (lastPlotInputs) || (inputs.spectraVisible && ! lastPlotInputs.spectraVisible))
    {
        pacer.repainted();
        due = true;
    }
    else if (inputs.spectraVisible || lastPlotInputs.spectraVisible || inputs.activity != lastPlotInputs.activity)
    {
        // The previous snapshot counts in the test above, so spectra that have just sunk below the
        // floor still get a last repaint that wipes them. That snapshot is replaced only when a
        // repaint is due, so a change the pacer puts off is seen again on the next tick.
        due = pacer.moved();
    }
    else
    {
        pacer.rested();
    }

    if (due)
    {
        ++repaints;
        lastPlotInputs = std::move (inputs);
        // Rounded outwards to whole pixels; paintLive() clips its curves to the same rectangle.
        repaintArea = geometry().plot().getSmallestIntegerContainer();
        repaint (repaintArea);
    }
}

EqGraph::PlotInputs EqGraph::plotInputs() const
{
    PlotInputs in;
    // The processor's whole parameter list is recorded, not just the bands' part, so a change made
    // by the host shows up as a difference just as one made by the mouse does.
    for (auto* p : parameters.processor.getParameters())
        in.parameterValues.push_back (p->getValue());

    const auto correction = source.appliedCorrection();
    // Slot 0 holds the high-pass, with -1 for an inactive correction to tell it from an active one
    // whose high-pass is 0. Each band then takes four slots: band 2 fills 9 to 12.
    in.correction[0] = correction.active ? correction.hpfHz : -1.0f;
    for (int i = 0; i < std::clamp (static_cast<int> (correction.bandCount), 0, maxSmartBands); ++i)
    {
        const auto& band = correction.bands[static_cast<size_t> (i)];
        const size_t at = 1 + 4 * static_cast<size_t> (i);
        in.correction[at] = static_cast<float> (band.type);
        in.correction[at + 1] = band.hz;
        in.correction[at + 2] = band.db;
        in.correction[at + 3] = band.q;
    }

    // The address stands for the whole result and keeps nothing alive, so it is there to be
    // compared and not followed.
    in.recommendation = source.learnResult().get();
    in.sampleRate = displaySampleRate();
    in.activity = activity;
    in.spectrumAvailable = spectrumAvailable;
    // Levels at or below -90 dB draw on the plot's floor.
    in.spectraVisible = spectrumAvailable
                        && std::max (analyserA.maxDb(), analyserB.maxDb()) > SpectrumAnalyser::displayFloorDb;
    return in;
}

EqGraph::Surround EqGraph::surround() const
{
    const auto geo = geometry();
    const auto eq = source.manualEq();
    Surround s { titleText(), readoutText() };
    for (int band = 0; band < numGraphBands; ++band)
    {
        const bool active = band == dragged || band == hovered || band == highlighted;
        s.handles[static_cast<size_t> (band)] = geo.handlePosition (band, eq);
        // Adding 1 says the band is emphasised and adding 2 that it is switched on: a selected
        // band that is off gives 1, an idle one that is on gives 2.
        s.states[static_cast<size_t> (band)] = (active ? 1 : 0) + (isBandEnabled (band) ? 2 : 0);
    }
    return s;
}

double EqGraph::displaySampleRate() const noexcept
{
    // A zero, negative or non-finite host rate is replaced by 48 kHz, so that the curves can be
    // drawn before a rate is known.
    const double rate = source.hostSampleRate();
    return rate > 0.0 && std::isfinite (rate) ? rate : 48000.0;
}

int EqGraph::bandAt (juce::Point<float> position) const
{
    // Uses the same geometry and manual settings as paintLive() does for the handles, so a handle
    // is hit where it is drawn. The callers take a negative result as no band.
    return geometry().hitTest (position, source.manualEq());
}

EqGraphGeometry EqGraph::geometry() const noexcept
{
    return { static_cast<float> (getWidth()), static_cast<float> (getHeight()) };
}

// Takes both snapshots now, so the next tick() does not paint the same change twice. The pacer is
// told as well, because this repaint covers the moving layers too.
void EqGraph::requestRepaint()
{
    pacer.repainted();
    ++repaints;
    lastSurround = surround();
    lastPlotInputs = plotInputs();
    repaintArea = getLocalBounds();
    repaint();
}

juce::RangedAudioParameter* EqGraph::parameter (const char* id) const
{
    return id != nullptr ? parameters.getParameter (id) : nullptr;
}

bool EqGraph::isBandEnabled (int band) const
{
    // A band without a switch is always on. mouseDown() relies on this: it writes to onSwitch only
    // for a band that is off, so the ID cannot be null there.
    const auto* id = bandParameters[static_cast<size_t> (band)].onSwitch;
    return id == nullptr || parameterIsOn (parameters, id);
}

bool EqGraph::hasSmartCorrection() const
{
    return hasSmartLayer (source.heardEq().eq);
}

bool EqGraph::hasRecommendation() const
{
    const auto result = source.learnResult();
    return result != nullptr && result->ok;
}

juce::String EqGraph::titleText() const
{
    return titleFor (hasSmartCorrection(), hasRecommendation());
}

juce::String EqGraph::titleFor (bool smart, bool recommended)
{
    juce::String title ("Smart EQ");
    if (smart)
        title << "  /  dashed = smart correction (x intensity)";
    if (recommended)
        title << "  /  dotted = recommendation (not applied)";
    return title;
}

juce::String EqGraph::readoutText() const
{
    // The dragged band comes first because the pointer can leave its handle during a drag.
    // highlighted is the last resort and must be a valid index.
    const int band = dragged >= 0 ? dragged : (hovered >= 0 ? hovered : highlighted);
    const auto& ids = bandParameters[static_cast<size_t> (band)];

    juce::String text (ids.label);
    if (ids.frequency != nullptr)
        text << "   " << parameterText (parameters, ids.frequency);
    if (ids.gain != nullptr)
        text << "   " << (isDynamicBand (band) ? "range " : "") << parameterText (parameters, ids.gain);
    if (ids.q != nullptr)
        text << "   " << parameterText (parameters, ids.q);
    if (! isBandEnabled (band))
        text << "   (off)";
    return text;
}

// Draws the frame, the grid and its labels, which depend on the size alone. Anything that follows
// a parameter, the mouse or the audio belongs in paintLive().
void EqGraph::paintStill (juce::Graphics& g) const
{
    drawPanelFrame (g, getLocalBounds().toFloat(), 1.0f);

    const auto geo = geometry();
    if (geo.isEmpty())
        return;

    const float pw = geo.plotWidth, ph = geo.plotHeight;

    // Grid and its labels.
    g.setColour (withAlphaByte (palette::divider, 153));
    for (const auto& line : frequencyGrid)
        g.fillRect (juce::Rectangle<float> (geo.xOfFrequency (line.hz), G::top, 0.6f, ph));
    for (const auto& line : gainGrid)
        g.fillRect (juce::Rectangle<float> (G::left, geo.yOfGain (line.db), pw, 0.6f));
    g.setColour (withAlphaByte (palette::outline, 153));
    g.fillRect (juce::Rectangle<float> (G::left, geo.zeroDbY(), pw, 1.0f));

    for (const auto& line : frequencyGrid)
        drawViewTitle (g, line.text, { geo.xOfFrequency (line.hz) - 20.0f, ph + 25.0f, 40.0f, 12.0f },
                       juce::Justification::centred, 0.55f);
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    for (const auto& line : gainGrid)
        drawFittedLine (g, line.text, { 21.0f, geo.yOfGain (line.db) - 12.0f, 30.0f, 11.0f }, labelFont,
                        juce::Justification::left);
}

void EqGraph::paint (juce::Graphics& g)
{
    still.paint (g, *this, &EqGraph::paintStill, &EqGraph::paintLive);
}

// Draws from back to front: spectra, the filled total, the smart, manual and recommended curves,
// the total's line, handles, labels, title and readout. The curves show source.heardEq(), the
// handles source.manualEq().
void EqGraph::paintLive (Backdrop::Frame& frame) const
{
    auto& g = frame.graphics;
    const auto geo = geometry();
    if (geo.isEmpty())
        return;

    const float pw = geo.plotWidth, ph = geo.plotHeight;
    const auto manualEq = source.manualEq();
    const auto effective = source.heardEq();
    const double sr = displaySampleRate();
    const bool eqOn = effective.eqOn;
    const bool smart = hasSmartLayer (effective.eq);
    const auto result = source.learnResult();
    const bool recommended = result != nullptr && result->ok;

    // Texts outside the area being repainted are not laid out at all.
    const auto visible = [&g] (juce::Rectangle<float> area)
    { return g.clipRegionIntersects (area.getSmallestIntegerContainer()); };

    // The curves' heights at each point, for placing the handles' labels clear of them.
    std::array<std::array<float, curvePoints>, 4> curveY {};
    // Row 0 is the total, 1 the manual, 2 the smart and 3 the recommended curve. A curve that is
    // not drawn keeps NaN, since a plain zero would read as a curve along the component's top
    // edge.
    for (auto& curve : curveY)
        curve.fill (std::numeric_limits<float>::quiet_NaN());
    {
        // Curves and spectra never leave the plot, however far they reach.
        juce::Graphics::ScopedSaveState clipToPlot (g);
        g.reduceClipRegion (geo.plot().getSmallestIntegerContainer());

        if (spectrumAvailable)
        {
            const int n = std::max (1, juce::roundToInt (pw / 2.0f));
            const auto height = [&] (const SpectrumAnalyser& a, double hz)
            {
                constexpr float floor = SpectrumAnalyser::displayFloorDb;
                // The floor maps to 0 and 0 dB to 1. With a floor of -90, a peak of -45 gives 45 /
                // 90 = 0.5, half the plot's height.
                return std::clamp ((a.peakDb (hz, sr) - floor) / -floor, 0.0f, 1.0f);
            };

            Polyline before, after;
            // This outline starts and ends on the bottom edge so that closing it gives a filled
            // area; the other one is only stroked and needs no such corners.
            before.add (G::left, geo.bottom());
            for (int j = 0; j <= n; ++j)
            {
                const float x = G::left + static_cast<float> (j) * pw / static_cast<float> (n);
                const double hz = geo.frequencyAtX (x);
                before.add (x, geo.bottom() - ph * height (analyserA, hz));
                after.add (x, geo.bottom() - ph * height (analyserB, hz));
            }
            before.add (geo.right(), geo.bottom());

            g.setColour (withAlphaByte (palette::text, 13));
            g.fillPath (before.finish (true));
            g.setColour (withAlphaByte (palette::textDim, 89));
            g.strokePath (after.finish(), juce::PathStrokeType (1.0f));
        }

        const auto proposed = recommended ? recommendationSettings (*result) : EqSettings {};

        // Every chain is designed once per paint and evaluated at each point.
        const auto manualChain = manualEqSections (effective.eq, sr);
        const auto smartChain = smartEqSections (effective.eq, sr);
        // The dynamic bands are evaluated at the cut held by holdDynamicActivity(), so the total
        // moves with the sound.
        const auto dynamicChain = dynamicBandSections (effective.eq, activity[0], activity[1], sr);
        const auto proposedChain = smartEqSections (proposed, sr);

        Polyline fill, total, manualCurve, smartCurve, proposedCurve;
        fill.add (G::left, geo.zeroDbY());
        for (int j = 0; j < curvePoints; ++j)
        {
            const float x = G::left + static_cast<float> (j) * pw / static_cast<float> (curvePoints - 1);
            const auto at = ResponseSections::at (geo.frequencyAtX (x), sr);
            const double c = manualChain.responseDb (at);
            const double d = smartChain.responseDb (at);
            const double k = dynamicChain.responseDb (at);
            // Levels in dB add up: +3, -1 and -2 dB from the three chains draw at 0 dB.
            const float y = geo.yOfGain (c + d + k);

            fill.add (x, y);
            total.add (x, y);
            curveY[0][static_cast<size_t> (j)] = y;
            if (smart)
            {
                // Each height is also stored in curveY, for the label placement further down.
                manualCurve.add (x, curveY[1][static_cast<size_t> (j)] = geo.yOfGain (c));
                smartCurve.add (x, curveY[2][static_cast<size_t> (j)] = geo.yOfGain (d));
            }
            if (recommended)
                proposedCurve.add (x, curveY[3][static_cast<size_t> (j)] = geo.yOfGain (proposedChain.responseDb (at)));
        }
        fill.add (geo.right(), geo.zeroDbY());

        g.setColour (withAlphaFactor (palette::accent, eqOn ? 0.11f : 0.04f));
        g.fillPath (fill.finish (true));

        if (smart)
        {
            g.setColour (withAlphaFactor (palette::text, eqOn ? 0.55f : 0.2f));
            strokeDashed (g, smartCurve.finish(), 5.0f, 4.0f, 1.2f);
            g.setColour (withAlphaFactor (palette::textDim, eqOn ? 0.45f : 0.2f));
            g.strokePath (manualCurve.finish(), juce::PathStrokeType (1.0f));
        }

        if (recommended)
        {
            g.setColour (withAlphaByte (palette::accentLight, 217));
            strokeDashed (g, proposedCurve.finish(), 1.5f, 4.0f, 1.6f, juce::PathStrokeType::curved,
                          juce::PathStrokeType::rounded);
        }

        strokeGlowGraph (frame, total.finish(), eqOn ? palette::accent : palette::muted, 1.7f, 1.0f);
    }

    // Handles.
    for (int band = 0; band < numGraphBands; ++band)
    {
        const auto p = geo.handlePosition (band, manualEq);
        const bool active = band == dragged || band == hovered || band == highlighted;
        const bool enabled = isBandEnabled (band);
        const float s = active ? 15.0f : 12.0f;

        juce::Path shape;
        if (isDynamicBand (band))
        {
            const float r = 0.66f * s;
            shape.startNewSubPath (p.x, p.y - r);
            shape.lineTo (p.x + r, p.y);
            shape.lineTo (p.x, p.y + r);
            shape.lineTo (p.x - r, p.y);
            shape.closeSubPath();
        }
        else
        {
            shape.addEllipse (p.x - s / 2.0f, p.y - s / 2.0f, s, s);
        }

        g.setColour (withAlphaByte (palette::background, 217));
        g.fillPath (shape);
        // A band that is switched off stays muted, selected or not.
        g.setColour (enabled ? (active ? palette::accentLight : palette::accent)
                             : withAlphaFactor (palette::muted, 0.7f));
        g.strokePath (shape, juce::PathStrokeType (active ? 1.8f : 1.2f));

        // activity has two entries, so the dynamic bands have to be numbers 7 and 8; a change of
        // the band order must change this offset too.
        const float cut = isDynamicBand (band) ? activity[static_cast<size_t> (band - 7)] : 0.0f;
        if (enabled && cut > 0.05f)
        {
            // The bar hangs under the diamond, cut off at the plot's edges.
            const auto bar = juce::Rectangle<float> (p.x - 1.5f, p.y + 8.0f, 3.0f, cut / G::gainSpanDb * geo.halfHeight)
                                 .getIntersection (geo.plot());
            if (! bar.isEmpty())
            {
                g.setColour (withAlphaByte (palette::accentLight, 217));
                g.fillRect (bar);
            }
        }

    }

    // Labels after every handle, each placed clear of the others and of the curve.
    std::array<juce::Point<float>, G::labelCount> handles {};
    for (int band = 0; band < numGraphBands; ++band)
        handles[static_cast<size_t> (band)] = geo.handlePosition (band, manualEq);
    const auto& widths = handleLabelWidths;
    const auto labels = geo.placeLabels (handles, widths, [&] (juce::Rectangle<float> area) {
        return std::any_of (curveY.begin(), curveY.end(), [&] (const auto& curve) { return geo.curveCrosses (curve, area); });
    });
    // Every label was placed above even if only part of the graph is repainted. Placing just the
    // visible ones would let a label jump with the repaint area.
    for (int band = 0; band < numGraphBands; ++band)
    {
        const bool active = band == dragged || band == hovered || band == highlighted;
        if (const auto area = labels[static_cast<size_t> (band)]; visible (area))
        {
            g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (active ? 1.0f : 0.65f)));
            drawFittedLine (g, bandParameters[static_cast<size_t> (band)].label, area, labelFont,
                            juce::Justification::centred);
        }
    }

    if (visible ({ G::left, 5.0f, pw, 13.0f }))
    {
        drawViewTitle (g, titleFor (smart, recommended), { G::left, 5.0f, 0.65f * pw, 13.0f },
                       juce::Justification::left, 0.7f);
        drawViewTitle (g, readoutText(), { geo.right() - 360.0f, 5.0f, 360.0f, 13.0f }, juce::Justification::right,
                       1.0f);
    }
}

void EqGraph::mouseMove (const juce::MouseEvent& e)
{
    const int band = bandAt (e.position);
    if (band != hovered)
    {
        hovered = band;
        requestRepaint();
    }
}

void EqGraph::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    requestRepaint();
}

void EqGraph::mouseDown (const juce::MouseEvent& e)
{
    endDrag(); // a press without its release must not leave a gesture open

    const int band = bandAt (e.position);
    if (band < 0)
        return;

    // Set before the callback, so a listener that calls setHighlightedBand() with the same band
    // returns at once instead of repainting.
    highlighted = band;
    if (onBandSelected)
        onBandSelected (band);

    // The second press of a double click only selects: the double click resets.
    if (e.getNumberOfClicks() < 2)
    {
        const auto& ids = bandParameters[static_cast<size_t> (band)];
        dragged = band;
        // The gestures opened here stay open until endDrag(), so the host can take the drag as one
        // edit. An entry is null where the band has no such parameter.
        dragGestures = { parameter (ids.frequency), parameter (ids.gain) };
        for (auto* p : dragGestures)
            if (p != nullptr)
                p->beginChangeGesture();

        if (! isBandEnabled (band))
            setParameterValue (parameters, ids.onSwitch, 1.0f);
        dragPosition = lastPointer = e.position;
        if (auto* readout = tvn::quill::DragReadout::find (*this))
            readout->showAt (readoutText(), *this, e.position);
    }
    requestRepaint();
}

void EqGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (dragged < 0)
        return;

    const auto step = e.position - lastPointer;
    lastPointer = e.position;
    // Steps are added to a separate position instead of using the pointer directly, so pressing or
    // releasing Shift halfway changes the speed without a jump. With Shift, 10 pixels of movement
    // count as 1.
    dragPosition += e.mods.isShiftDown() ? step * tvn::quill::FineSlider::fineFactor : step;

    const auto geo = geometry();
    if (auto* frequency = dragGestures[0])
        setInsideGesture (*frequency, static_cast<float> (geo.frequencyAtX (dragPosition.x)));
    if (auto* gain = dragGestures[1])
    {
        const auto db = static_cast<float> (geo.gainAtY (dragPosition.y));
        // A dynamic band stores its depth as a positive number while its handle hangs below the
        // zero line: dragged to -6 dB, it sets 6.
        setInsideGesture (*gain, isDynamicBand (dragged) ? -db : db);
    }
    if (auto* readout = tvn::quill::DragReadout::find (*this))
        readout->showAt (readoutText(), *this, e.position);
    requestRepaint();
}

void EqGraph::mouseUp (const juce::MouseEvent&)
{
    endDrag();
    requestRepaint();
}

// Can be called with no drag under way and more than once: the pointers are cleared, so no gesture
// is ended twice. The readout is hidden only if a band was being dragged.
void EqGraph::endDrag()
{
    if (dragged >= 0)
        if (auto* readout = tvn::quill::DragReadout::find (*this))
            readout->hideReadout();
    for (auto*& p : dragGestures)
    {
        if (p != nullptr)
            p->endChangeGesture();
        p = nullptr;
    }
    dragged = -1;
}

void EqGraph::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int band = bandAt (e.position);
    if (band < 0)
        return;

    endDrag();
    // The band's parameters come back as one step of the undo history.
    const EditHistory::ScopedStep step (source.editHistory(), "Reset band");
    const auto& ids = bandParameters[static_cast<size_t> (band)];
    // parameter() gives null for a null ID, which skips the controls this band lacks.
    for (const char* id : { ids.frequency, ids.gain, ids.q, ids.onSwitch })
        if (auto* p = parameter (id))
            setParameterValue (parameters, id, defaultPlain (*p));
    requestRepaint();
}

void EqGraph::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int band = bandAt (e.position);
    const char* id = band >= 0 ? bandParameters[static_cast<size_t> (band)].q : nullptr;
    auto* q = parameter (id);
    if (q == nullptr || wheel.deltaY == 0.0f)
    {
        juce::Component::mouseWheelMove (e, wheel); // the parent may scroll
        return;
    }

    // The value is multiplied or divided, so a step up and a step down cancel: 1.0 goes to 1.12
    // and back, range limits and snapping aside. Only the sign of deltaY counts, not its size.
    // With Shift the factor is about 1.011.
    const float current = q->convertFrom0to1 (q->getValue());
    // With Shift a tenth of a step: the factor's tenth root.
    const auto factor = e.mods.isShiftDown() ? std::pow (wheelFactor, tvn::quill::FineSlider::fineFactor) : wheelFactor;
    setParameterValue (parameters, id, wheel.deltaY > 0.0f ? current * factor : current / factor);
    requestRepaint();
}
} // namespace lirra::ui
