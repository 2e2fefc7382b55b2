/*
 * A lock-free ring buffer between one writing and one reading thread. push() advances only the
 * written counter, while pop() and clear() advance only the read counter. Both counters run on
 * without being reduced to the buffer size: their difference is the fill level, and the mask turns
 * them into positions.
 */
#include "dsp/SampleFifo.h"

#include <algorithm>

namespace lirra
{
namespace
{
// The mask needs a power of two: 1000 gives 1024, and zero or less gives 1.
std::uint32_t nextPowerOfTwo (int n)
{
    std::uint32_t size = 1;
    while (size < static_cast<std::uint32_t> (std::max (n, 1)))
        size <<= 1;
    return size;
}
} // namespace

SampleFifo::SampleFifo (int requested)
    : buffer (new float[nextPowerOfTwo (requested)]()),
      mask (nextPowerOfTwo (requested) - 1)
{
}

void SampleFifo::push (const float* samples, int n) noexcept
{
    if (n <= 0)
        return;

    const auto w = written.load (std::memory_order_relaxed);
    const auto r = read.load (std::memory_order_acquire);
    // With 1024 slots, w = 1000 and r = 100 leave 124 free. A push of 200 then writes 24 at the
    // end and 100 from the start, and counts the last 76 as dropped.
    const auto free = (mask + 1) - (w - r);
    const auto k = std::min (free, static_cast<std::uint32_t> (n));

    // In at most two runs: to the end of the buffer, then from its start.
    const auto start = w & mask;
    const auto first = std::min (k, (mask + 1) - start);
    std::copy (samples, samples + first, buffer.get() + start);
    std::copy (samples + first, samples + k, buffer.get());

    // Published after the copies, so a reader that sees the new count also sees the samples.
    written.store (w + k, std::memory_order_release);

    if (k < static_cast<std::uint32_t> (n))
        dropped.fetch_add (static_cast<std::uint32_t> (n) - k, std::memory_order_relaxed);
}

int SampleFifo::pop (float* destination, int maxSamples) noexcept
{
    if (maxSamples <= 0)
        return 0;

    const auto r = read.load (std::memory_order_relaxed);
    const auto w = written.load (std::memory_order_acquire);
    const auto k = std::min (w - r, static_cast<std::uint32_t> (maxSamples));

    const auto start = r & mask;
    const auto first = std::min (k, (mask + 1) - start);
    std::copy (buffer.get() + start, buffer.get() + start + first, destination);
    std::copy (buffer.get(), buffer.get() + (k - first), destination + first);

    // Frees the slots only once they are copied out; earlier, push() could overwrite them.
    read.store (r + k, std::memory_order_release);
    return static_cast<int> (k);
}

int SampleFifo::available() const noexcept
{
    return static_cast<int> (written.load (std::memory_order_acquire) - read.load (std::memory_order_relaxed));
}

void SampleFifo::clear() noexcept
{
    // Belongs to the reading side, as it stores the read counter.
    read.store (written.load (std::memory_order_acquire), std::memory_order_release);
}
} // namespace lirra
