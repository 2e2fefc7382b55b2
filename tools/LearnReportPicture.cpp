/*
 * Draws a Learn result as one picture and writes it as a PNG: the spectrum against its target, the
 * proposed EQ curve, and the level over time above a strip of sibilant events. draw() paints the
 * title and then each pane. The panes turn frequencies, decibels and seconds into pixels through
 * shared helpers, which keeps grid, labels and data in step. Data lines are drawn inside a saved
 * clip region that is restored before the legends. writePng() stands apart from the drawing and
 * goes through a temporary file before it replaces the target.
 */
#include "tools/LearnReportPicture.h"

#include "dsp/EqResponse.h"
#include "dsp/FilterDesign.h"
#include "learn/BalanceRanges.h"
#include "learn/ReportText.h"
#include "learn/SemitoneBands.h"
#include "smart/SmartCorrection.h"
#include "tools/TemporaryOutput.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace lirra::tools
{
namespace
{
// Spectrum and curve axes.
constexpr double loHz = 40.0, hiHz = 16000.0;
// These are relative to the take's level from 500 to 1200 Hz, which drawSpectrum puts at 0 dB. The
// limits of the level pane below are in dBFS.
constexpr double spectrumTopDb = 15.0, spectrumBottomDb = -60.0;
// The curve pane reaches this far both up and down from its middle.
constexpr double curveRangeDb = 9.0;
constexpr double levelTopDb = 0.0, levelBottomDb = -70.0;
// Where the curves are evaluated: the capture's own rate.
constexpr double defaultRate = 48000.0;

const juce::Colour background (0xffffffff), ink (0xff202020), grid (0xffd8d8d8);

juce::Font font (float height, bool bold = false)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

// The title takes a band 22 pixels high that starts 26 above the plot, so each plot needs that
// much free room over it.
void frame (juce::Graphics& g, juce::Rectangle<float> plot, const juce::String& title)
{
    g.setColour (ink);
    g.setFont (font (17.0f, true));
    g.drawText (title, plot.withY (plot.getY() - 26.0f).withHeight (22.0f).toNearestInt(), juce::Justification::left);
    g.setColour (grid);
    g.drawRect (plot, 1.0f);
}
} // namespace

const juce::Colour LearnReportPicture::takeColour (0xff1f5fbf);
const juce::Colour LearnReportPicture::targetColour (0xff2e9e44);
const juce::Colour LearnReportPicture::sumColour (0xffc0392b);
const juce::Colour LearnReportPicture::partColour (0xff9b59b6);
const juce::Colour LearnReportPicture::levelColour (0xff7a7a7a);
const juce::Colour LearnReportPicture::phraseColour (0xff1f5fbf);
// The legend in drawLevels calls this line red in words, so another hue needs another text there.
const juce::Colour LearnReportPicture::thresholdColour (0xffc0392b);
const juce::Colour LearnReportPicture::sibilantColour (0xffe67e22);

LearnReportPicture::LearnReportPicture (const learn::Recommendation& r, const learn::LearnTimeline& t,
                                        const learn::ReferenceProfile* ref)
    : recommendation (r), timeline (t), reference (ref)
{
    // timeX divides by this, so an empty timeline must not make it zero. 500 levels with a hop of
    // 0.01 s give 5 s; 50 of them give 0.5 s, which is raised to 1.
    seconds = std::max (1.0, static_cast<double> (t.levelsDb.size()) * t.hopSeconds);
}

// The margins to the left of the plots hold the decibel labels, which begin up to 68 pixels before
// the plot's edge. A plot moved further left than 70 would push them out of the picture.
juce::Rectangle<float> LearnReportPicture::spectrumPlot() const noexcept { return { 70.0f, 80.0f, 500.0f, 300.0f }; }
juce::Rectangle<float> LearnReportPicture::curvePlot() const noexcept { return { 670.0f, 80.0f, 500.0f, 300.0f }; }
juce::Rectangle<float> LearnReportPicture::levelPlot() const noexcept { return { 70.0f, 450.0f, 1100.0f, 240.0f }; }
// Has the same left edge and width as the level plot, so timeX serves both; they must be moved
// together.
juce::Rectangle<float> LearnReportPicture::sibilantStrip() const noexcept { return { 70.0f, 720.0f, 1100.0f, 30.0f }; }

float LearnReportPicture::spectrumX (double hz) const noexcept
{
    const auto p = spectrumPlot();
    // Logarithmic, so equal ratios take equal widths. The axis spans a factor of 400; 1000 Hz is a
    // factor of 25 above its start and lies at ln 25 / ln 400 = 0.537 of the width, at x = 339.
    // Frequencies off the axis fall outside the plot and are left to the clip region.
    return p.getX() + p.getWidth() * static_cast<float> (std::log (hz / loHz) / std::log (hiHz / loHz));
}

float LearnReportPicture::spectrumY (double db) const noexcept
{
    const auto p = spectrumPlot();
    // The axis spans 75 dB downwards: 0 dB is 15/75 of the height below the top, at y = 140.
    return p.getY() + p.getHeight() * static_cast<float> ((spectrumTopDb - db) / (spectrumTopDb - spectrumBottomDb));
}

float LearnReportPicture::curveX (double hz) const noexcept
{
    const auto p = curvePlot();
    return p.getX() + p.getWidth() * static_cast<float> (std::log (hz / loHz) / std::log (hiHz / loHz));
}

float LearnReportPicture::curveY (double db) const noexcept
{
    const auto p = curvePlot();
    // Measured from the middle of the plot, where 0 dB lies: +6 dB is 150 * 6/9 = 100 pixels above
    // it, at y = 130.
    return p.getCentreY() - p.getHeight() * 0.5f * static_cast<float> (db / curveRangeDb);
}

float LearnReportPicture::timeX (double s) const noexcept
{
    const auto p = levelPlot();
    return p.getX() + p.getWidth() * static_cast<float> (s / seconds);
}

float LearnReportPicture::levelY (double dbfs) const noexcept
{
    const auto p = levelPlot();
    // Half of the 70 dB span, -35 dBFS, comes out at y = 450 + 120 = 570.
    return p.getY() + p.getHeight() * static_cast<float> ((levelTopDb - dbfs) / (levelTopDb - levelBottomDb));
}

// Gives the gain of one part at one frequency: band -1 is the high-pass, and from 0 up it is an
// index into eqBands, which the caller must keep in range.
double LearnReportPicture::partDb (int band, double hz) const
{
    // The filters are designed for the measured rate, since their shape near the top of the band
    // depends on it; the default is used when no rate is given.
    const double rate = recommendation.measurements.sampleRate > 0.0 ? recommendation.measurements.sampleRate : defaultRate;
    // A digital filter has no response of its own from half the rate upwards, so the part counts
    // as flat there. At a rate of 8 kHz that is from 4 kHz on, although the axis goes to 16 kHz.
    if (hz >= 0.5 * rate)
        return 0.0;
    // The cutoff is raised to smartHpfFloorHz when the recommendation lies below it, and 0 means
    // no high-pass and no gain.
    if (band < 0)
        return recommendation.hpfHz > 0.0f
                 ? magnitudeDb (design::highPass (rate, std::max (recommendation.hpfHz, smartHpfFloorHz), design::butterworthQ),
                                hz, rate)
                 : 0.0;
    const auto& b = recommendation.eqBands[static_cast<size_t> (band)];
    return magnitudeDb (smartBandCoefficients (rate, b.type, b.hz, b.db, b.q), hz, rate);
}

double LearnReportPicture::sumDb (double hz) const
{
    // Gains of filters in series multiply, so their decibels add: -3 dB from one and +2 dB from
    // another give -1 dB.
    double sum = partDb (-1, hz);
    for (size_t b = 0; b < recommendation.eqBands.size(); ++b)
        sum += partDb (static_cast<int> (b), hz);
    return sum;
}

void LearnReportPicture::drawSpectrum (juce::Graphics& g) const
{
    const auto plot = spectrumPlot();
    const auto target = reference != nullptr ? "Long-term spectrum against " + reference->name
                                             : juce::String ("Long-term spectrum against the built-in balance");
    frame (g, plot, target);

    g.setFont (font (13.0f));
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (spectrumX (hz)), plot.getY(), plot.getBottom());
        g.setColour (ink);
        g.drawText (learn::formatHz (hz), juce::Rectangle<float> (spectrumX (hz) - 40.0f, plot.getBottom() + 2.0f, 80.0f, 18.0f),
                    juce::Justification::centred);
    }
    for (double db : { 0.0, -20.0, -40.0 })
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (spectrumY (db)), plot.getX(), plot.getRight());
        g.setColour (ink);
        g.drawText (juce::String (juce::roundToInt (db)) + " dB",
                    juce::Rectangle<float> (plot.getX() - 66.0f, spectrumY (db) - 9.0f, 60.0f, 18.0f),
                    juce::Justification::right);
    }

    g.saveState();
    // Holds the lines inside the plot. The axis labels lie outside it and are therefore drawn
    // before this.
    g.reduceClipRegion (plot.toNearestInt());
    const auto& take = recommendation.measurements.spectrumDb;
    // The take's own level between 500 and 1200 Hz, subtracted from its spectrum so that a quiet
    // and a loud recording compare alike with the target. With -42 dB here, a band at -50 dB is
    // drawn at -8 dB.
    const float mid = learn::bandRangeLevel (take, static_cast<int> (take.size()), 500.0, 1200.0);
    auto line = [this] (const std::vector<float>& levels, float offset)
    {
        juce::Path p;
        for (size_t b = 0; b < levels.size(); ++b)
        {
            const auto x = spectrumX (learn::bandCentreHz (static_cast<int> (b)));
            // Levels below -65 dB are held there, 5 dB under the plot's lower edge, so the line
            // leaves through the bottom and is clipped rather than running far out of the picture.
            const auto y = spectrumY (std::max (static_cast<double> (levels[b] - offset), spectrumBottomDb - 5.0));
            b == 0 ? p.startNewSubPath (x, y) : p.lineTo (x, y);
        }
        return p;
    };

    // The target: a reference's own spectrum, or the built-in balance's six ranges.
    g.setColour (targetColour);
    // Drawn with no offset, unlike the take: the profile's levels are used as relative ones
    // already.
    if (reference != nullptr)
        g.strokePath (line (reference->spectrumDb, 0.0f), juce::PathStrokeType (2.5f));
    for (const auto& range : learn::balanceRanges())
    {
        // The index comes from the element's address, which needs balanceRanges() to return the
        // same contiguous table on each call. rangeDb and rangeHeld are read by this index, so
        // they must keep the table's order.
        const size_t i = static_cast<size_t> (&range - learn::balanceRanges().data());
        const double level = reference != nullptr ? reference->rangeDb[i] : range.referenceDb;
        // A range that the reference does not hold gets no bar, since its level would say nothing.
        if (reference != nullptr && ! reference->rangeHeld[i])
            continue;
        // A bar four pixels high, centred on the level and as wide as the range.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (spectrumX (range.loHz), spectrumY (level) - 2.0f,
                                                                 spectrumX (range.hiHz), spectrumY (level) + 2.0f));
    }
    // The take is drawn after the target, so it stays visible where the two meet.
    g.setColour (takeColour);
    g.strokePath (line (take, mid), juce::PathStrokeType (2.0f));
    g.restoreState();

    g.setFont (font (14.0f));
    g.setColour (takeColour);
    g.drawText ("take (voice without sibilants)", juce::Rectangle<float> (plot.getRight() - 250.0f, plot.getY() + 6.0f, 240.0f, 18.0f),
                juce::Justification::right);
    g.setColour (targetColour);
    g.drawText (reference != nullptr ? "reference, bars: its ranges" : "bars: the built-in balance",
                juce::Rectangle<float> (plot.getRight() - 250.0f, plot.getY() + 24.0f, 240.0f, 18.0f), juce::Justification::right);
}

