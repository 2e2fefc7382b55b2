#pragma once

#include "dsp/LoudnessMeter.h"
#include "dsp/LoudnessReadings.h"
#include "dsp/SampleFifo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace lirra
{
// Runs the output loudness meter off the audio thread: "TVN Lirra LOUDNESS", at low
// priority, wakes every 5 ms, drains the engine's interleaved output frames into
// the meter and publishes its figures. It starts the measurement again when the
// editor asks or the engine was prepared anew (at the rate it was prepared at).
class LoudnessWorker : private juce::Thread
{
public:
    static constexpr int wakeIntervalMs = 5;

    LoudnessWorker (SampleFifo& frames, LoudnessReadings& readings);
    ~LoudnessWorker() override;

    // Frames the queue could not take (the worker fell behind), since construction.
    std::uint32_t droppedFrames() const noexcept { return queue.droppedCount() / 2; }

private:
    void run() override;
    void drain() noexcept;
    void publish() noexcept;

    SampleFifo& queue;
    LoudnessReadings& readings;
    LoudnessMeter meter;
    std::uint32_t preparedAt = 0;
    std::vector<float> frames, left, right;
};
} // namespace lirra
