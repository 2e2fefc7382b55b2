#pragma once

#include <cmath>

namespace lirra
{
// A click-free switch: moves linearly to its target over `length` samples from
// wherever it stands.
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int length = 1;

    // Length in samples for a time in milliseconds (at least 1).
    static int lengthFor (double sampleRate, double ms) noexcept
    {
        const int samples = static_cast<int> (sampleRate * ms * 0.001);
        return samples < 2 ? 1 : samples;
    }

    void setLength (int samples) noexcept { length = samples < 1 ? 1 : samples; }

    void setTarget (float newTarget) noexcept
    {
        // `!(a == b)` so that a NaN comparison counts as a change.
        if (! (newTarget == target))
        {
            target = newTarget;
            step = (newTarget - current) / static_cast<float> (length);
        }
    }

    float advance() noexcept
    {
        if (current != target)
            current += step;

        if ((step > 0.0f && current >= target) || (step < 0.0f && current <= target) || step == 0.0f)
            current = target;

        return current;
    }

    void settle (float value) noexcept
    {
        current = target = value;
        step = 0.0f;
    }

    void restart (float from, float to) noexcept
    {
        current = from;
        target = to;
        step = (to - from) / static_cast<float> (length);
    }

    bool isSettled() const noexcept { return current == target; }
    bool isSettledAt (float value) const noexcept { return current == value && target == value; }
};
} // namespace lirra
