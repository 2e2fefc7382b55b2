#include "ui/ChainSlot.h"

#include <cmath>

namespace lirra::ui
{
bool ChainSlot::looksDifferentFrom (const ChainSlot& other) const noexcept
{
    if (title != other.title || detail != other.detail || offDetail != other.offDetail || on != other.on
        || dotSubject != other.dotSubject || dimmed != other.dimmed || badge != other.badge)
        return true;
    // A bar appearing or leaving (NaN counts as no bar) is a change too.
    const auto bar = activity >= 0.0f, otherBar = other.activity >= 0.0f;
    if (bar != otherBar)
        return true;
    return bar && std::abs (activity - other.activity) > 0.003f;
}
} // namespace lirra::ui
