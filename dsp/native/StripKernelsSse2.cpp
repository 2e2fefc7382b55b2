/*
 * Does the strip's level work on planar stereo buffers in place: input gain with an optional
 * mixed-in filter, per-sample gains, power sums, and the output crossfade with limiting. Each
 * function takes four samples at a time (addPowers two) and finishes the remainder with scalar
 * code using the same operations in the same order. Filter state, peaks, power sum, output gain
 * and bypass ramp belong to the caller and are updated through references, so consecutive calls
 * continue one signal.
 */
#include "dsp/native/StripKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/StereoBiquad.h"

#include <algorithm>
#include <limits>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::strip::sse2
{
void steadyInput (Biquad& hpf, float* l, float* r, int count, float steadyValue, float mix, float& peakL,
                  float& peakR, double& powerSum) noexcept
{
    // With a mix of 0 the filter does not step, and its state is written back at the end as it was
    // loaded.
    const bool filtering = mix > 0.0f;
    const StereoBiquad k (hpf.c);
    __m128d s1 = _mm_loadu_pd (hpf.s1), s2 = _mm_loadu_pd (hpf.s2);
    const __m128 g = _mm_set1_ps (steadyValue), h = _mm_set1_ps (mix);
    // Starting each lane at the incoming peak lets the running maximum carry on across calls.
    __m128 mL = _mm_set1_ps (peakL), mR = _mm_set1_ps (peakR);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m128 xl = _mm_mul_ps (g, _mm_loadu_ps (l + i)), xr = _mm_mul_ps (g, _mm_loadu_ps (r + i));
        if (filtering)
        {
            __m128 yl, yr;
            blocks::stepFour (k, s1, s2, xl, xr, yl, yr);
            // The filter output goes to yl and yr, so xl and xr still hold the dry signal here.
            // With x = 1, y = 0.5 and a mix of 0.5 the result is 0.75.
            xl = _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (yl, xl), h));
            xr = _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (yr, xr), h));
        }
        _mm_storeu_ps (l + i, xl);
        _mm_storeu_ps (r + i, xr);
        mL = blocks::keepLarger (mL, blocks::absOf (xl));
        mR = blocks::keepLarger (mR, blocks::absOf (xr));

        // A float's square fits a double exactly, so only the additions can round.
        const __m128d l01 = _mm_cvtps_pd (xl), r01 = _mm_cvtps_pd (xr);
        const __m128d l23 = _mm_cvtps_pd (_mm_movehl_ps (xl, xl)), r23 = _mm_cvtps_pd (_mm_movehl_ps (xr, xr));
        const __m128d p01 = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l01, l01), _mm_mul_pd (r01, r01)), _mm_set1_pd (0.5));
        const __m128d p23 = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (l23, l23), _mm_mul_pd (r23, r23)), _mm_set1_pd (0.5));
        // The four powers are added one by one, because floating-point addition depends on order:
        // summing lanes separately could change the last bits. Samples of 0.5 and 0.25 add (0.25 +
        // 0.0625) * 0.5 = 0.15625.
        powerSum += _mm_cvtsd_f64 (p01);
        powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p01, p01));
        powerSum += _mm_cvtsd_f64 (p23);
        powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p23, p23));
    }
    // The lanes fold into the scalar peaks before the last samples, which then continue from them.
    peakL = blocks::largestLane (mL);
    peakR = blocks::largestLane (mR);
    for (; i < count; ++i)
    {
        float xl = steadyValue * l[i], xr = steadyValue * r[i];
        if (filtering)
        {
            // stepOne overwrites its arguments, so the filter gets copies and the dry values
            // remain for the mix.
            float yl = xl, yr = xr;
            blocks::stepOne (k, s1, s2, yl, yr);
            xl += (yl - xl) * mix;
            xr += (yr - xr) * mix;
        }
        l[i] = xl;
        r[i] = xr;
        peakL = std::max (peakL, std::abs (xl));
        peakR = std::max (peakR, std::abs (xr));
        powerSum += (static_cast<double> (xl) * xl + static_cast<double> (xr) * xr) * 0.5;
    }
    _mm_storeu_pd (hpf.s1, s1);
    _mm_storeu_pd (hpf.s2, s2);
}

void applyGains (float* l, float* r, int count, const float* gains, float steadyValue) noexcept
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // An aligned load: `gains`, when given, must start on a 16-byte boundary, while l and r
        // may lie anywhere.
        const __m128 g = gains == nullptr ? _mm_set1_ps (steadyValue) : _mm_load_ps (gains + i);
        _mm_storeu_ps (l + i, _mm_mul_ps (g, _mm_loadu_ps (l + i)));
        _mm_storeu_ps (r + i, _mm_mul_ps (g, _mm_loadu_ps (r + i)));
    }
    for (; i < count; ++i)
    {
        const float g = gains == nullptr ? steadyValue : gains[i];
        l[i] = g * l[i];
        r[i] = g * r[i];
    }
}

void addPowers (const float* l, const float* r, int count, double& powerSum) noexcept
{
    // The power sum in the order of the samples, the squares two at a time.
    int i = 0;
    for (; i + 2 <= count; i += 2)
    {
        // Loads exactly two floats, so the last pair never reads past the end of the buffer.
        const __m128d dl = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (l + i))));
        const __m128d dr = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (r + i))));
        const __m128d p = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (dl, dl), _mm_mul_pd (dr, dr)), _mm_set1_pd (0.5));
        powerSum += _mm_cvtsd_f64 (p);
        powerSum += _mm_cvtsd_f64 (_mm_unpackhi_pd (p, p));
    }
    for (; i < count; ++i)
        powerSum += (static_cast<double> (l[i]) * l[i] + static_cast<double> (r[i]) * r[i]) * 0.5;
}

