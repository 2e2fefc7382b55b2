#include "learn/RealFft.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define LIRRA_FFT_SSE2 1
#endif

namespace lirra::learn
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279;
}

void RealFft::prepare (int order)
{
    size = 1 << order;
    half = size / 2;

    reversed.assign (static_cast<size_t> (half), 0);
    int bits = 0;
    while ((1 << bits) < half)
        ++bits;
    for (int i = 0; i < half; ++i)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed[static_cast<size_t> (i)] = r;
    }

    twiddleRe.clear();
    twiddleIm.clear();
    for (int h = 1; h < half; h *= 2)
    {
        for (int j = 0; j < h; ++j)
        {
            twiddleRe.push_back (static_cast<float> (std::cos (pi * j / h)));
            twiddleIm.push_back (static_cast<float> (-std::sin (pi * j / h)));
        }
    }

    splitRe.assign (static_cast<size_t> (half / 2 + 1), 0.0f);
    splitIm.assign (static_cast<size_t> (half / 2 + 1), 0.0f);
    for (int k = 0; k <= half / 2; ++k)
    {
        splitRe[static_cast<size_t> (k)] = static_cast<float> (std::cos (2.0 * pi * k / size));
        splitIm[static_cast<size_t> (k)] = static_cast<float> (-std::sin (2.0 * pi * k / size));
    }

    re.assign (static_cast<size_t> (half), 0.0f);
    im.assign (static_cast<size_t> (half), 0.0f);
}

// Decimation in time over re/im, already in bit-reversed order. The inverse runs
// the same butterflies with conjugated twiddles (unscaled).
void RealFft::transform (bool inverse) noexcept
{
    float* const r = re.data();
    float* const i = im.data();
    const float sign = inverse ? -1.0f : 1.0f;
    const float* wr = twiddleRe.data();
    const float* wi = twiddleIm.data();

    int h = 1;
#if LIRRA_FFT_SSE2
    if (half >= 4)
    {
        // The first two stages together, four points at a time: the twiddles there
        // are 1 and -i (+i for the inverse), applied as swaps and signs.
        const __m128 alternate = _mm_setr_ps (1.0f, -1.0f, 1.0f, -1.0f);
        const __m128 signsR = _mm_setr_ps (1.0f, sign, -1.0f, -sign);
        const __m128 signsI = _mm_setr_ps (1.0f, -sign, -1.0f, sign);
        for (int start = 0; start < half; start += 4)
        {
            const __m128 xr = _mm_loadu_ps (r + start), xi = _mm_loadu_ps (i + start);
            // (x0 + x1, x0 - x1, x2 + x3, x2 - x3)
            const __m128 ar = _mm_add_ps (_mm_shuffle_ps (xr, xr, _MM_SHUFFLE (2, 2, 0, 0)),
                                          _mm_mul_ps (_mm_shuffle_ps (xr, xr, _MM_SHUFFLE (3, 3, 1, 1)), alternate));
            const __m128 ai = _mm_add_ps (_mm_shuffle_ps (xi, xi, _MM_SHUFFLE (2, 2, 0, 0)),
                                          _mm_mul_ps (_mm_shuffle_ps (xi, xi, _MM_SHUFFLE (3, 3, 1, 1)), alternate));
            // (a0 + a2, a1 + t, a0 - a2, a1 - t) with t = -i a3 = (im a3, -re a3) forward
            // and t = +i a3 = (-im a3, re a3) for the inverse.
            const __m128 lowR = _mm_shuffle_ps (ar, ar, _MM_SHUFFLE (1, 0, 1, 0));
            const __m128 lowI = _mm_shuffle_ps (ai, ai, _MM_SHUFFLE (1, 0, 1, 0));
            const __m128 upper = _mm_shuffle_ps (ar, ai, _MM_SHUFFLE (3, 2, 3, 2));      // a2r a3r a2i a3i
            const __m128 highR = _mm_shuffle_ps (upper, upper, _MM_SHUFFLE (3, 0, 3, 0)); // a2r a3i a2r a3i
            const __m128 highI = _mm_shuffle_ps (upper, upper, _MM_SHUFFLE (1, 2, 1, 2)); // a2i a3r a2i a3r
            _mm_storeu_ps (r + start, _mm_add_ps (lowR, _mm_mul_ps (highR, signsR)));
            _mm_storeu_ps (i + start, _mm_add_ps (lowI, _mm_mul_ps (highI, signsI)));
        }
        wr += 1 + 2;
        wi += 1 + 2;
        h = 4;
    }
#endif

    for (; h < half; h *= 2)
    {
        for (int start = 0; start < half; start += 2 * h)
        {
            int j = 0;
#if LIRRA_FFT_SSE2
            const __m128 s = _mm_set1_ps (sign);
            for (; j + 4 <= h; j += 4)
            {
                float* const ar = r + start + j;
                float* const ai = i + start + j;
                float* const br = ar + h;
                float* const bi = ai + h;
                const __m128 cr = _mm_loadu_ps (wr + j), ci = _mm_mul_ps (_mm_loadu_ps (wi + j), s);
                const __m128 xr = _mm_loadu_ps (br), xi = _mm_loadu_ps (bi);
                const __m128 tr = _mm_sub_ps (_mm_mul_ps (xr, cr), _mm_mul_ps (xi, ci));
                const __m128 ti = _mm_add_ps (_mm_mul_ps (xr, ci), _mm_mul_ps (xi, cr));
                const __m128 ur = _mm_loadu_ps (ar), ui = _mm_loadu_ps (ai);
                _mm_storeu_ps (ar, _mm_add_ps (ur, tr));
                _mm_storeu_ps (ai, _mm_add_ps (ui, ti));
                _mm_storeu_ps (br, _mm_sub_ps (ur, tr));
                _mm_storeu_ps (bi, _mm_sub_ps (ui, ti));
            }
#endif
            for (; j < h; ++j)
            {
                const int a = start + j, b = a + h;
                const float cr = wr[j], ci = wi[j] * sign;
                const float tr = r[b] * cr - i[b] * ci;
                const float ti = r[b] * ci + i[b] * cr;
                r[b] = r[a] - tr;
                i[b] = i[a] - ti;
                r[a] += tr;
                i[a] += ti;
            }
        }
        wr += h;
        wi += h;
    }
}

