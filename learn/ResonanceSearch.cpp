#include "learn/ResonanceSearch.h"

#include "learn/FrameAnalyser.h"
#include "learn/FrameMarks.h"

#include <algorithm>
#include <cmath>

namespace lirra::learn
{
namespace
{
// Bands of the local mean on each side; the search keeps this far from the ends.
constexpr int reach = 6;

// A voice's partials stand at least two bands apart, each a narrow peak of its
// own, up to the 8th (9/8 is just over two semitones): harmonics up to it are
// the voice, not a resonance.
constexpr int resolvedHarmonics = 8;
} // namespace

void findResonances (const FrameAnalyser& analyser, const FrameMarks& marks, BandSpan held,
                     std::vector<Resonance>& fixed, std::vector<Resonance>& occasional)
{
    fixed.clear();
    occasional.clear();

    const auto& frames = analyser.getFrames();
    const int numFrames = analyser.getNumFrames();
    const int nBands = analyser.getNumBands();
    if (nBands <= 2 * reach || analyser.getSampleRate() <= 0.0)
        return;

    // The bands searched: `reach` inside both ends of the existing and of the held bands.
    const int lowest = std::max (reach, held.first + reach);
    const int highest = std::min (nBands - reach - 1, held.last - reach);

    const double hopSec = analyser.getHop() / analyser.getSampleRate();
    const int segLen = std::max (static_cast<int> (std::lround (0.5 / hopSec)), 4);

    const auto bands = static_cast<size_t> (nBands);
    std::vector<int> count (bands, 0);
    std::vector<double> promSum (bands, 0.0);
    std::vector<double> minPitch (bands, 1.0e9), maxPitch (bands, 0.0);
    std::vector<double> sum (bands);
    std::vector<double> segment (bands);
    std::vector<float> pitches;
    pitches.reserve (static_cast<size_t> (segLen));
    int usable = 0;

    for (int start = 0; start + segLen <= numFrames; start += segLen)
    {
        std::fill (sum.begin(), sum.end(), 0.0);
        pitches.clear();
        int k = 0;
        for (int i = start; i < start + segLen; ++i)
        {
            const auto fi = static_cast<size_t> (i);
            if (! marks.active[fi] || marks.sibilant[fi])
                continue;

            ++k;
            const float* row = analyser.getSpectrumRow (i);
            for (size_t b = 0; b < bands; ++b)
                sum[b] += std::pow (10.0, row[b] / 10.0);
            if (marks.voiced[fi] && frames[fi].pitchHz > 0.0f)
                pitches.push_back (frames[fi].pitchHz);
        }

        // At least 60 % of the segment must be voice.
        if (k * 10 < 6 * segLen)
            continue;

        ++usable;
        double g = 0.0, pLo = 0.0, pHi = 0.0;
        if (static_cast<int> (pitches.size()) * 3 >= k)
        {
            g = percentile (pitches, 0.5);
            pLo = percentile (pitches, 0.05);
            pHi = percentile (pitches, 0.95);
        }

        for (size_t b = 0; b < bands; ++b)
            segment[b] = 10.0 * std::log10 (sum[b] / k + 1.0e-20);

        for (int b = lowest; b <= highest; ++b)
        {
            const auto bi = static_cast<size_t> (b);
            double localSum = 0.0;
            int localCount = 0;
            for (int i = b - reach; i <= b + reach; ++i)
            {
                if (i < 0 || i >= nBands || std::abs (i - b) < 2)
                    continue;
                localSum += segment[static_cast<size_t> (i)];
                ++localCount;
            }
            const double localMean = localCount > 0 ? localSum / localCount : segment[bi];
            const double prominence = segment[bi] - localMean;

            // Stands out of its neighbourhood and is narrow: clear of the bands two away.
            const bool isPeak = prominence >= 5.0
                             && segment[bi] - std::max (segment[bi - 2], segment[bi + 2]) >= 4.0
                             && segment[bi] >= segment[bi - 1]
                             && segment[bi] >= segment[bi + 1];
            if (! isPeak)
                continue;

            const double f = bandCentreHz (b);
            bool harmonic = false;
            if (g > 0.0)
                for (int h = 1; h <= resolvedHarmonics && ! harmonic; ++h)
                    harmonic = f > 0.97 * h * pLo && f < 1.03 * h * pHi;
            if (harmonic)
                continue;

            ++count[bi];
            promSum[bi] += prominence;
            if (g > 0.0)
            {
                minPitch[bi] = std::min (minPitch[bi], g);
                maxPitch[bi] = std::max (maxPitch[bi], g);
            }
        }
    }

    if (usable < 4)
        return;

    for (int b = lowest; b <= highest; ++b)
    {
        const auto bi = static_cast<size_t> (b);
        const double f = bandCentreHz (b);
        if (f < 150.0 || f > 8000.0)
            continue;

        const int c = count[bi];
        if (c <= 0 || c < count[bi - 1] || c < count[bi + 1])
            continue;

        // A peak may fall into either of two neighbouring bands from segment to segment.
        const double fraction = std::min (c + std::max (count[bi - 1], count[bi + 1]), usable)
                              / static_cast<double> (usable);

        // A peak seen at one pitch only may be a harmonic of that note.
        if (maxPitch[bi] > 0.0 && (maxPitch[bi] < 1.08 * minPitch[bi] || c < 2))
            continue;

        const Resonance r { static_cast<float> (f), static_cast<float> (promSum[bi] / c), static_cast<float> (fraction) };
        if (fraction >= 0.6)
            fixed.push_back (r);
        else if (fraction >= 0.12 && f >= 300.0)
            occasional.push_back (r);
    }

    auto byProminence = [] (const Resonance& a, const Resonance& b) { return a.prominenceDb > b.prominenceDb; };
    std::stable_sort (fixed.begin(), fixed.end(), byProminence);
    std::stable_sort (occasional.begin(), occasional.end(), byProminence);
}
} // namespace lirra::learn
