#pragma once

#include <cmath>
#include <limits>

namespace lirra
{
// One step of a glide in the log domain: log value moves (log target - log value) *
// coefficient. The last step is remembered, so a value that has arrived, or that
// is asked the same step again, costs no log and exp.
struct LogGlide
{
    float step (float value, float logTarget, float coefficient) noexcept
    {
        if (! (value == from && logTarget == target))
        {
            from = value;
            target = logTarget;
            const float logNow = std::log (value);
            to = std::exp (logNow + (logTarget - logNow) * coefficient);
        }
        return to;
    }

    // Whether stepping `value` towards `logTarget` leaves it where it is.
    bool holds (float value, float logTarget) const noexcept
    {
        return value == from && logTarget == target && to == from;
    }

    // A new coefficient (another rate) makes the remembered step stale.
    void forget() noexcept { from = std::numeric_limits<float>::quiet_NaN(); }

private:
    float from = std::numeric_limits<float>::quiet_NaN(), target = 0.0f, to = 0.0f;
};
} // namespace lirra
