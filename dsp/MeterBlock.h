#pragma once

#include <atomic>

namespace lirra
{
// Values the audio thread publishes for the editor. Peak-hold fields are raised
// with an atomic maximum and taken by the reader with an exchange to 0, so nothing
// published between two reads is lost. Latest fields are plain stores.
struct MeterBlock
{
    std::atomic<bool> analyserEnabled { false };

    // Peak-hold.
    std::atomic<float> inPeakL { 0.0f }, inPeakR { 0.0f }, inRms { 0.0f };
    std::atomic<float> outPeakL { 0.0f }, outPeakR { 0.0f };
    std::atomic<float> dynGr1 { 0.0f }, dynGr2 { 0.0f };
    std::atomic<float> deEssReduction { 0.0f };
    std::atomic<float> compGr { 0.0f }, compInPeak { 0.0f }, compOutPeak { 0.0f };

    // Latest.
    std::atomic<float> deEssLevel { 0.0f }, deEssThreshold { 0.0f };
    std::atomic<float> compLevel { 0.0f }, compAutoMakeup { 0.0f };

    static void raise (std::atomic<float>& field, float value) noexcept
    {
        float current = field.load (std::memory_order_relaxed);
        while (value > current && ! field.compare_exchange_weak (current, value, std::memory_order_relaxed))
        {
        }
    }

    static float take (std::atomic<float>& field) noexcept
    {
        return field.exchange (0.0f, std::memory_order_relaxed);
    }

    static void store (std::atomic<float>& field, float value) noexcept
    {
        field.store (value, std::memory_order_relaxed);
    }
};
} // namespace lirra
