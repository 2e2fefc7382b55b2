#pragma once

#include "learn/FrameFeatures.h"

#include <vector>

namespace lirra::learn
{
// The gates of a capture and which frames pass them.
struct FrameMarks
{
    float noiseFloorDb = -120.0f;   // level of the pauses (see markFrames)
    bool floorFromPauses = false;   // false: no pauses were found, the floor gates nothing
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
//
// Pauses are the quiet class of the frame levels when they divide into two classes
// whose mean levels lie at least 15 dB apart, and half of the quiet frames lie
// within 6 dB of the quietest tenth of them (a steady floor). The noise floor is the 10th
// percentile of the frame levels when at least a tenth of the frames are pauses,
// else the median level of the pauses. A passage without pauses (sung through)
// has no floor to gate with: its noise floor is then the 1st percentile of the
// frame levels, an upper bound, and takes no part in the gates.
//
// A sibilant frame is at least as bright as balanced: its hiLoDb above
// max(brightFloorDb, vowels + 15 dB). brightFloorDb is 0 for a recording that
// holds the whole 4 ... 11 kHz range, lower for one that ends below (see
// brightFloorDb in VocalMeasurements).
bool markFrames (const std::vector<FrameFeatures>& frames, FrameMarks& marks, float brightFloorDb = 0.0f);
} // namespace lirra::learn
