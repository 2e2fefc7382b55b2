#pragma once

namespace lirra
{
// A quadratic soft knee of width `knee` dB around 0: nothing up to -knee/2, then
// (x + knee/2)^2 / (2 knee), then x itself from +knee/2, with matching slopes.
inline float softKnee (float x, float knee) noexcept
{
    const float half = knee * 0.5f;
    if (x <= -half)
        return 0.0f;
    if (x < half)
        return (x + half) * (x + half) / (2.0f * knee);
    return x;
}
} // namespace lirra
