#pragma once

#include <array>

namespace lirra
{
// Peak of the signal between its samples: four times oversampled through a
// windowed-sinc interpolator (the samples themselves are one of the four phases).
// One channel; no allocation, state is a short history.
//
// The oversampled peak between two samples is looked for only on either side of a
// local maximum of |x| within 6 dB of the call's sample peak: a band-limited signal
// peaks beside its largest samples, and no interpolated value exceeds them by more
// than that. So a call costs little more than a pass over the samples.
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
    static constexpr int piece = 512;

    float processPiece (const float* x, int n) noexcept;
    float between (const float* window) const noexcept;

    // Phases 1..3 (phase 0 is the sample itself, delayed by taps / 2).
    alignas (16) std::array<std::array<float, taps>, factor - 1> phases {};
    // The last taps samples, then the piece being measured.
    alignas (16) std::array<float, taps + piece> line {};
};
} // namespace lirra
