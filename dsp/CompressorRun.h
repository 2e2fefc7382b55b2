// The compressor's work on one chunk, built twice by Compressor.cpp: for SSE2
// (runNarrow) and, with LIRRA_RUN_WIDE, for AVX2 (runWide). The two give the same
// result bit for bit; only how many lanes work at once differs. No include guard:
// it is included once per build.

void Compressor::LIRRA_RUN_NAME (float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept
{
    const auto& [msCoeff, attackCoeff, threshold, ratio, knee, mix, manualMakeup, autoOn, u, peakCoeff, releaseSpread] = shape;
    double& blockMax = totals.blockMax;
    float& level = totals.level;
    const double fs = sampleRate;

    // In runs of 32 samples: the detector, then the run's logarithms together, then
    // the gain computer, then the run's gains together, then the gain itself. Every
    // sample takes the same steps as in one pass.
    constexpr int run = 32;
    alignas (32) float power[run], peak[run], rmsDb[run], peakDb[run], gainDb[run], gain[run];
    alignas (32) float squares[run], larger[run];
    const __m128 half = _mm_set1_ps (0.5f);
    const __m128 u4 = _mm_set1_ps (u), rest4 = _mm_set1_ps (1.0f - u);
    const __m128 threshold4 = _mm_set1_ps (threshold), zero = _mm_setzero_ps();
    const float slope = 1.0f / (ratio > 1.0f ? ratio : 1.0f) - 1.0f;
    const __m128 slope4 = _mm_set1_ps (slope), halfKnee = _mm_set1_ps (knee * 0.5f), twoKnee = _mm_set1_ps (2.0f * knee);
    const __m128 kneeOn = knee > 0.0f ? _mm_castsi128_ps (_mm_set1_epi32 (-1)) : zero;
    const __m128d attackUp = _mm_set1_pd (attackCoeff);

    for (int start = 0; start < n; start += run)
    {
        const int count = std::min (run, n - start);
        float* const l = left + start;
        float* const r = right + start;

        // The sidechain four samples at a time, (dL^2 + dR^2) / 2 and max (|dL|, |dR|)
        // of each, then the two followers sample by sample, in the same loop so that
        // the filter's and the followers' chains of steps run side by side.
        {
            const StereoBiquad k (sidechain.c);
            __m128d s1 = _mm_loadu_pd (sidechain.s1), s2 = _mm_loadu_pd (sidechain.s2);
            // In the low lanes of registers. Instant attack, 60 ms release towards the
            // current magnitude.
            __m128 ms = _mm_set_ss (meanSquare), envelope = _mm_set_ss (peakEnvelope);
            const __m128 msStep = _mm_set_ss (msCoeff), peakStep = _mm_set_ss (peakCoeff);
            const __m128 powerFloor = _mm_set_ss (1.0e-12f), peakFloor = _mm_set_ss (1.0e-6f);
            const auto follow = [&] (int i) noexcept
            {
                ms = _mm_add_ss (ms, _mm_mul_ss (_mm_sub_ss (_mm_load_ss (squares + i), ms), msStep));
                const __m128 p = _mm_load_ss (larger + i);
                const __m128 above = _mm_cmpgt_ss (p, envelope);
                const __m128 relaxed = _mm_add_ss (envelope, _mm_mul_ss (_mm_sub_ss (p, envelope), peakStep));
                envelope = _mm_or_ps (_mm_and_ps (above, p), _mm_andnot_ps (above, relaxed));
                _mm_store_ss (power + i, _mm_add_ss (ms, powerFloor));
                _mm_store_ss (peak + i, _mm_add_ss (envelope, peakFloor));
            };

            int i = 0;
            for (; i + 4 <= count; i += 4)
            {
                __m128 dl, dr;
                blocks::stepFour (k, s1, s2, _mm_loadu_ps (l + i), _mm_loadu_ps (r + i), dl, dr);
                _mm_store_ps (squares + i, _mm_mul_ps (_mm_add_ps (_mm_mul_ps (dl, dl), _mm_mul_ps (dr, dr)), half));
                _mm_store_ps (larger + i, _mm_max_ps (blocks::absOf (dr), blocks::absOf (dl)));
                for (int j = i; j < i + 4; ++j)
                    follow (j);
            }
            for (; i < count; ++i)
            {
                float dL = l[i], dR = r[i];
                blocks::stepOne (k, s1, s2, dL, dR);
                squares[i] = (dL * dL + dR * dR) * 0.5f;
                larger[i] = std::max (std::abs (dL), std::abs (dR));
                follow (i);
            }
            _mm_storeu_pd (sidechain.s1, s1);
            _mm_storeu_pd (sidechain.s2, s2);
            meanSquare = _mm_cvtss_f32 (ms);
            peakEnvelope = _mm_cvtss_f32 (envelope);
        }

#if LIRRA_RUN_WIDE
        powerToDbWide (power, rmsDb, count);
        amplitudeToDbWide (peak, peakDb, count);
#else
        powerToDb (power, rmsDb, count);
        amplitudeToDb (peak, peakDb, count);
#endif

        // The detector level and the static curve four samples at a time (the curve
        // as gainChange computes it), the result into gainDb for now.
        {
            int i = 0;
#if LIRRA_RUN_WIDE
            for (; i + 8 <= count; i += 8)
            {
                const __m256 detector = _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (u), _mm256_load_ps (peakDb + i)),
                                                       _mm256_mul_ps (_mm256_set1_ps (1.0f - u), _mm256_load_ps (rmsDb + i)));
                const __m256 x = _mm256_sub_ps (detector, _mm256_set1_ps (threshold));
                const __m256 magnitude = _mm256_and_ps (x, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
                const __m256 inKnee = _mm256_and_ps (_mm256_set_m128 (kneeOn, kneeOn),
                                                     _mm256_cmp_ps (magnitude, _mm256_set1_ps (knee * 0.5f), _CMP_LE_OQ));
                const __m256 kx = _mm256_add_ps (x, _mm256_set1_ps (knee * 0.5f));
                const __m256 curved = _mm256_div_ps (_mm256_mul_ps (_mm256_mul_ps (_mm256_set1_ps (slope), kx), kx),
                                                     _mm256_set1_ps (2.0f * knee));
                const __m256 straight = _mm256_and_ps (_mm256_cmp_ps (x, _mm256_setzero_ps(), _CMP_GT_OQ),
                                                       _mm256_mul_ps (_mm256_set1_ps (slope), x));
                _mm256_store_ps (gainDb + i, _mm256_blendv_ps (straight, curved, inKnee));
                _mm256_store_ps (peak + i, detector); // the levels, for the meter
            }
#endif
            for (; i + 4 <= count; i += 4)
            {
                const __m128 detector = _mm_add_ps (_mm_mul_ps (u4, _mm_loadu_ps (peakDb + i)),
                                                    _mm_mul_ps (rest4, _mm_loadu_ps (rmsDb + i)));
                const __m128 x = _mm_sub_ps (detector, threshold4);
                const __m128 inKnee = _mm_and_ps (kneeOn, _mm_cmple_ps (blocks::absOf (x), halfKnee));
                const __m128 kx = _mm_add_ps (x, halfKnee);
                const __m128 curved = _mm_div_ps (_mm_mul_ps (_mm_mul_ps (slope4, kx), kx), twoKnee);
                const __m128 straight = _mm_and_ps (_mm_cmpgt_ps (x, zero), _mm_mul_ps (slope4, x));
                const __m128 change = _mm_or_ps (_mm_and_ps (inKnee, curved), _mm_andnot_ps (inKnee, straight));
                _mm_store_ps (gainDb + i, change);
                _mm_store_ps (peak + i, detector); // the levels, for the meter
            }
            for (; i < count; ++i)
            {
                peak[i] = u * peakDb[i] + (1.0f - u) * rmsDb[i];
                gainDb[i] = gainChange (peak[i], threshold, ratio, knee);
            }
        }
        level = peak[count - 1];

        // Sustained reduction (6 dB or more) stretches the release by the mode's spread.
        const double spread = std::clamp (grAverage / 6.0, 0.0, 1.0);
        const double releaseMs = (releaseSpread * spread + 1.0) * settings.cpRelease;
        const double releaseCoeff = onePoleMs (releaseMs, fs);

        // A makeup that has stopped moving stays where it is: its step adds exactly 0.
        const auto steady = [] (double value, double target, double coefficient) noexcept
        {
            const double next = value + (target - value) * coefficient;
            return std::memcmp (&next, &value, sizeof next) == 0;
        };
        const bool manualSteady = steady (smoothedMakeup, manualMakeup, makeupCoeff);
        const bool autoSteady = ! autoOn && steady (autoMakeup, 0.0, autoMakeupCoeff);

        __m128d reduction = _mm_set_sd (gr);
        const __m128d releaseDown = _mm_set1_pd (releaseCoeff);
        for (int i = 0; i < count; ++i)
        {
            const double target = -gainDb[i];
            reduction = blocks::followLow (reduction, _mm_set_sd (target), attackUp, releaseDown);
            const double g = _mm_cvtsd_f64 (reduction);
            grAverage += (g - grAverage) * grAverageCoeff;

            if (! autoSteady)
            {
                double makeupTarget = 0.0;
                if (autoOn)
                {
                    // Pauses and noise would otherwise drag the average (and the makeup) towards 0.
                    if (rmsDb[i] > -50.0f)
                        autoAverage += (g - autoAverage) * autoAverageCoeff;
                    makeupTarget = std::min (0.8 * autoAverage, 12.0);
                }
                autoMakeup += (makeupTarget - autoMakeup) * autoMakeupCoeff;
            }
            if (! manualSteady)
                smoothedMakeup += (manualMakeup - smoothedMakeup) * makeupCoeff;
            gainDb[i] = static_cast<float> (smoothedMakeup + autoMakeup - g);
            blockMax = std::max (blockMax, g);
        }
        gr = _mm_cvtsd_f64 (reduction);

#if LIRRA_RUN_WIDE
        dbToGainWide (gainDb, gain, count);
#else
        dbToGain (gainDb, gain, count);
#endif

        // Parallel blend: makeup belongs to the wet path only.
        {
            const __m128 mix4 = _mm_set1_ps (mix);
            int i = 0;
#if LIRRA_RUN_WIDE
            for (; i + 8 <= count; i += 8)
            {
                const __m256 g = _mm256_load_ps (gain + i), m8 = _mm256_set1_ps (mix);
                const __m256 xl = _mm256_loadu_ps (l + i), xr = _mm256_loadu_ps (r + i);
                _mm256_storeu_ps (l + i, _mm256_add_ps (xl, _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (g, xl), xl), m8)));
                _mm256_storeu_ps (r + i, _mm256_add_ps (xr, _mm256_mul_ps (_mm256_sub_ps (_mm256_mul_ps (g, xr), xr), m8)));
            }
#endif
            for (; i + 4 <= count; i += 4)
            {
                const __m128 g = _mm_load_ps (gain + i);
                const __m128 xl = _mm_loadu_ps (l + i), xr = _mm_loadu_ps (r + i);
                _mm_storeu_ps (l + i, _mm_add_ps (xl, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xl), xl), mix4)));
                _mm_storeu_ps (r + i, _mm_add_ps (xr, _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, xr), xr), mix4)));
            }
            for (; i < count; ++i)
            {
                const float g = gain[i];
                const float xL = l[i];
                const float xR = r[i];
                l[i] = xL + (g * xL - xL) * mix;
                r[i] = xR + (g * xR - xR) * mix;
            }
        }
    }
}
