/*
 * Cleans a filter's recursive state between runs of samples, so that neither a non-finite value
 * nor a decaying tail of tiny numbers is carried into later output.
 */
#include "dsp/Biquad.h"

#include <cmath>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
#endif

namespace lirra
{
void Biquad::flush() noexcept
{
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
    // Both channels' states at once: the same tests as below, value by value.
    const __m128d a = _mm_loadu_pd (s1), b = _mm_loadu_pd (s2);
    const __m128d magnitude = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d absA = _mm_and_pd (a, magnitude), absB = _mm_and_pd (b, magnitude);
    const __m128d infinity = _mm_set1_pd (std::numeric_limits<double>::infinity());
    // Less-than fails for NaN as well as for infinity, so the mask is 3 only when all four values
    // are finite.
    if (_mm_movemask_pd (_mm_and_pd (_mm_cmplt_pd (absA, infinity), _mm_cmplt_pd (absB, infinity))) != 0x3)
    {
        clear();
        return;
    }
    const __m128d tiny = _mm_set1_pd (1e-20);
    // Lanes at or above the limit keep their sign; the others become exactly +0, the empty state
    // passesUnchanged() looks for.
    _mm_storeu_pd (s1, _mm_andnot_pd (_mm_cmplt_pd (absA, tiny), a));
    _mm_storeu_pd (s2, _mm_andnot_pd (_mm_cmplt_pd (absB, tiny), b));
#else
    double* values[] = { &s1[0], &s1[1], &s2[0], &s2[1] };

    for (auto* v : values)
    {
        if (! std::isfinite (*v))
        {
            clear();
            return;
        }
    }

    for (auto* v : values)
        if (std::abs (*v) < 1e-20)
            *v = 0.0;
#endif
}
} // namespace lirra
