#include "dsp/TruePeak.h"

#include "dsp/BlockOps.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279;
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}
} // namespace

TruePeak::TruePeak()
{
    // h[m] = sinc ((m - c) / 4) * kaiser (m), m = 0 .. 4 taps, centre c = 2 taps.
    // The zeros of the sinc fall on the other samples, so phase 0 is the input.
    constexpr double beta = 7.0;
    constexpr int length = factor * taps + 1;
    constexpr double centre = (length - 1) / 2.0;
    const double norm = besselI0 (beta);
    for (int p = 1; p < factor; ++p)
    {
        for (int k = 0; k < taps; ++k)
        {
            const int m = factor * k + p;
            const double t = (m - centre) / factor;
            const double sinc = std::sin (pi * t) / (pi * t);
            const double w = (m - centre) / centre;
            const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - w * w))) / norm;
            // Reversed, so that the newest sample meets the last coefficient.
            phases[static_cast<size_t> (p - 1)][static_cast<size_t> (taps - 1 - k)] = static_cast<float> (sinc * window);
        }
    }
}

void TruePeak::reset() noexcept
{
    line.fill (0.0f);
}

float TruePeak::process (const float* x, int n) noexcept
{
    float largest = 0.0f;
    for (int done = 0; done < n; done += piece)
        largest = std::max (largest, processPiece (x + done, std::min (piece, n - done)));
    return largest;
}

float TruePeak::between (const float* w) const noexcept
{
    // The three phases between w[taps / 2 - 1] and w[taps / 2], w holding taps samples.
#if LIRRA_SSE2_LOOPS
    __m128 a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
    for (int k = 0; k < taps; k += 4)
    {
        const __m128 v = _mm_loadu_ps (w + k);
        a1 = _mm_add_ps (a1, _mm_mul_ps (_mm_load_ps (phases[0].data() + k), v));
        a2 = _mm_add_ps (a2, _mm_mul_ps (_mm_load_ps (phases[1].data() + k), v));
        a3 = _mm_add_ps (a3, _mm_mul_ps (_mm_load_ps (phases[2].data() + k), v));
    }
    // The three phases' sums in lanes 0..2.
    __m128 spare = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS (a1, a2, a3, spare);
    const __m128 sums = _mm_add_ps (_mm_add_ps (a1, a2), _mm_add_ps (a3, spare));
    return blocks::largestLane (blocks::absOf (sums));
#else
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
    for (int k = 0; k < taps; ++k)
    {
        p1 += phases[0][static_cast<size_t> (k)] * w[k];
        p2 += phases[1][static_cast<size_t> (k)] * w[k];
        p3 += phases[2][static_cast<size_t> (k)] * w[k];
    }
    return std::max ({ std::abs (p1), std::abs (p2), std::abs (p3) });
#endif
}

float TruePeak::processPiece (const float* x, int n) noexcept
{
    float* const data = line.data();
    std::copy (x, x + n, data + taps);

    // The samples' own peak first: only local maxima of |x| above half of it are
    // looked at between samples.
    const float samplePeak = blocks::peakOf (x, n, 0.0f);
    const float threshold = samplePeak * 0.5f;
    float largest = samplePeak;

    // The interval after data[k] is interpolated by the window starting at
    // data[k - c + 1]; the samples that reach the window's middle in this call are
    // k = c .. c + n - 1 (the first c of them came with the last call).
    constexpr int c = taps / 2;
    const auto atLocalMaximum = [&] (int k)
    {
        largest = std::max ({ largest, between (data + k - c), between (data + k - c + 1) });
    };
    int k = c;
#if LIRRA_SSE2_LOOPS
    const __m128 limit = _mm_set1_ps (threshold);
    for (; k + 4 <= c + n; k += 4)
    {
        const __m128 a = blocks::absOf (_mm_loadu_ps (data + k));
        const __m128 before = blocks::absOf (_mm_loadu_ps (data + k - 1));
        const __m128 after = blocks::absOf (_mm_loadu_ps (data + k + 1));
        const __m128 peak = _mm_and_ps (_mm_and_ps (_mm_cmpge_ps (a, before), _mm_cmpge_ps (a, after)),
                                        _mm_cmpgt_ps (a, limit));
        for (int bits = _mm_movemask_ps (peak); bits != 0; bits &= bits - 1)
            atLocalMaximum (k + __builtin_ctz (static_cast<unsigned> (bits)));
    }
#endif
    for (; k < c + n; ++k)
    {
        const float a = std::abs (data[k]);
        if (a >= std::abs (data[k - 1]) && a >= std::abs (data[k + 1]) && a > threshold)
            atLocalMaximum (k);
    }

    std::copy (data + n, data + n + taps, data);
    return largest;
}
} // namespace lirra
