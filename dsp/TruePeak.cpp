#include "dsp/TruePeak.h"

#include "dsp/BlockOps.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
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
            const double sinc = std::sin (M_PI * t) / (M_PI * t);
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

    // The samples' own peak first, so that the search below starts high.
    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
        largest = std::max (largest, std::abs (x[i]));

    // Window j covers data[j + 1 .. j + taps]; its interval lies between
    // data[j + taps / 2] and data[j + taps / 2 + 1].
    constexpr int c = taps / 2;
    for (int j = 0; j < n; ++j)
    {
        const float* const w = data + j + 1;
        const float before = std::abs (w[c - 2]), a = std::abs (w[c - 1]), b = std::abs (w[c]),
                    after = std::abs (w[c + 1]);
        const bool nearTop = std::max (a, b) * 2.0f > largest;
        if (nearTop && ((a >= before && a >= b) || (b >= a && b >= after)))
            largest = std::max ({ largest, a, between (w) });
    }

    std::copy (data + n, data + n + taps, data);
    return largest;
}
} // namespace lirra
