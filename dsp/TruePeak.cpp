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
    history.fill (0.0f);
    position = 0;
}

float TruePeak::process (const float* x, int n) noexcept
{
    float largest = 0.0f;
#if LIRRA_SSE2_LOOPS
    __m128 m = _mm_setzero_ps();
#endif
    for (int i = 0; i < n; ++i)
    {
        history[static_cast<size_t> (position)] = x[i];
        history[static_cast<size_t> (position + taps)] = x[i];
        position = (position + 1) % taps;

        // Window oldest .. newest; phase 0 is the sample half the window back.
        const float* const w = history.data() + position;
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
        m = blocks::keepLarger (m, blocks::absOf (sums));
        m = blocks::keepLarger (m, blocks::absOf (_mm_set1_ps (w[taps / 2 - 1])));
#else
        float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
        for (int k = 0; k < taps; ++k)
        {
            p1 += phases[0][static_cast<size_t> (k)] * w[k];
            p2 += phases[1][static_cast<size_t> (k)] * w[k];
            p3 += phases[2][static_cast<size_t> (k)] * w[k];
        }
        largest = std::max ({ largest, std::abs (w[taps / 2 - 1]), std::abs (p1), std::abs (p2), std::abs (p3) });
#endif
    }
#if LIRRA_SSE2_LOOPS
    largest = blocks::largestLane (m);
#endif
    return largest;
}
} // namespace lirra
