#pragma once

#include "smart/FrameFeatures.h"

#include <vector>

namespace lirra::smart
{
// The gates of a capture and which frames pass them.
struct FrameMarks
{
    float noiseFloorDb = -120.0f;   // 10th percentile of the frame levels
    float topLevelDb = -120.0f;     // 99th percentile of the frame levels
    float activityGate = -70.0f;
    float vowelHiLoDb = -20.0f;     // median hiLoDb of the voiced frames
    float sibilantGate = -75.0f;

    std::vector<bool> active;       // level above the activity gate
    std::vector<bool> voiced;       // active and clearly pitched
    std::vector<bool> sibilant;     // above the sibilant gate, noisy and bright (need not be active)
    int activeCount = 0, voicedCount = 0, sibilantCount = 0;
};

// Frames at -119 dB or below count as digital silence; returns false, with
// nothing marked, when every frame is silent.
bool markFrames (const std::vector<FrameFeatures>& frames, FrameMarks& marks);
} // namespace lirra::smart
