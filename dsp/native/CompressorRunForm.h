// The compressor's run, written once for both forms: the SSE2 form (wide = false)
// and the AVX2 form (wide = true), which adds loops of eight lanes and the wide
// logarithms before the four-lane ones. Each form's file includes it into its own
// namespace, the AVX2 one inside its AVX2 region, so that each form is built for its
// own instruction set (also where one file includes both). It includes nothing: the
// form's file includes what it uses first.

// Internal linkage: each form's lambdas are then called from one place only, and
// inlined there as in a function written out for one form.
namespace
{
// The wide form's eight-lane output peak; the SSE2 form has none.
template <bool wide>
struct WideLanes
{
};
template <>
struct WideLanes<true>
{
    __m256 outPeak;
};

template <bool wide>
void runForm (State& state, float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept
{
    const float threshold = shape.threshold, ratio = shape.ratio, knee = shape.knee;
    const float mix = shape.mix, u = shape.u;
    const double manualMakeup = shape.manualMakeup;
    const bool autoOn = shape.autoOn;
    double& blockMax = totals.blockMax;

    // In runs of 32 samples: the detector, the run's logarithms and static curve
    // together, the gain smoothing, the run's gains together and the gain itself.
    // Every sample takes the same steps as in one pass. The detector of the next run
    // works in the same loop as the gain smoothing of this one: the two depend on
    // each other only through the samples, and their chains of steps (the sidechain
    // filter and followers, the reduction and its averages) run side by side.
    constexpr int run = 32, maxSamples = maxChunk;
    alignas (32) float power[maxSamples], peak[maxSamples], rmsDb[maxSamples], peakDb[maxSamples];
    alignas (32) float gainDb[maxSamples], gain[maxSamples];
    n = std::min (n, maxSamples);
    if (n <= 0)
        return;

    const __m128 u4 = _mm_set1_ps (u), rest4 = _mm_set1_ps (1.0f - u);
    const __m128 threshold4 = _mm_set1_ps (threshold), zero = _mm_setzero_ps();
    const float slope = 1.0f / (ratio > 1.0f ? ratio : 1.0f) - 1.0f;
    const __m128 slope4 = _mm_set1_ps (slope), halfKnee = _mm_set1_ps (knee * 0.5f), twoKnee = _mm_set1_ps (2.0f * knee);
    const __m128 kneeOn = knee > 0.0f ? _mm_castsi128_ps (_mm_set1_epi32 (-1)) : zero;

    // The detector's running values, in registers.
    const StereoBiquad k (state.sidechain.c);
    __m128d s1 = _mm_loadu_pd (state.sidechain.s1), s2 = _mm_loadu_pd (state.sidechain.s2);
    __m128 followers = _mm_setr_ps (state.meanSquare, state.peakEnvelope, 0.0f, 0.0f);
    const __m128 steps = _mm_setr_ps (shape.msCoeff, shape.peakCoeff, 0.0f, 0.0f);
    const __m128 floors = _mm_setr_ps (1.0e-12f, 1.0e-6f, 0.0f, 0.0f);
    const __m128 peakLane = _mm_castsi128_ps (_mm_setr_epi32 (0, -1, 0, 0));
    const __m128 half = _mm_set1_ps (0.5f);
    __m128 inPeak = _mm_setzero_ps();
    float inPeakTail = 0.0f;
    Detector detector { left, right, power, peak, k, s1, s2, followers, steps, floors, peakLane, half, inPeak, inPeakTail };

    // The output's largest |x|, four lanes at a time.
    __m128 outPeak = _mm_setzero_ps();
    WideLanes<wide> wideLanes;
    if constexpr (wide)
        wideLanes.outPeak = _mm256_setzero_ps();
    float outPeakTail = 0.0f;

    // The run's logarithms, and the detector level and the static curve (as
    // gainChange computes it) into gainDb for now, the levels into peak.
    const auto levels = [&] (int start, int count) noexcept
    {
        const float* const pd = peakDb + start;
        const float* const rd = rmsDb + start;
        float* const gd = gainDb + start;
        float* const lv = peak + start;
        if constexpr (wide)
        {
            powerToDbWide (power + start, rmsDb + start, count);
            amplitudeToDbWide (peak + start, peakDb + start, count);
        }
        else
        {
            powerToDb (power + start, rmsDb + start, count);
            amplitudeToDb (peak + start, peakDb + start, count);
        }
        {
            int i = 0;
            if constexpr (wide)
            {
                for (; i + 8 <= count; i += 8)
                {
                    const __m256 levelLanes = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (u), _mm256_load_ps (pd + i)),
                                                           _mm256_mul_ps (_mm256_set1_ps (1.0f - u), _mm256_load_ps (rd + i)));
                    const __m256 x = _mm256_sub_ps (levelLanes, _mm256_set1_ps (threshold));
                    const __m256 magnitude = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
                    const __m256 inKnee = _mm256_and_ps (_mm256_set_m128 (kneeOn, kneeOn),
                                                         _mm256_cmp_ps (magnitude, _mm256_set1_ps (knee * 0.5f), _CMP_LE_OQ));
                    const __m256 kx = _mm256_add_ps (x, _mm256_set1_ps (knee * 0.5f));
                    const __m256 curved = _mm256_div_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (slope), kx), kx),
                                                         _mm256_set1_ps (2.0f * knee));
                    const __m256 straight = _mm256_and_ps (_mm256_cmp_ps (x, _mm256_setzero_ps(), _CMP_GT_OQ),
                                                           _mm256_mul_ps (_mm256_set1_ps (slope), x));
                    _mm256_store_ps (gd + i, _mm256_blendv_ps (straight, curved, inKnee));
                    _mm256_store_ps (lv + i, levelLanes); // the levels, for the meter
                }
            }
            for (; i + 4 <= count; i += 4)
            {
                const __m128 levelLanes = _mm_add_ps (_mm_mul_ps (u4, _mm_loadu_ps (pd + i)),
                                                    _mm_mul_ps (rest4, _mm_loadu_ps (rd + i)));
                const __m128 x = _mm_sub_ps (levelLanes, threshold4);
                const __m128 inKnee = _mm_and_ps (kneeOn, _mm_cmple_ps (blocks::absOf (x), halfKnee));
                const __m128 kx = _mm_add_ps (x, halfKnee);
                const __m128 curved = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (slope4, kx), kx), twoKnee);
                const __m128 straight = _mm_and_ps (_mm_cmpgt_ps (x, zero), _mm_mul_ps (slope4, x));
                const __m128 change = _mm_or_ps (_mm_and_ps (inKnee, curved), _mm_andnot_ps (inKnee, straight));
                _mm_store_ps (gd + i, change);
                _mm_store_ps (lv + i, levelLanes); // the levels, for the meter
            }
            for (; i < count; ++i)
            {
                lv[i] = u * pd[i] + (1.0f - u) * rd[i];
                gd[i] = Compressor::gainChange (lv[i], threshold, ratio, knee);
            }
        }
        totals.level = lv[count - 1];
    };

    // The gains and the parallel blend: makeup belongs to the wet path only.
    const auto applyGains = [&] (int start, int count) noexcept
    {
        float* const l = left + start;
        float* const r = right + start;
        const float* const ga = gain + start;
        if constexpr (wide)
            dbToGainWide (gainDb + start, gain + start, count);
        else
            dbToGain (gainDb + start, gain + start, count);
        {
            const __m128 mix4 = _mm_set1_ps (mix);
            int i = 0;
            if constexpr (wide)
            {
                for (; i + 8 <= count; i += 8)
                {
                    const __m256 g = _mm256_load_ps (ga + i), m8 = _mm256_set1_ps (mix);
                    const __m256 xl = _mm256_loadu_ps (l + i), xr = _mm256_loadu_ps (r + i);
                    const __m256 yl = _mm256_add_ps (xl, _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (g, xl), xl), m8));
                    const __m256 yr = _mm256_add_ps (xr, _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (g, xr), xr), m8));
                    _mm256_storeu_ps (l + i, yl);
                    _mm256_storeu_ps (r + i, yr);
                    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
                    wideLanes.outPeak = _mm256_max_ps (_mm256_and_ps (yl, magnitude), wideLanes.outPeak);
                    wideLanes.outPeak = _mm256_max_ps (_mm256_and_ps (yr, magnitude), wideLanes.outPeak);
                }
            }
            for (; i + 4 <= count; i += 4)
            {
                const __m128 g = _mm_load_ps (ga + i);
                const __m128 xl = _mm_loadu_ps (l + i), xr = _mm_loadu_ps (r + i);
                const __m128 yl = _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xl), xl), mix4));
                const __m128 yr = _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xr), xr), mix4));
                _mm_storeu_ps (l + i, yl);
                _mm_storeu_ps (r + i, yr);
                outPeak = blocks::keepLarger (blocks::keepLarger (outPeak, blocks::absOf (yl)), blocks::absOf (yr));
            }
            for (; i < count; ++i)
            {
                const float g = ga[i];
                const float xL = l[i];
                const float xR = r[i];
                l[i] = xL + (g * xL - xL) * mix;
                r[i] = xR + (g * xR - xR) * mix;
                outPeakTail = std::max (std::max (outPeakTail, std::abs (l[i])), std::abs (r[i]));
            }
        }
    };

    const __m128d attackUp = _mm_set1_pd (shape.attackCoeff);

    detector.detectRun (0, std::min (run, n));
    levels (0, std::min (run, n));

    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        const int next = start + run;
        const int nextCount = std::max (0, std::min (run, n - next));

        smoothRun (state, shape, manualMakeup, autoOn, attackUp, detector, gainDb, rmsDb, start, count, next, nextCount,
                   blockMax);

        if (nextCount > 0)
            levels (next, nextCount);
        applyGains (start, count);
    }

    if constexpr (wide)
    {
        outPeak = _mm_max_ps (_mm256_castps256_ps128 (wideLanes.outPeak), outPeak);
        outPeak = _mm_max_ps (_mm256_extractf128_ps (wideLanes.outPeak, 1), outPeak);
    }
    totals.inPeak = std::max (blocks::largestLane (inPeak), inPeakTail);
    totals.outPeak = std::max (blocks::largestLane (outPeak), outPeakTail);

    _mm_storeu_pd (state.sidechain.s1, s1);
    _mm_storeu_pd (state.sidechain.s2, s2);
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, followers);
    state.meanSquare = lanes[0];
    state.peakEnvelope = lanes[1];
}
} // namespace
