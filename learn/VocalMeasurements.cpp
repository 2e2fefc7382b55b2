/*
 * Reduces the per-frame tables of a finished capture to one set of voice statistics. measureVocal
 * drives the work: it marks the frames, using the floor from brightFloorDb, and returns early with
 * a message when the capture is too short, silent or holds under 3 s of voice. Past those checks
 * the helpers fill one shared VocalMeasurements, and their order counts: measurePhrases reads the
 * rmsDb set just before it, and measureSibilants divides by activeSeconds. Levels are averaged as
 * power and then turned back into dB, while typical values are taken as percentiles.
 */
#include "learn/VocalMeasurements.h"

#include "learn/BalanceRanges.h"
#include "learn/FrameAnalyser.h"
#include "learn/FrameMarks.h"
#include "learn/ResonanceSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lirra::learn
{
namespace
{
// Levels have to be summed as power, not as dB: 0 dB gives 1, -10 dB gives 0.1, and their mean of
// 0.55 is about -2.6 dB rather than -5.
double power (float db) noexcept
{
    return std::pow (10.0, db / 10.0);
}

float powerDb (double meanPower) noexcept
{
    // The tiny offset keeps the logarithm finite: a power of zero gives -200 dB instead of minus
    // infinity.
    return static_cast<float> (10.0 * std::log10 (meanPower + 1.0e-20));
}

// Phrase levels: 400 ms windows advancing by two frames, kept when mostly voice.
void measurePhrases (const std::vector<FrameFeatures>& frames, const FrameMarks& marks,
                     double hopSec, VocalMeasurements& m)
{
    const int numFrames = static_cast<int> (frames.size());
    // With a 10 ms hop this is 40 frames; a very long hop still gets windows of two.
    const int w = std::max (static_cast<int> (std::lround (0.4 / hopSec)), 2);

    std::vector<float> windows;
    // end is exclusive, so the first window covers frames 0 to w - 1. A capture shorter than one
    // window skips the loop and relies on the fallback below.
    for (int end = w; end <= numFrames; end += 2)
    {
        int active = 0;
        double sum = 0.0;
        for (int i = end - w; i < end; ++i)
        {
            active += marks.active[static_cast<size_t> (i)] ? 1 : 0;
            // Inactive frames count towards the level too, so pauses inside a kept window pull it
            // down.
            sum += power (frames[static_cast<size_t> (i)].levelDb);
        }
        // At least 60 % of the frames must be active, tested in integers: with w = 40, 24 active
        // frames pass (240 >= 240) and 23 do not.
        if (active * 10 >= 6 * w)
            windows.push_back (powerDb (sum / w));
    }

    // A short capture still gets phrase percentiles.
    if (windows.size() < 3)
        windows.push_back (m.rmsDb);

    double mean = 0.0;
    for (auto v : windows)
        mean += v;
    mean /= static_cast<double> (windows.size());
    double variance = 0.0;
    for (auto v : windows)
        variance += (v - mean) * (v - mean);
    // Divides by the number of windows, not by one less, so a single fallback window gives 0
    // rather than a division by zero.
    m.sdDb = static_cast<float> (std::sqrt (variance / static_cast<double> (windows.size())));

    m.l10Db = percentile (windows, 0.1);
    m.l50Db = percentile (windows, 0.5);
    m.l90Db = percentile (windows, 0.9);
}

// Syllables: level maxima within +-65 ms that rise at least 4 dB above the
// lowest level of the 130 ms before them.
int countSyllables (const std::vector<FrameFeatures>& frames, const FrameMarks& marks, double hopSec)
{
    const int numFrames = static_cast<int> (frames.size());
    const int s = std::max (static_cast<int> (std::lround (0.065 / hopSec)), 2);
    auto level = [&] (int i) { return frames[static_cast<size_t> (i)].levelDb; };

    int peaks = 0;
    // Starts s frames in and stops s frames before the end, so that the full neighbourhood exists
    // on both sides; a peak closer to either edge is not counted.
    for (int i = s; i + s < numFrames; ++i)
    {
        if (! marks.active[static_cast<size_t> (i)])
            continue;

        bool highest = true;
        // Stops at the first louder neighbour; one of equal level does not rule the frame out.
        for (int j = i - s; j <= i + s && highest; ++j)
            highest = j == i || level (j) <= level (i);
        if (! highest)
            continue;

        // Starting from the frame's own level keeps the rise at 0 or above. A peak at -20 dB after
        // a dip to -25 dB rises 5 dB and counts; after a dip to -23 dB it does not.
        float lowest = level (i);
        // Looks back twice as far as the neighbourhood, which can reach before the first frame
        // when i is still below 2 * s, hence the limit at 0.
        for (int j = std::max (i - 2 * s, 0); j < i; ++j)
            lowest = std::min (lowest, level (j));
        if (level (i) - lowest >= 4.0f)
            ++peaks;
    }
    return peaks;
}

// Finds the band with the highest level averaged over itself and two neighbours on each side, so
// that one narrow spike does not decide alone. Returns the fallback when the region starts above
// the last band.
float peakRegionHz (const std::vector<float>& spectrumDb, int nBands, double loHz, double hiHz, float fallback)
{
    const int b0 = bandIndexOf (loHz);
    const int b1 = std::min (bandIndexOf (hiHz), nBands - 1);
    if (b1 < b0)
        return fallback;

    auto around = [&] (int c)
    {
        // Near the ends of the spectrum the average covers fewer bands: band 0 uses bands 0 to 2.
        // It may also take in bands just outside the searched region.
        const int from = std::max (c - 2, 0), to = std::min (c + 2, nBands - 1);
        return energyMeanDb (spectrumDb.data() + from, to - from + 1);
    };

    int best = b0;
    float bestLevel = around (b0);
    for (int c = b0; c <= b1; ++c)
    {
        const float here = around (c);
        // The strict comparison keeps the lower band when two levels are equal.
        if (here > bestLevel)
        {
            best = c;
            bestLevel = here;
        }
    }
    return static_cast<float> (bandCentreHz (best));
}

// Frames that share samples with a sibilant frame: the frames overlap, so the edges
// of a sibilant lie in frames too vowel-like to be marked themselves.
std::vector<bool> nearSibilants (const FrameAnalyser& analyser, const FrameMarks& marks)
{
    const int n = analyser.getNumFrames();
    // Frames i and j overlap when their distance times the hop is below the frame length. With
    // length 2048 and hop 512 the reach is 2047 / 512 = 3, as the fourth frame on starts exactly
    // where this one ends. A hop of 0 must not reach the division.
    const int reach = analyser.getHop() > 0 ? (analyser.getFrameLength() - 1) / analyser.getHop() : 0;
    std::vector<bool> near (static_cast<size_t> (n), false);
    for (int i = 0; i < n; ++i)
        if (marks.sibilant[static_cast<size_t> (i)])
            for (int j = std::max (i - reach, 0); j <= std::min (i + reach, n - 1); ++j)
                near[static_cast<size_t> (j)] = true;
    return near;
}

// Long-term spectrum of the voice without its sibilants: the power mean of each
// band over the active frames that hold no part of a sibilant.
std::vector<float> longTermSpectrum (const FrameAnalyser& analyser, const FrameMarks& marks)
{
    const auto bands = static_cast<size_t> (analyser.getNumBands());
    const auto near = nearSibilants (analyser, marks);
    std::vector<double> sum (bands, 0.0);
    int count = 0;
    for (int i = 0; i < analyser.getNumFrames(); ++i)
    {
        const auto fi = static_cast<size_t> (i);
        if (! marks.active[fi] || near[fi])
            continue;
        const float* row = analyser.getSpectrumRow (i);
        for (size_t b = 0; b < bands; ++b)
            sum[b] += power (row[b]);
        ++count;
    }
    std::vector<float> spectrumDb (bands);
    // When no frame qualified, the sums are 0 and the divisor 1, so each band reads -200 dB
    // instead of NaN.
    for (size_t b = 0; b < bands; ++b)
        spectrumDb[b] = powerDb (sum[b] / std::max (count, 1));
    return spectrumDb;
}

void measureBalance (const std::vector<float>& spectrumDb, VocalMeasurements& m)
{
    const int nBands = static_cast<int> (spectrumDb.size());

    // Reference balance of close-miked vocals, in dB against 500 - 1200 Hz.
    const float reference = bandRangeLevel (spectrumDb, nBands, 500.0, 1200.0);
    for (const auto& range : balanceRanges())
    {
        const float level = bandRangeLevel (spectrumDb, nBands, range.loHz, range.hiHz);
        // Each table entry names the field it fills through a member pointer. A level of -30 dB
        // against a reference of -24 dB is 6 dB down; if the range's own reference is -4 dB, the
        // deviation is -2 dB. A range at -119 dB or below reports 0, so missing content does not
        // look like a huge deficit.
        m.*range.deviation = level > -119.0f ? level - reference - range.referenceDb : 0.0f;
    }

    // Each field's default goes in as its own fallback, so a region the spectrum does not reach
    // keeps 300, 3500 or 7000 Hz.
    m.lowMidPeakHz = peakRegionHz (spectrumDb, nBands, 200.0, 500.0, m.lowMidPeakHz);
    m.upperMidPeakHz = peakRegionHz (spectrumDb, nBands, 2500.0, 5000.0, m.upperMidPeakHz);
    m.highPeakHz = peakRegionHz (spectrumDb, nBands, 5000.0, 10000.0, m.highPeakHz);
}

void measureSibilants (const FrameAnalyser& analyser, const FrameMarks& marks, double hopSec, VocalMeasurements& m)
{
    const auto& frames = analyser.getFrames();
    const int numFrames = analyser.getNumFrames();

    std::vector<float> durations;
    for (const auto& event : sibilantEvents (marks, hopSec))
        durations.push_back (static_cast<float> (event.frames * hopSec * 1000.0));
    m.sibilantEvents = static_cast<std::int32_t> (durations.size());
    // measureVocal has already required 3 s of voice, so the divisor is not zero. Six events in 30
    // s make 12 per minute.
    m.sibilantsPerMinute = static_cast<float> (m.sibilantEvents / (m.activeSeconds / 60.0));
    m.sibilantDurationMs = durations.empty() ? -120.0f : percentile (durations, 0.5);

    std::vector<float> centres;
    // Takes in each marked frame, also those in runs that sibilantEvents drops as too long.
    for (int i = 0; i < numFrames; ++i)
        if (marks.sibilant[static_cast<size_t> (i)])
            centres.push_back (frames[static_cast<size_t> (i)].sibCentreHz);
    m.sibilantCentreHz = centres.empty() ? 0.0f : percentile (centres, 0.5);
    // Written as a negation so that NaN returns here as well; sibilantVsVowelsDb then keeps its
    // default.
    if (! (m.sibilantCentreHz > 0.0f))
        return;

    // Half an octave each side of the centre against the level of the vowels.
    const int nBands = analyser.getNumBands();
    // For a centre of 7000 Hz the octave runs from about 4950 to 9900 Hz; its top is cut to the
    // last existing band.
    const int lo = bandIndexOf (m.sibilantCentreHz / std::sqrt (2.0));
    const int hi = std::min (bandIndexOf (m.sibilantCentreHz * std::sqrt (2.0)), nBands - 1);
    std::vector<float> sibilantLevels, vowelLevels;
    for (int i = 0; i < numFrames; ++i)
    {
        const auto fi = static_cast<size_t> (i);
        if (marks.sibilant[fi])
        {
            const float* row = analyser.getSpectrumRow (i);
            double sum = 0.0;
            for (int b = lo; b <= hi; ++b)
                sum += power (row[b]);
            // The sum is not divided by the number of bands: this is the total level of the
            // octave, to be set against whole-frame vowel levels.
            sibilantLevels.push_back (powerDb (sum));
        }
        else if (marks.voiced[fi])
        {
            vowelLevels.push_back (frames[fi].levelDb);
        }
    }
    if (! sibilantLevels.empty() && ! vowelLevels.empty())
        m.sibilantVsVowelsDb = percentile (sibilantLevels, 0.5) - percentile (vowelLevels, 0.5);
}
} // namespace

// A sibilant is at least as bright as balanced: as much energy from 4 to 11 kHz as
// from 150 Hz to 2 kHz. A recording whose band ends lower holds only part of
// that range, so the same density gives less energy: the floor is lowered by
// that share. The end is where the long-term spectrum of all frames above 4 kHz
// falls 10 dB below its mean, as a frame's flatness sees it.
float brightFloorDb (const FrameAnalyser& analyser)
{
    const int bands = analyser.getNumBands();
    std::vector<double> sum (static_cast<size_t> (bands), 0.0);
    // Uses each frame, active or not, because markFrames needs this floor before any marks exist.
    for (int i = 0; i < analyser.getNumFrames(); ++i)
    {
        const float* row = analyser.getSpectrumRow (i);
        for (int b = 0; b < bands; ++b)
            sum[static_cast<size_t> (b)] += power (row[b]);
    }
    std::vector<float> spectrumDb (static_cast<size_t> (bands));
    for (size_t b = 0; b < sum.size(); ++b)
        spectrumDb[b] = powerDb (sum[b] / std::max (analyser.getNumFrames(), 1));

    constexpr double from = 4000.0;
    const double top = FrameAnalyser::brightTopHz (analyser.getSampleRate());
    const int held = topHeldBand (spectrumDb.data(), bands, from, top, 10.0f);
    if (held < 0)
        return 0.0f;
    // With a top of 11 kHz, a recording held up to 7.5 kHz has a share of 3500 / 7000 = 0.5, which
    // lowers the floor by about 3 dB. The lower clamp of 0.25 limits the reduction to about 6 dB.
    const double share = std::clamp ((std::min (bandUpperEdgeHz (held), top) - from) / (top - from), 0.25, 1.0);
    return static_cast<float> (10.0 * std::log10 (share));
}

std::vector<SibilantEvent> sibilantEvents (const FrameMarks& marks, double hopSec)
{
    const int numFrames = static_cast<int> (marks.sibilant.size());
    const int longest = static_cast<int> (std::floor (0.4 / hopSec));

    // Runs of sibilant frames, bridging single-frame gaps; long runs are noise, not sibilants.
    std::vector<SibilantEvent> events;
    int run = 0, gap = 0, start = 0;
    // Runs one step past the last frame so that a run still open at the end is closed by the last
    // branch.
    for (int i = 0; i <= numFrames; ++i)
    {
        const bool exists = i < numFrames;
        if (exists && marks.sibilant[static_cast<size_t> (i)])
        {
            if (run == 0)
                start = i;
            ++run;
            // Each sibilant frame clears the gap, so one run can bridge several separate
            // single-frame gaps. The marks 1 1 0 1 0 0 give one event with start 0 and 3 frames;
            // firstFrame + frames is therefore not always the end of the event.
            gap = 0;
        }
        else if (run > 0 && gap < 1 && exists)
        {
            ++gap;
        }
        else
        {
            // Also reached on frames outside a run, where run is 0 and nothing is stored.
            if (run > 0 && run <= longest)
                events.push_back ({ start, run });
            run = 0;
            gap = 0;
        }
    }
    return events;
}

VocalMeasurements measureVocal (const FrameAnalyser& analyser)
{
    VocalMeasurements m;
    const double rate = analyser.getSampleRate();
    m.analysedSeconds = rate > 0.0 ? static_cast<double> (analyser.getSamplesFed()) / rate : 0.0;
    m.clippedSamples = analyser.getClippedSamples();
    m.sampleRate = rate;

    const auto& frames = analyser.getFrames();
    const int numFrames = analyser.getNumFrames();
    if (numFrames < 20)
    {
        m.message = "Not enough audio was analysed. Play at least a few seconds of the vocal.";
        return m;
    }

    FrameMarks marks;
    if (! markFrames (frames, marks, brightFloorDb (analyser)))
    {
        m.message = "Only digital silence was received.";
        return m;
    }
    m.noiseFloorDb = marks.noiseFloorDb;

    const double hopSec = analyser.getHop() / rate;
    m.activeSeconds = marks.activeCount * hopSec;
    if (m.activeSeconds < 3.0)
    {
        // Rounded to a tenth, but never to a "3.0" that would contradict the text.
        char seconds[32];
        std::snprintf (seconds, sizeof (seconds), "%.1f", std::min (m.activeSeconds, 2.94));
        m.message = "Only " + juce::String (seconds) + " s of vocal signal was detected; at least 3 s are needed.";
        return m;
    }

    double activePower = 0.0;
    float maxPeak = 0.0f;
    // The peak is taken over all frames but the power over active ones only, so a loud moment
    // outside the voice still raises peakDb and the crest.
    for (size_t i = 0; i < frames.size(); ++i)
    {
        maxPeak = std::max (maxPeak, frames[i].peak);
        if (marks.active[i])
            activePower += power (frames[i].levelDb);
    }
    m.rmsDb = powerDb (activePower / std::max (marks.activeCount, 1));
    m.peakDb = static_cast<float> (20.0 * std::log10 (maxPeak + 1.0e-9));
    m.crestDb = m.peakDb - m.rmsDb;

    measurePhrases (frames, marks, hopSec, m);

    std::vector<float> pitches;
    // A voiced frame without a pitch estimate is left out, as its zero would drag the percentiles
    // down.
    for (size_t i = 0; i < frames.size(); ++i)
        if (marks.voiced[i] && frames[i].pitchHz > 0.0f)
            pitches.push_back (frames[i].pitchHz);
    if (! pitches.empty())
    {
        // The 5 % point stands in for the minimum, so that a few stray low estimates do not set
        // it.
        m.pitchLowHz = percentile (pitches, 0.05);
        m.pitchMedianHz = percentile (pitches, 0.5);
    }

    m.syllablesPerSecond = static_cast<float> (countSyllables (frames, marks, hopSec) / m.activeSeconds);

    const auto spectrumDb = longTermSpectrum (analyser, marks);
    measureBalance (spectrumDb, m);
    m.spectrumDb = spectrumDb;
    findResonances (analyser, marks, heldBands (spectrumDb, analyser.getNumBands()),
                    m.fixedResonances, m.occasionalResonances);
    measureSibilants (analyser, marks, hopSec, m);

    // A voice without sibilants or pitch still counts as measured; those fields then show that
    // nothing was found.
    m.ok = true;
    return m;
}
} // namespace lirra::learn
