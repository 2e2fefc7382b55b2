#pragma once

#include "learn/FrameAnalyser.h"
#include "learn/VocalMeasurements.h"

#include <vector>

namespace lirra::learn
{
// What a capture held over time, for drawing: the level of each analysis frame
// and the sibilant events, as the measurement marks them.
struct LearnTimeline
{
    double hopSeconds = 0.0;        // frame i starts at i * hopSeconds
    std::vector<float> levelsDb;
    std::vector<SibilantEvent> sibilants;
};

LearnTimeline makeLearnTimeline (const FrameAnalyser& analyser);
} // namespace lirra::learn
