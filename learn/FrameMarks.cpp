#include "learn/FrameMarks.h"

#include "learn/SemitoneBands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirra::learn
{
namespace
{
constexpr float silentFrameDb = -119.0f;

// Pauses are a class of quiet frames at least this far below the voice, most of
// them at one steady level: half of them within this of their 10th percentile.
constexpr double pauseSeparationDb = 15.0;
constexpr double pauseSpreadDb = 6.0;

// Where the frame levels (ascending) divide best into a quiet and a loud class:
// the split with the largest between-class variance (Otsu's method).
struct LevelSplit
{
    size_t quietCount = 0;
    double quietMeanDb = 0.0, loudMeanDb = 0.0;
};

LevelSplit splitLevels (const std::vector<float>& sorted)
{
    const size_t n = sorted.size();
    double total = 0.0;
    for (auto v : sorted)
        total += v;

    LevelSplit best;
    double bestVariance = -1.0, quietSum = 0.0;
    for (size_t k = 1; k < n; ++k)
    {
        quietSum += sorted[k - 1];
        if (sorted[k] == sorted[k - 1])
            continue;
        const double quietMean = quietSum / static_cast<double> (k);
        const double loudMean = (total - quietSum) / static_cast<double> (n - k);
        const double w = static_cast<double> (k) / static_cast<double> (n);
        const double variance = w * (1.0 - w) * (loudMean - quietMean) * (loudMean - quietMean);
        if (variance > bestVariance)
        {
            bestVariance = variance;
            best = { k, quietMean, loudMean };
        }
    }
    return best;
}

// The entry at floor((count - 1) q + 0.5) of the first `count` (> 0) entries of an ascending list.
float sortedPercentile (const std::vector<float>& sorted, size_t count, double q)
{
    return sorted[static_cast<size_t> (std::floor (static_cast<double> (count - 1) * q + 0.5))];
}

// Where the level of the pauses lies, and whether there are any.
void findNoiseFloor (std::vector<float> levels, FrameMarks& marks)
{
    std::sort (levels.begin(), levels.end());
    const size_t n = levels.size();
    const auto split = splitLevels (levels);
    const size_t quiet = split.quietCount;

    marks.floorFromPauses = quiet >= 3 && split.loudMeanDb - split.quietMeanDb >= pauseSeparationDb
                         && sortedPercentile (levels, quiet, 0.5) - sortedPercentile (levels, quiet, 0.1) <= pauseSpreadDb;

    const float tenth = sortedPercentile (levels, n, 0.1);
    if (! marks.floorFromPauses)
        marks.noiseFloorDb = sortedPercentile (levels, n, 0.01);  // no pauses: the floor lies below every frame
    else if (tenth <= levels[quiet - 1])
        marks.noiseFloorDb = tenth;                                // the quietest tenth of the frames are pauses
    else
        marks.noiseFloorDb = sortedPercentile (levels, quiet, 0.5);  // fewer pauses: their median
}
} // namespace

bool markFrames (const std::vector<FrameFeatures>& frames, FrameMarks& marks, float brightFloorDb)
{
    marks = {};

    std::vector<float> levels;
    levels.reserve (frames.size());
    for (const auto& f : frames)
        if (f.levelDb > silentFrameDb)
            levels.push_back (f.levelDb);

    if (levels.empty())
        return false;

    marks.topLevelDb = percentile (levels, 0.99);
    findNoiseFloor (std::move (levels), marks);

    // 40 dB under the loudest frames, but clear of the noise floor of the pauses.
    constexpr float none = -std::numeric_limits<float>::infinity();
    const float activityFloor = marks.floorFromPauses ? marks.noiseFloorDb + 10.0f : none;
    const float sibilantFloor = marks.floorFromPauses ? marks.noiseFloorDb + 8.0f : none;
    marks.activityGate = std::max ({ -70.0f, marks.topLevelDb - 40.0f, activityFloor });

    const size_t n = frames.size();
    marks.active.assign (n, false);
    marks.voiced.assign (n, false);
    marks.sibilant.assign (n, false);

    std::vector<float> voicedHiLo;
    for (size_t i = 0; i < n; ++i)
    {
        if (frames[i].levelDb > marks.activityGate)
        {
            marks.active[i] = true;
            ++marks.activeCount;
            if (frames[i].clarity > 0.45f)
            {
                marks.voiced[i] = true;
                ++marks.voicedCount;
                voicedHiLo.push_back (frames[i].hiLoDb);
            }
        }
    }

    marks.vowelHiLoDb = voicedHiLo.empty() ? -20.0f : percentile (voicedHiLo, 0.5);
    marks.sibilantGate = std::max ({ -75.0f, marks.topLevelDb - 45.0f, sibilantFloor });

    // Noisy and much brighter than the vowels, never darker than balanced.
    const float hiLoNeeded = std::max (std::min (brightFloorDb, 0.0f), marks.vowelHiLoDb + 15.0f);
    for (size_t i = 0; i < n; ++i)
    {
        const auto& f = frames[i];
        if (f.levelDb > marks.sibilantGate && f.clarity < 0.35f && f.flatness > 0.2f && f.hiLoDb > hiLoNeeded)
        {
            marks.sibilant[i] = true;
            ++marks.sibilantCount;
        }
    }

    return true;
}
} // namespace lirra::learn
