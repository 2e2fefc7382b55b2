#pragma once

#include <vector>

namespace lirra::learn
{
// Real-input FFT of a power-of-two size N, in the layout and scaling of the
// framework's real-only transforms: the forward transform is unscaled and leaves
// bins 0 ... N/2 as (re, im) pairs; the inverse takes such pairs (bins 0 ... N/2,
// the rest being their mirror) and returns N real values scaled by 1/N. Both work
// in place on a buffer of N + 2 floats at least.
//
// Computed as a complex transform of N/2 points (the even samples as real parts,
// the odd ones as imaginary parts), radix 2 with the twiddles in a table and the
// butterflies of a stage four at a time where SSE2 is there. Allocates only in
// prepare.
class RealFft
{
public:
    void prepare (int order);
    int getSize() const noexcept { return size; }

    void forward (float* data) noexcept;
    void inverse (float* data) noexcept;

private:
    void transform (bool inverse) noexcept;

    int size = 0, half = 0;
    std::vector<int> reversed;          // bit-reversed index of each of the N/2 points
    std::vector<float> twiddleRe, twiddleIm; // stage by stage: exp (-i pi j / h), j < h, h = 1, 2, 4 ...
    std::vector<float> splitRe, splitIm;     // exp (-2 pi i k / N), k <= N/4, for the real split
    std::vector<float> re, im;          // the N/2 complex points, real and imaginary parts apart
};
} // namespace lirra::learn
