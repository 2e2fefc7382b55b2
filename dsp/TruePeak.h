#pragma once

#include <array>

namespace lirra
{
// Peak of the signal between its samples: four times oversampled through a
// windowed-sinc interpolator (the samples themselves are one of the four phases).
// One channel; no allocation, state is a short history.
class TruePeak
{
public:
    static constexpr int factor = 4;
    static constexpr int taps = 16; // per phase

    TruePeak();

    void reset() noexcept;

    // Largest absolute value of the oversampled signal over n new samples.
    float process (const float* x, int n) noexcept;

private:
    // Phases 1..3 (phase 0 is the sample itself, delayed by taps / 2).
    alignas (16) std::array<std::array<float, taps>, factor - 1> phases {};
    // History written twice, so that a window of `taps` is always contiguous.
    alignas (16) std::array<float, 2 * taps> history {};
    int position = 0;
};
} // namespace lirra