void RealFft::forward (float* data) noexcept
{
    // The even samples as real parts, the odd ones as imaginary parts.
    for (int n = 0; n < half; ++n)
    {
        const auto k = static_cast<size_t> (reversed[static_cast<size_t> (n)]);
        re[k] = data[2 * n];
        im[k] = data[2 * n + 1];
    }
    transform (false);

    // X[k] = E[k] + W^k O[k], E and O the transforms of the even and odd samples:
    // E[k] = (Z[k] + conj Z[M-k]) / 2, O[k] = (Z[k] - conj Z[M-k]) / 2i.
    const int m = half;
    data[0] = re[0] + im[0];
    data[1] = 0.0f;
    data[2 * m] = re[0] - im[0];
    data[2 * m + 1] = 0.0f;
    for (int k = 1; k <= m / 2; ++k)
    {
        const int q = m - k;
        const float er = 0.5f * (re[static_cast<size_t> (k)] + re[static_cast<size_t> (q)]);
        const float ei = 0.5f * (im[static_cast<size_t> (k)] - im[static_cast<size_t> (q)]);
        const float orr = 0.5f * (im[static_cast<size_t> (k)] + im[static_cast<size_t> (q)]);
        const float oi = -0.5f * (re[static_cast<size_t> (k)] - re[static_cast<size_t> (q)]);
        const float cr = splitRe[static_cast<size_t> (k)], ci = splitIm[static_cast<size_t> (k)];
        const float tr = orr * cr - oi * ci, ti = orr * ci + oi * cr;
        data[2 * k] = er + tr;
        data[2 * k + 1] = ei + ti;
        // Bin M - k: E and O conjugated, and W^(M-k) = -conj W^k.
        data[2 * q] = er - tr;
        data[2 * q + 1] = ti - ei;
    }
}

void RealFft::inverse (float* data) noexcept
{
    // Back from bins 0 ... M to Z = E + i O, with E[k] = (X[k] + conj X[M-k]) / 2 and
    // O[k] = (X[k] - conj X[M-k]) conj (W^k) / 2; then the even and odd samples are
    // the real and imaginary parts of the inverse transform of Z.
    const int m = half;
    const auto put = [this] (int k, float r, float i) noexcept
    {
        const auto at = static_cast<size_t> (reversed[static_cast<size_t> (k)]);
        re[at] = r;
        im[at] = i;
    };

    {
        const float x0 = data[0], xm = data[2 * m];
        put (0, 0.5f * (x0 + xm), 0.5f * (x0 - xm));
    }
    for (int k = 1; k <= m / 2; ++k)
    {
        const int q = m - k;
        const float xr = data[2 * k], xi = data[2 * k + 1];
        const float yr = data[2 * q], yi = data[2 * q + 1];
        const float er = 0.5f * (xr + yr), ei = 0.5f * (xi - yi);
        const float dr = 0.5f * (xr - yr), di = 0.5f * (xi + yi);
        const float cr = splitRe[static_cast<size_t> (k)], ci = -splitIm[static_cast<size_t> (k)];
        const float orr = dr * cr - di * ci, oi = dr * ci + di * cr;
        put (k, er - oi, ei + orr);
        // Bin M - k: E and O conjugated, and conj W^(M-k) = -W^k.
        put (q, er + oi, orr - ei);
    }
    transform (true);

    const float scale = 1.0f / static_cast<float> (m);
    for (int n = 0; n < m; ++n)
    {
        data[2 * n] = re[static_cast<size_t> (n)] * scale;
        data[2 * n + 1] = im[static_cast<size_t> (n)] * scale;
    }
}
} // namespace lirra::learn
