#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>

namespace lirra
{
// The output loudness meter's figures as its worker publishes them every 100 ms
// (latest values, plain stores), the true peak of recent chunks as a peak-hold
// field (the reader takes it with an exchange to 0), and the reader's request to
// start the measurement again. Loudness in LUFS, -inf before a window is full;
// range in LU; true peaks linear. The engine writes the rate it was prepared at and
// counts its preparations, so the worker measures at the right rate from the start.
struct LoudnessReadings
{
    std::atomic<float> momentary { -HUGE_VALF }, shortTerm { -HUGE_VALF }, integrated { -HUGE_VALF };
    std::atomic<float> range { 0.0f };
    std::atomic<float> maxMomentary { -HUGE_VALF }, maxShortTerm { -HUGE_VALF };
    std::atomic<float> truePeak { 0.0f };       // largest since the last reset
    std::atomic<float> recentTruePeak { 0.0f }; // peak-hold, taken by the reader
    std::atomic<double> measuredSeconds { 0.0 }; // of audio since the last restart
    std::atomic<bool> resetRequested { false };
    std::atomic<float> levelMatchDb { 0.0f };   // the level match's offset of the output gain, latest
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<std::uint32_t> preparations { 0 };
};
} // namespace lirra
