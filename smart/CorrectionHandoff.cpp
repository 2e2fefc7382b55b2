/*
 * Swaps slot indices through one atomic word, so writer, reader and shared word keep hold of three
 * different slots.
 */
#include "smart/CorrectionHandoff.h"

#include <cstddef>

namespace lirra::smart
{
void CorrectionHandoff::publish (const SmartCorrection& correction) noexcept
{
    slots[static_cast<std::size_t> (writerSlot)] = correction;
    // The slot must be filled before this exchange. The first publish stores 6 (slot 2, fresh) and
    // gets slot 1 back.
    const auto old = published.exchange (writerSlot | freshMark);
    writerSlot = old & indexMask;
}

bool CorrectionHandoff::takePublishedCorrection (SmartCorrection& workingCopy) noexcept
{
    if ((published.load() & freshMark) == 0)
        return false;

    // Storing a bare index also clears the fresh mark.
    const auto old = published.exchange (readerSlot);
    readerSlot = old & indexMask;
    workingCopy = slots[static_cast<std::size_t> (readerSlot)];
    return true;
}
} // namespace lirra::smart