void LearnReportPicture::drawCurve (juce::Graphics& g) const
{
    const auto plot = curvePlot();
    frame (g, plot, "What Apply lays at 100 %");

    g.setFont (font (13.0f));
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (curveX (hz)), plot.getY(), plot.getBottom());
        g.setColour (ink);
        g.drawText (learn::formatHz (hz), juce::Rectangle<float> (curveX (hz) - 40.0f, plot.getBottom() + 2.0f, 80.0f, 18.0f),
                    juce::Justification::centred);
    }
    for (double db : { -6.0, 0.0, 6.0 })
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (curveY (db)), plot.getX(), plot.getRight());
        g.setColour (ink);
        g.drawText (learn::formatDb (db), juce::Rectangle<float> (plot.getX() - 66.0f, curveY (db) - 9.0f, 60.0f, 18.0f),
                    juce::Justification::right);
    }

    g.saveState();
    g.reduceClipRegion (plot.toNearestInt());
    // Traces any function from hertz to decibels, so the parts and the sum are sampled at the same
    // points.
    auto curve = [this, plot] (auto response)
    {
        juce::Path p;
        for (int x = 0; x <= static_cast<int> (plot.getWidth()); ++x)
        {
            // The reverse of curveX, with one point per pixel column: x = 250 of 500 gives 40 *
            // sqrt(400) = 800 Hz.
            const double hz = loHz * std::pow (hiHz / loHz, x / static_cast<double> (plot.getWidth()));
            // Held 1 dB beyond the pane, so a steep high-pass slope, even one that reaches minus
            // infinity, leaves through the edge and is clipped.
            const auto y = curveY (std::clamp (response (hz), -curveRangeDb - 1.0, curveRangeDb + 1.0));
            x == 0 ? p.startNewSubPath (plot.getX() + static_cast<float> (x), y) : p.lineTo (plot.getX() + static_cast<float> (x), y);
        }
        return p;
    };
    g.setColour (partColour.withAlpha (0.8f));
    // Starts at -1, the high-pass in partDb, which is passed over when there is none; it would
    // otherwise appear as a flat line at 0 dB.
    for (int b = -1; b < static_cast<int> (recommendation.eqBands.size()); ++b)
        if (b >= 0 || recommendation.hpfHz > 0.0f)
            g.strokePath (curve ([this, b] (double hz) { return partDb (b, hz); }), juce::PathStrokeType (1.5f));
    g.setColour (sumColour);
    // Drawn last and thickest, so it lies over the parts.
    g.strokePath (curve ([this] (double hz) { return sumDb (hz); }), juce::PathStrokeType (3.0f));
    g.restoreState();

    // Each part named at its frequency.
    g.setFont (font (13.0f));
    g.setColour (partColour);
    // The titles are stacked upwards from the lower left corner, 16 pixels apart, with the first
    // proposal at the bottom.
    float labelY = plot.getBottom() - 20.0f;
    for (const auto& p : recommendation.proposals)
        if (p.kind == learn::ProposalKind::EqBand || p.kind == learn::ProposalKind::HighPass)
        {
            g.drawText (p.title, juce::Rectangle<float> (plot.getX() + 6.0f, labelY, 300.0f, 16.0f), juce::Justification::left);
            labelY -= 16.0f;
        }
    g.setColour (sumColour);
    g.drawText ("sum", juce::Rectangle<float> (plot.getRight() - 80.0f, plot.getY() + 6.0f, 70.0f, 18.0f), juce::Justification::right);
}

