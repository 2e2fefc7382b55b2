#pragma once

#include <algorithm>
#include <cmath>

namespace lirra::ui
{
// (value - bottom) / span clamped to 0..1, with NaN at the bottom: a scale of a
// view never places a point outside its plot, whatever float it is handed.
inline float clampedFraction (float value, float bottom, float span) noexcept
{
    const auto fraction = (value - bottom) / span;
    return std::isnan (fraction) ? 0.0f : std::clamp (fraction, 0.0f, 1.0f);
}

// One decimal for display, without a "-0.0" for values that round to zero and
// with non-finite values shown as 0.
inline float displayableOneDecimal (float value) noexcept
{
    if (! std::isfinite (value))
        return 0.0f;
    const auto rounded = std::round (value * 10.0f) / 10.0f;
    return rounded == 0.0f ? 0.0f : rounded;
}
} // namespace lirra::ui
