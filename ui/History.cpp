/*
 * Keeps the newest values by overwriting the oldest slot, which is the one the write index points
 * at.
 */
#include "ui/History.h"

#include <algorithm>

namespace lirra::ui
{
History::History (int length, float fillValue) : values (static_cast<size_t> (std::max (length, 1)), fillValue)
{
}

void History::push (float value) noexcept
{
    values[static_cast<size_t> (write)] = value;
    write = (write + 1) % size();
}

void History::fill (float value) noexcept
{
    std::fill (values.begin(), values.end(), value);
}

float History::operator[] (int i) const noexcept
{
    const auto n = size();
    // The second modulo handles negative i: size 4, write 1, i -3 gives slot 2.
    const auto index = ((write + i) % n + n) % n;
    return values[static_cast<size_t> (index)];
}
} // namespace lirra::ui
