#pragma once

#include "smart/SmartCorrection.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace lirra::smart
{
// Triple buffer carrying the applied correction from the message thread (one
// writer) to the audio thread (one reader). The shared word holds the slot most
// recently published in its low two bits and a fresh mark (4) until the reader
// has taken it. Each side owns one slot outright, so neither ever waits.
class CorrectionHandoff
{
public:
    CorrectionHandoff() noexcept = default;

    // Writer side: copies the record into the writer's slot and publishes it.
    void publish (const SmartCorrection& correction) noexcept;

    // Reader side, audio thread: when a fresh record is published, takes its slot
    // and copies it into workingCopy. One load per call, and one exchange plus a
    // fixed-size copy only when something new is there; no lock, no allocation.
    bool takePublishedCorrection (SmartCorrection& workingCopy) noexcept;

private:
    static constexpr std::int32_t freshMark = 4;
    static constexpr std::int32_t indexMask = 3;

    std::array<SmartCorrection, 3> slots {};
    std::atomic<std::int32_t> published { 1 };
    std::int32_t writerSlot = 2;
    std::int32_t readerSlot = 0;

    static_assert (std::atomic<std::int32_t>::is_always_lock_free);
};
} // namespace lirra::smart
