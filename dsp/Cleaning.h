#pragma once

#include <cmath>

namespace lirra
{
// A state that is not finite, or below the floor (tiny or negative), becomes zero,
// so that faults and denormals do not live on. The floor is compared in its own
// type (a float state against a double floor compares as double).
template <typename T, typename Floor>
T tinyToZero (T v, Floor floor) noexcept
{
    return std::isfinite (v) && v >= floor ? v : T (0);
}

template <typename T>
T finiteOrZero (T v) noexcept
{
    return std::isfinite (v) ? v : T (0);
}
} // namespace lirra
