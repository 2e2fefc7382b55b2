#include "plugin/LoudnessWorker.h"

#include "dsp/MeterBlock.h"

#include <algorithm>

namespace lirra
{
namespace
{
constexpr int piece = 2048; // frames per pass through the meter
} // namespace

LoudnessWorker::LoudnessWorker (SampleFifo& f, LoudnessReadings& r)
    : juce::Thread ("TVN Lirra LOUDNESS"), queue (f), readings (r),
      frames (2 * piece), left (piece), right (piece)
{
    preparedAt = readings.preparations.load();
    meter.prepare (readings.sampleRate.load());
    startThread (juce::Thread::Priority::low);
}

LoudnessWorker::~LoudnessWorker()
{
    stopThread (-1);
}

void LoudnessWorker::run()
{
    while (! threadShouldExit())
    {
        drain();
        wait (wakeIntervalMs);
    }
}

void LoudnessWorker::drain() noexcept
{
    // A new preparation starts the measurement at the new rate. The few frames still
    // queued from before it (at most one wake's worth in real time) are measured with
    // it: the audio after the preparation may already follow them in the queue.
    const auto prepared = readings.preparations.load();
    const bool restart = prepared != preparedAt || readings.resetRequested.exchange (false);
    if (prepared != preparedAt)
    {
        preparedAt = prepared;
        meter.prepare (readings.sampleRate.load());
    }
    else if (restart)
    {
        meter.reset();
    }

    bool moved = restart;
    for (;;)
    {
        // Whole frames only: the engine pushes pairs, so what is queued is even.
        const int got = queue.pop (frames.data(), 2 * piece) / 2;
        if (got == 0)
            break;
        for (int i = 0; i < got; ++i)
        {
            left[static_cast<size_t> (i)] = frames[static_cast<size_t> (2 * i)];
            right[static_cast<size_t> (i)] = frames[static_cast<size_t> (2 * i + 1)];
        }
        moved = meter.process (left.data(), right.data(), got) || moved;
        MeterBlock::raise (readings.recentTruePeak, meter.lastTruePeak());
        MeterBlock::store (readings.truePeak, meter.readings().truePeak);
    }
    if (moved)
        publish();
    readings.measuredSeconds.store (meter.readings().seconds);
}

void LoudnessWorker::publish() noexcept
{
    const auto& v = meter.readings();
    MeterBlock::store (readings.truePeak, v.truePeak);
    MeterBlock::store (readings.momentary, static_cast<float> (v.momentary));
    MeterBlock::store (readings.shortTerm, static_cast<float> (v.shortTerm));
    MeterBlock::store (readings.integrated, static_cast<float> (v.integrated));
    MeterBlock::store (readings.range, static_cast<float> (v.range));
    MeterBlock::store (readings.maxMomentary, static_cast<float> (v.maxMomentary));
    MeterBlock::store (readings.maxShortTerm, static_cast<float> (v.maxShortTerm));
}
} // namespace lirra