void mixOutput (float* left, float* right, const float* inL, const float* inR, float* frames, int n,
                float& outputGain, float outputTarget, float gainCoefficient, LinearRamp& bypassRamp, float& peakL,
                float& peakR, bool& valid) noexcept
{
    // In runs: the gain and bypass values first (constant once they stop moving),
    // then the samples four at a time. An invalid chunk is muted as a whole below,
    // so its samples and peaks may be computed like the others.
    constexpr int run = 64;
    // A run length divisible by four leaves single samples only in the last run: n = 150 gives
    // runs of 64, 64 and 22, the last as five groups and two singles.
    alignas (16) float gains[run], bypasses[run];
    const __m128 limit = _mm_set1_ps (8.0f), negativeLimit = _mm_set1_ps (-8.0f);
    const __m128 infinity = _mm_set1_ps (std::numeric_limits<float>::infinity());
    __m128 finite = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    __m128 mL = _mm_setzero_ps(), mR = _mm_setzero_ps();

    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        // The smoothing step adds exactly 0 once the gain stops moving.
        const bool steadyGain = outputGain + (outputTarget - outputGain) * gainCoefficient == outputGain;
        const bool steadyBypass = bypassRamp.isSettled();
        // Each step also updates the caller's gain, so the next run or call continues from it.
        // From 1 towards 0.5 with a coefficient of 0.5, the values are 0.75, 0.625 and so on.
        if (! steadyGain)
            for (int i = 0; i < count; ++i)
                gains[i] = outputGain += (outputTarget - outputGain) * gainCoefficient;
        if (! steadyBypass)
            for (int i = 0; i < count; ++i)
                bypasses[i] = bypassRamp.advance();

        float* const l = left + start;
        float* const r = right + start;
        const float* const dl = inL + start;
        const float* const dr = inR + start;
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 g = steadyGain ? _mm_set1_ps (outputGain) : _mm_load_ps (gains + i);
            const __m128 b = steadyBypass ? _mm_set1_ps (bypassRamp.current) : _mm_load_ps (bypasses + i);
            // At full bypass the dry sample is selected by mask, since the crossfade can round:
            // with y = 1e8 and d = 1 it would give 0. The mask also drops a non-finite y.
            const __m128 bypassed = _mm_cmpge_ps (b, _mm_set1_ps (1.0f));

            const auto side = [&] (float* x, const float* dry, __m128& peak) noexcept
            {
                const __m128 d = _mm_loadu_ps (dry);
                const __m128 y = _mm_mul_ps (g, _mm_loadu_ps (x));
                const __m128 mixed = _mm_add_ps (y, _mm_mul_ps (_mm_sub_ps (d, y), b));
                const __m128 out = _mm_or_ps (_mm_and_ps (bypassed, d), _mm_andnot_ps (bypassed, mixed));
                // Tested before the clamp, which would turn an infinity into 8 and hide it. NaN
                // fails the comparison too, and a cleared lane stays cleared for the whole call.
                finite = _mm_and_ps (finite, _mm_cmplt_ps (blocks::absOf (out), infinity));
                const __m128 clamped = _mm_max_ps (_mm_min_ps (out, limit), negativeLimit);
                _mm_storeu_ps (x, clamped);
                peak = blocks::keepLarger (peak, blocks::absOf (clamped));
                return clamped;
            };
            const __m128 outL = side (l + i, dl + i, mL);
            const __m128 outR = side (r + i, dr + i, mR);
            // Frames are indexed from the start of the call, not of the run, and need room for 2 *
            // n floats.
            _mm_storeu_ps (frames + 2 * (start + i), _mm_unpacklo_ps (outL, outR));
            _mm_storeu_ps (frames + 2 * (start + i) + 4, _mm_unpackhi_ps (outL, outR));
        }
        for (; i < count; ++i)
        {
            const float g = steadyGain ? outputGain : gains[i];
            const float b = steadyBypass ? bypassRamp.current : bypasses[i];
            float outL, outR;
            const bool okL = outputSample (l[i], dl[i], g, b, outL);
            const bool okR = outputSample (r[i], dr[i], g, b, outR);
            // Only ever cleared here, so a false passed in by the caller stays false.
            valid = valid && okL && okR;
            l[i] = std::clamp (outL, -8.0f, 8.0f);
            r[i] = std::clamp (outR, -8.0f, 8.0f);
            peakL = std::max (peakL, std::abs (l[i]));
            peakR = std::max (peakR, std::abs (r[i]));
            frames[2 * (start + i)] = l[i];
            frames[2 * (start + i) + 1] = r[i];
        }
    }

    // All four lanes must have stayed finite in both channels.
    valid = valid && _mm_movemask_ps (finite) == 0xf;
    // The vector peaks began at zero, while the single samples went straight into peakL and peakR,
    // so the larger of the two also keeps the incoming peak.
    peakL = std::max (peakL, blocks::largestLane (mL));
    peakR = std::max (peakR, blocks::largestLane (mR));
}
} // namespace lirra::native::strip::sse2
#endif
