#pragma once

#include <cmath>
#include <limits>

namespace lirra
{
// One step of a glide in the log domain: log value moves (log target - log value) *
// coefficient (value and target positive). The target's logarithm and the last
// step are remembered, so a target that holds costs no log, and a value that has
// arrived, or that is asked the same step again, no log and exp.
struct LogGlide
{
    float step (float value, float target, float coefficient) noexcept
    {
        if (! (target == targetValue))
        {
            targetValue = target;
            logTarget = std::log (target);
            from = nan;
        }
        if (! (value == from))
        {
            from = value;
            const float logNow = std::log (value);
            to = std::exp (logNow + (logTarget - logNow) * coefficient);
        }
        return to;
    }

    // Whether stepping `value` towards `target` leaves it where it is.
    bool holds (float value, float target) const noexcept
    {
        return value == from && target == targetValue && to == from;
    }

    // A new coefficient (another rate) makes the remembered step stale.
    void forget() noexcept { from = nan; }

private:
    static constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    float targetValue = nan, logTarget = 0.0f;
    float from = nan, to = 0.0f;
};
} // namespace lirra
