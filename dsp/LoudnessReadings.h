#pragma once

#include <atomic>
#include <cmath>

namespace lirra
{
// The output loudness meter's figures as the audio thread publishes them every
// 100 ms (latest values, plain stores), the true peak of recent chunks as a
// peak-hold field (the reader takes it with an exchange to 0), and the reader's
// request to start the measurement again. Loudness in LUFS, -inf before a window
// is full; range in LU; true peaks linear.
struct LoudnessReadings
{
    std::atomic<float> momentary { -HUGE_VALF }, shortTerm { -HUGE_VALF }, integrated { -HUGE_VALF };
    std::atomic<float> range { 0.0f };
    std::atomic<float> maxMomentary { -HUGE_VALF }, maxShortTerm { -HUGE_VALF };
    std::atomic<float> truePeak { 0.0f };       // largest since the last reset
    std::atomic<float> recentTruePeak { 0.0f }; // peak-hold, taken by the reader
    std::atomic<bool> resetRequested { false };
    std::atomic<float> levelMatchDb { 0.0f };   // the level match's offset of the output gain, latest
};
} // namespace lirra