void LearnReportPicture::drawLevels (juce::Graphics& g) const
{
    const auto plot = levelPlot();
    const auto& m = recommendation.measurements;
    frame (g, plot, "Level over time, " + juce::String (static_cast<int> (timeline.sibilants.size())) + " sibilant events");

    g.setFont (font (13.0f));
    // Keeps the labels from crowding: 120 s in steps of 10 and 60 s in steps of 5 give 13 of them,
    // 20 s in steps of 1 gives 21, which are 55 pixels apart.
    const double step = seconds > 60.0 ? 10.0 : (seconds > 20.0 ? 5.0 : 1.0);
    // The small margin keeps the last mark when rounding leaves the length just under a whole
    // step.
    for (double s = 0.0; s <= seconds + 1.0e-9; s += step)
    {
        g.setColour (grid);
        // The line runs on through the sibilant strip, so events can be read against the same
        // seconds.
        g.drawVerticalLine (juce::roundToInt (timeX (s)), plot.getY(), sibilantStrip().getBottom());
        g.setColour (ink);
        g.drawText (juce::String (juce::roundToInt (s)) + " s",
                    juce::Rectangle<float> (timeX (s) - 30.0f, sibilantStrip().getBottom() + 2.0f, 60.0f, 18.0f),
                    juce::Justification::centred);
    }
    for (double db : { -60.0, -40.0, -20.0 })
    {
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (levelY (db)), plot.getX(), plot.getRight());
        g.setColour (ink);
        g.drawText (juce::String (juce::roundToInt (db)) + " dBFS",
                    juce::Rectangle<float> (plot.getX() - 68.0f, levelY (db) - 9.0f, 64.0f, 18.0f), juce::Justification::right);
    }

    g.saveState();
    g.reduceClipRegion (plot.toNearestInt());
    juce::Path levels;
    for (size_t i = 0; i < timeline.levelsDb.size(); ++i)
    {
        // A level stands for a whole frame and is placed at its middle: with a hop of 0.01 s the
        // first one lies at 0.005 s.
        const auto x = timeX ((static_cast<double> (i) + 0.5) * timeline.hopSeconds);
        const auto y = levelY (std::max (static_cast<double> (timeline.levelsDb[i]), levelBottomDb - 5.0));
        i == 0 ? levels.startNewSubPath (x, y) : levels.lineTo (x, y);
    }
    g.setColour (levelColour);
    g.strokePath (levels, juce::PathStrokeType (1.2f));

    const float dashes[] { 8.0f, 5.0f };
    for (const auto& [db, name] : { std::pair<float, const char*> { m.l10Db, "L10" }, { m.l50Db, "L50" }, { m.l90Db, "L90" } })
    {
        juce::Path line;
        line.startNewSubPath (plot.getX(), levelY (db));
        line.lineTo (plot.getRight(), levelY (db));
        juce::Path dashed;
        // The 2 is the number of entries in dashes, a line and a gap, and JUCE needs it to be
        // even.
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (phraseColour);
        g.fillPath (dashed);
    }
    g.setColour (thresholdColour);
    // Drawn inside the clip region, so a threshold off the axis disappears instead of crossing the
    // other panes.
    g.drawLine (plot.getX(), levelY (recommendation.cpThresh), plot.getRight(), levelY (recommendation.cpThresh), 2.5f);
    g.restoreState();

    // The legend above the plot's right end, clear of the lines.
    g.setFont (font (14.0f));
    g.setColour (phraseColour);
    // This text ends 240 pixels before the plot's right edge and the threshold's starts at 230, so
    // a wider box for either makes them overlap.
    g.drawText ("dashed: L10 / L50 / L90 " + learn::fixed (m.l10Db, 1) + " / " + learn::fixed (m.l50Db, 1) + " / "
                    + learn::fixed (m.l90Db, 1) + " dBFS",
                juce::Rectangle<float> (plot.getRight() - 620.0f, plot.getY() - 24.0f, 380.0f, 18.0f),
                juce::Justification::right);
    g.setColour (thresholdColour);
    g.drawText ("red: threshold " + learn::fixed (recommendation.cpThresh, 1) + " dBFS",
                juce::Rectangle<float> (plot.getRight() - 230.0f, plot.getY() - 24.0f, 230.0f, 18.0f),
                juce::Justification::right);

    // Sibilant events on the same time axis.
    const auto strip = sibilantStrip();
    g.setColour (grid);
    g.drawRect (strip, 1.0f);
    g.setColour (sibilantColour);
    for (const auto& e : timeline.sibilants)
    {
        // Events are counted in frames and reach from the start of the first to the end of the
        // last. One that starts at frame 100 and lasts 8 frames covers 1.00 to 1.08 s at a hop of
        // 0.01 s.
        const auto x0 = timeX (e.firstFrame * timeline.hopSeconds);
        const auto x1 = timeX ((e.firstFrame + e.frames) * timeline.hopSeconds);
        // At least two pixels wide, because in a take of 120 s an event of 0.1 s would cover less
        // than one.
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (x0, strip.getY() + 3.0f, std::max (x1, x0 + 2.0f),
                                                                 strip.getBottom() - 3.0f));
    }
    g.setColour (ink);
    g.setFont (font (13.0f));
    g.drawText ("sibilants", juce::Rectangle<float> (2.0f, strip.getY(), 64.0f, strip.getHeight()), juce::Justification::right);
}

