#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace lirra
{
// Single-producer single-consumer queue of float samples. The producer never
// waits: samples that do not fit are dropped (the newest first) and counted.
class SampleFifo
{
public:
    // Capacity is rounded up to a power of two.
    explicit SampleFifo (int capacity);

    int capacity() const noexcept { return static_cast<int> (mask + 1); }

    // Producer side.
    void push (const float* samples, int n) noexcept;

    // Consumer side: copies up to `maxSamples` available samples, returns how many.
    int pop (float* destination, int maxSamples) noexcept;
    int available() const noexcept;
    // Consumer side: discards everything queued.
    void clear() noexcept;

    std::uint32_t droppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }
    void resetDroppedCount() noexcept { dropped.store (0, std::memory_order_relaxed); }

private:
    std::unique_ptr<float[]> buffer;
    std::uint32_t mask = 0;
    std::atomic<std::uint32_t> written { 0 };
    std::atomic<std::uint32_t> read { 0 };
    std::atomic<std::uint32_t> dropped { 0 };
};
} // namespace lirra
