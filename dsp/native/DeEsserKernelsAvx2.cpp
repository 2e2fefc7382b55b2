/*
 * Runs the de-esser over one short run of samples in passes that hand their results on through
 * stack arrays. The first pass steps the filters and power followers one sample at a time, since
 * each step needs the state left by the last, and leaves the split band in zl and zr and the
 * floored powers in levels. The second turns the powers into decibels and derives the level
 * difference and the two weights. decide takes these to work out the cut, and applyCut brings the
 * cut and the split band to l and r.
 */
#include "dsp/native/DeEsserKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/DeEsserWeights.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/DeEsserStepsSse2.h"
#include "dsp/WideLoops.h"

#include <algorithm>

#if LIRRA_WIDE_LOOPS
LIRRA_WIDE_BEGIN
namespace lirra::native::deesser::avx2
{
using namespace deEssWeights;

// count must lie in 1 .. maxRun: it is not clamped here, and the stack arrays have room for maxRun
// samples only.
void run (State& state, float* l, float* r, int count, const CallShape& shape, CallTotals& totals,
          float* bandLeft, float* bandRight) noexcept
{
    Biquad& detector = state.detector;
    Biquad& split = state.split;
    Biquad& body = state.body;
    // The three powers are references, so storing to them after the filter loop updates the state
    // for the next run.
    double& bandPower = state.bandPower;
    double& bodyPower = state.bodyPower;
    double& broadbandPower = state.broadbandPower;
    const double bandRise = state.bandRise, bandFall = state.bandFall;
    const double bodyRise = state.bodyRise, bodyFall = state.bodyFall;
    const double broadbandRise = state.broadbandRise, broadbandFall = state.broadbandFall;
    constexpr int run = maxRun;
    const float mix = shape.mix;
    float& blockMax = totals.blockMax;
    alignas (32) float zl[run], zr[run], broadbandDb[run];
    alignas (32) float difference[run], bandWeight[run], bodyShare[run], fadedCut[run], gains[run];
    // One row of four floats per sample: sample 5 starts at index 20. The rows are written with
    // aligned four-lane stores, the arrays above partly with aligned eight-lane ones, which need
    // the 32-byte alignment.
    alignas (32) float filtered[4 * run], levels[4 * run];

    {
        // The detector, the body filter and the split filter's two channels in the four
        // double lanes of one register (the first two listen to the mono signal), the
        // band, body and broadband followers in the first three lanes of another.
        const __m256d b0 = _mm256_setr_pd (detector.c.b0, body.c.b0, split.c.b0, split.c.b0);
        const __m256d b1 = _mm256_setr_pd (detector.c.b1, body.c.b1, split.c.b1, split.c.b1);
        const __m256d b2 = _mm256_setr_pd (detector.c.b2, body.c.b2, split.c.b2, split.c.b2);
        const __m256d a1 = _mm256_setr_pd (detector.c.a1, body.c.a1, split.c.a1, split.c.a1);
        const __m256d a2 = _mm256_setr_pd (detector.c.a2, body.c.a2, split.c.a2, split.c.a2);
        // The detector and body filter are mono and use only element 0 of their state; the split
        // filter has one element per channel, in lanes 2 and 3.
        __m256d s1 = _mm256_setr_pd (detector.s1[0], body.s1[0], split.s1[0], split.s1[1]);
        __m256d s2 = _mm256_setr_pd (detector.s2[0], body.s2[0], split.s2[0], split.s2[1]);
        // The fourth lane has no follower: its rise and fall are 0, so with finite input it stays
        // at 0.
        __m256d power = _mm256_setr_pd (bandPower, bodyPower, broadbandPower, 0.0);
        const __m256d rise = _mm256_setr_pd (bandRise, bodyRise, broadbandRise, 0.0);
        const __m256d fall = _mm256_setr_pd (bandFall, bodyFall, broadbandFall, 0.0);
        // Keeps silence away from the logarithm of 0: a power of 0 reads as 1e-12, which is -120
        // dB.
        const __m256d floor = _mm256_set1_pd (1e-12);

        // in: (m, m, left, right) of sample i.
        const auto listen = [&] (int i, __m128 in) noexcept
        {
            const __m256d x = _mm256_cvtps_pd (in);
            // The order matters: y needs the old s1, and the new s1 needs the old s2. From a
            // cleared state, x = 1 gives y = b0, s1 = b1 - a1 * b0 and s2 = b2 - a2 * b0.
            const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, x), s1);
            s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, x), _mm256_mul_pd (a1, y)), s2);
            s2 = _mm256_sub_pd (_mm256_mul_pd (b2, x), _mm256_mul_pd (a2, y));

            // The filters hand on floats, as one-channel filters do.
            const __m128 out = _mm256_cvtpd_ps (y);
            _mm_store_ps (filtered + 4 * i, out);
            // The followers square the outputs after rounding to float; squaring y itself would
            // change the low bits and break the match with the other form.
            const __m256d uv = _mm256_cvtps_pd (out);
            // (u^2, v^2, m^2, -): the mono input's square from lane 0 of x * x.
            const __m256d xx = _mm256_mul_pd (x, x);
            // Mask 0x4 replaces lane 2 alone, so the broadband follower gets the unfiltered mono
            // square instead of the split filter's left output.
            const __m256d squares = _mm256_blend_pd (_mm256_mul_pd (uv, uv), _mm256_permute4x64_pd (xx, 0), 0x4);

            // Both directions, then the one that applies: the comparison waits beside them.
            const __m256d rising = _mm256_cmp_pd (squares, power, _CMP_GT_OQ);
            const __m256d step = _mm256_sub_pd (squares, power);
            // The blend takes its second operand where rising is set. With power 0.25, square 1
            // and a rise of 0.5, the new power is 0.25 + 0.75 * 0.5 = 0.625.
            power = _mm256_blendv_pd (_mm256_add_pd (power, _mm256_mul_pd (step, fall)),
                                      _mm256_add_pd (power, _mm256_mul_pd (step, rise)), rising);
            // The floor goes into the stored level only; added to power itself, it would build up
            // from sample to sample.
            _mm_store_ps (levels + 4 * i, _mm256_cvtpd_ps (_mm256_add_pd (power, floor)));
        };

        // The mono mix and, once four samples are through, the split band's two
        // channels out of their (u, v, left, right) rows, in the same loop.
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 lv = _mm_loadu_ps (l + i), rv = _mm_loadu_ps (r + i);
            const __m128 m = _mm_mul_ps (_mm_add_ps (lv, rv), _mm_set1_ps (0.5f)); // as blocks::monoOf
            const __m128 mLow = _mm_unpacklo_ps (m, m), lrLow = _mm_unpacklo_ps (lv, rv);
            const __m128 mHigh = _mm_unpackhi_ps (m, m), lrHigh = _mm_unpackhi_ps (lv, rv);
            listen (i, _mm_movelh_ps (mLow, lrLow));
            // movehl puts the upper half of its second operand in the low lanes, hence the swapped
            // arguments: the result is (m, m, left, right) of the second sample.
            listen (i + 1, _mm_movehl_ps (lrLow, mLow));
            listen (i + 2, _mm_movelh_ps (mHigh, lrHigh));
            listen (i + 3, _mm_movehl_ps (lrHigh, mHigh));

            __m128 u = _mm_load_ps (filtered + 4 * i), v = _mm_load_ps (filtered + 4 * i + 4);
            __m128 zLeft = _mm_load_ps (filtered + 4 * i + 8), zRight = _mm_load_ps (filtered + 4 * i + 12);
            // After the transpose each register holds one filter's output for four samples in a
            // row; the u and v rows have already fed the followers and are dropped.
            _MM_TRANSPOSE4_PS (u, v, zLeft, zRight);
            _mm_store_ps (zl + i, zLeft);
            _mm_store_ps (zr + i, zRight);
        }
        // The last one to three samples. The mono mix adds first and then halves, as the four-lane
        // mix does, so both round alike.
        for (; i < count; ++i)
        {
            const float m = (l[i] + r[i]) * 0.5f;
            listen (i, _mm_setr_ps (m, m, l[i], r[i]));
            zl[i] = filtered[4 * i + 2];
            zr[i] = filtered[4 * i + 3];
        }

        // The lanes go back in the order in which they were loaded above; a change to one order
        // needs the same change in the other.
        alignas (32) double filterState[2][4], powers[4];
        _mm256_store_pd (filterState[0], s1);
        _mm256_store_pd (filterState[1], s2);
        _mm256_store_pd (powers, power);
        detector.s1[0] = filterState[0][0];
        body.s1[0] = filterState[0][1];
        split.s1[0] = filterState[0][2];
        split.s1[1] = filterState[0][3];
        detector.s2[0] = filterState[1][0];
        body.s2[0] = filterState[1][1];
        split.s2[0] = filterState[1][2];
        split.s2[1] = filterState[1][3];
        bandPower = powers[0];
        bodyPower = powers[1];
        broadbandPower = powers[2];

    }

    // What does not depend on the baseline, four samples at a time: the sibilance
    // relative to the body and the two weights.
    {
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const auto unit = [&] (__m128 v) noexcept // limited (v, 0, 1)
        {
            // A NaN fails the comparison, so its mask is zero and the weight becomes 0; otherwise
            // 1.7 gives 1 and -0.3 gives 0.
            const __m128 atLeastZero = _mm_cmpge_ps (v, zero);
            return _mm_and_ps (atLeastZero, _mm_min_ps (one, v));
        };
        // Eight samples at a time: their (band, body, broadband, -) rows turned into
        // three rows of eight, and only those through the logarithm.
        const auto rows = [&] (int at, __m128& band, __m128& bodyLevel, __m128& whole) noexcept
        {
            band = _mm_load_ps (levels + 4 * at);
            bodyLevel = _mm_load_ps (levels + 4 * at + 4);
            whole = _mm_load_ps (levels + 4 * at + 8);
            __m128 unused = _mm_load_ps (levels + 4 * at + 12);
            _MM_TRANSPOSE4_PS (band, bodyLevel, whole, unused);
        };
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            __m128 bandLow, bodyLow, wholeLow, bandHigh, bodyHigh, wholeHigh;
            rows (i, bandLow, bodyLow, wholeLow);
            rows (i + 4, bandHigh, bodyHigh, wholeHigh);
            // Leaving out the unused fourth lane means 24 logarithms for eight samples instead of
            // 32.
            const __m256 band = powerToDbWide (_mm256_set_m128 (bandHigh, bandLow));
            const __m256 bodyLevel = powerToDbWide (_mm256_set_m128 (bodyHigh, bodyLow));
            const __m256 whole = powerToDbWide (_mm256_set_m128 (wholeHigh, wholeLow));
            _mm256_store_ps (broadbandDb + i, whole);
            _mm256_store_ps (difference + i, _mm256_sub_ps (band, bodyLevel));
            // Each weight limited to 0 .. 1 as unit () does it.
            const __m256 zero8 = _mm256_setzero_ps(), one8 = _mm256_set1_ps (1.0f);
            // The weight is 0 while the band lies bandWeightOffsetDb or more below the whole
            // signal, and grows linearly to 1 over the next bandWeightSpanDb.
            const __m256 bandRatio = _mm256_div_ps (_mm256_add_ps (_mm256_sub_ps (band, whole), _mm256_set1_ps (bandWeightOffsetDb)),
                                                    _mm256_set1_ps (bandWeightSpanDb));
            const __m256 bodyRatio = _mm256_div_ps (_mm256_sub_ps (_mm256_sub_ps (whole, bodyLevel), _mm256_set1_ps (bodyWeightOffsetDb)),
                                                    _mm256_set1_ps (bodyWeightSpanDb));
            _mm256_store_ps (bandWeight + i, _mm256_and_ps (_mm256_cmp_ps (bandRatio, zero8, _CMP_GE_OS),
                                                            _mm256_min_ps (one8, bandRatio)));
            const __m256 bodyWeight = _mm256_and_ps (_mm256_cmp_ps (bodyRatio, zero8, _CMP_GE_OS), _mm256_min_ps (one8, bodyRatio));
            // The share runs from bodyShareFloor at weight 0 to bodyShareFloor + bodyShareRise at
            // weight 1.
            _mm256_store_ps (bodyShare + i, _mm256_add_ps (_mm256_set1_ps (bodyShareFloor), _mm256_mul_ps (_mm256_set1_ps (bodyShareRise), bodyWeight)));
        }
        // Converts the remaining rows in place, so from here on levels holds decibels from row i
        // and still powers before it. With count = 29, the loop above took 24 samples; these 5
        // rows are 20 floats, and the loops below take four samples and then one.
        powerToDbWide (levels + 4 * i, levels + 4 * i, 4 * (count - i));
        for (; i + 4 <= count; i += 4)
        {
            // Four samples of (band, body, broadband, -) turned into four rows.
            __m128 band = _mm_load_ps (levels + 4 * i), bodyLevel = _mm_load_ps (levels + 4 * i + 4);
            __m128 whole = _mm_load_ps (levels + 4 * i + 8), unused = _mm_load_ps (levels + 4 * i + 12);
            _MM_TRANSPOSE4_PS (band, bodyLevel, whole, unused);
            _mm_store_ps (broadbandDb + i, whole);
            _mm_store_ps (difference + i, _mm_sub_ps (band, bodyLevel));
            _mm_store_ps (bandWeight + i, unit (_mm_div_ps (_mm_add_ps (_mm_sub_ps (band, whole), _mm_set1_ps (bandWeightOffsetDb)),
                                                            _mm_set1_ps (bandWeightSpanDb))));
            const __m128 bodyWeight = unit (_mm_div_ps (_mm_sub_ps (_mm_sub_ps (whole, bodyLevel), _mm_set1_ps (bodyWeightOffsetDb)),
                                                        _mm_set1_ps (bodyWeightSpanDb)));
            _mm_store_ps (bodyShare + i, _mm_add_ps (_mm_set1_ps (bodyShareFloor), _mm_mul_ps (_mm_set1_ps (bodyShareRise), bodyWeight)));
        }
        // The scalar helpers must agree with the lane formulas above, or a sample's weights would
        // depend on its position in the run.
        for (; i < count; ++i)
        {
            const float band = levels[4 * i], bodyLevel = levels[4 * i + 1], whole = levels[4 * i + 2];
            broadbandDb[i] = whole;
            difference[i] = band - bodyLevel;
            bandWeight[i] = bandWeightOf (band, whole);
            bodyShare[i] = bodyShareOf (whole, bodyLevel);
        }
    }

    // Runs over the whole run at once, after the weights are ready for every sample; its largest
    // cut tells whether the gains need converting from decibels at all.
    const float largestCut = decide (state, shape, count, difference, broadbandDb, bandWeight, bodyShare,
                                     fadedCut, gains, totals);
    // The gains are used only where the cut is above 0.0001 dB.
    if (largestCut > 0.0001f)
        dbToGainWide (gains, gains, count);

    // Called even when the conversion was skipped; gains then still holds what decide left there,
    // not factors, so the 0.0001 dB limit has to mean the same in both places.
    applyCut (l, r, count, mix, fadedCut, gains, zl, zr, blockMax, bandLeft, bandRight);
}
} // namespace lirra::native::deesser::avx2
LIRRA_WIDE_END
#endif
