/*
 * Derives level gates from the capture's own loudness spread, then marks frames in two passes. The
 * first finds active and voiced frames. The second needs the median brightness of those voiced
 * frames before it can tell sibilants from vowels.
 */
#include "smart/FrameMarks.h"

#include "smart/SemitoneBands.h"

#include <algorithm>

namespace lirra::smart
{
bool markFrames (const std::vector<FrameFeatures>& frames, FrameMarks& marks)
{
    marks = {};

    std::vector<float> levels;
    levels.reserve (frames.size());
    // Silent stretches are left out so they cannot drag the noise floor down; a NaN level fails
    // the test as well.
    for (const auto& f : frames)
        if (f.levelDb > -119.0f)
            levels.push_back (f.levelDb);

    if (levels.empty())
        return false;

    // percentile reorders levels, which is harmless since frame order no longer matters here. With
    // a floor of -60 and a top of -10 the activity gate becomes -50 and the sibilant gate -52.
    marks.noiseFloorDb = percentile (levels, 0.1);
    marks.topLevelDb = percentile (levels, 0.99);

    // 40 dB under the loudest frames, but clear of the noise floor.
    marks.activityGate = std::max ({ -70.0f, marks.topLevelDb - 40.0f, marks.noiseFloorDb + 10.0f });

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

    // Without voiced frames the assumed -20 makes hiLoNeeded 0; a median of -8 would ask for more
    // than 7 dB.
    marks.vowelHiLoDb = voicedHiLo.empty() ? -20.0f : percentile (voicedHiLo, 0.5);
    marks.sibilantGate = std::max ({ -75.0f, marks.topLevelDb - 45.0f, marks.noiseFloorDb + 8.0f });

    // Noisy and much brighter than the vowels, never darker than balanced.
    const float hiLoNeeded = std::max (0.0f, marks.vowelHiLoDb + 15.0f);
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
} // namespace lirra::smart