juce::Image LearnReportPicture::draw() const
{
    // A software image keeps its pixels in ordinary memory, so drawing needs no window.
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (ink);
    g.setFont (font (22.0f, true));
    g.drawText ("Learn report" + (reference != nullptr ? " against " + reference->name : juce::String()),
                juce::Rectangle<int> (20, 12, width - 40, 30), juce::Justification::left);

    drawSpectrum (g);
    drawCurve (g);
    drawLevels (g);
    return image;
}

// Returns an empty text on success and a one-line reason otherwise. The two checks on the path
// come first because they can name the cause more exactly than a failed write could.
juce::String writePng (const juce::Image& image, const juce::File& target)
{
    if (target.isDirectory())
        return "report " + target.getFullPathName().quoted() + " is a folder; give a file name";
    if (! target.getParentDirectory().isDirectory())
        return "report folder " + target.getParentDirectory().getFullPathName().quoted() + " does not exist";

    // Declared outside the inner block, whose end closes the stream: on Windows an open file
    // generally cannot be moved over the target.
    TemporaryOutput temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return "cannot write the report in " + target.getParentDirectory().getFullPathName().quoted();
        // The stream buffers its output, so a full disk may show only when the rest is flushed;
        // the status is therefore read after this, even though the image was written without an
        // error.
        out.flush();
        if (out.getStatus().failed())
            return "write error in " + target.getParentDirectory().getFullPathName().quoted() + " (disk full?)";
    }
    if (! temporary.replaceTarget())
        return "cannot replace " + target.getFullPathName().quoted();
    return {};
}
} // namespace lirra::tools
