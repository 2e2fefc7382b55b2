/*
 * Works out a cut for the split band over one short run of stereo samples and subtracts it in
 * place. The first loop follows three powers of the mono signal and filters the split band out of
 * left and right. The powers become dB, then a difference and two weights per sample, from which
 * decide makes a cut in dB for applyCut to take off both channels. Filter memories and followers
 * live in State, so runs must come in the order of the samples.
 */
#include "dsp/native/DeEsserKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/DeEsserWeights.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/DeEsserStepsSse2.h"
#include "dsp/WideLoops.h"

#include <algorithm>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::deesser::sse2
{
using namespace deEssWeights;

// count must lie between 1 and maxRun: the local arrays hold maxRun values, and decide reads the
// last sample's difference at count - 1. bandLeft and bandRight go together, since applyCut tests
// only bandLeft before it fills both.
void run (State& state, float* l, float* r, int count, const CallShape& shape, CallTotals& totals,
          float* bandLeft, float* bandRight) noexcept
{
    Biquad& detector = state.detector;
    Biquad& split = state.split;
    Biquad& body = state.body;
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
    // The detector and the body filter listen to the same mono signal: they run side
    // by side in one pair of double _mm256_setr_pd (0 detector, 1 body), their followers too.
    struct Lanes
    {
        __m128d b0, b1, b2, a1, a2;
        explicit Lanes (const BiquadCoefficients& d, const BiquadCoefficients& v) noexcept
            : b0 (_mm_set_pd (v.b0, d.b0)), b1 (_mm_set_pd (v.b1, d.b1)), b2 (_mm_set_pd (v.b2, d.b2)),
              a1 (_mm_set_pd (v.a1, d.a1)), a2 (_mm_set_pd (v.a2, d.a2))
        {
        }
    };
    const __m128d rise = _mm_set_pd (bodyRise, bandRise), fall = _mm_set_pd (bodyFall, bandFall);
    // Band and body levels interleave here: sample i has its band at 2 * i and its body at 2 * i +
    // 1.
    alignas (16) float pairDb[2 * run];

    alignas (16) float mono[run];
    blocks::monoOf (l, r, mono, count);

    {
        const Lanes k (detector.c, body.c);
        __m128d s1 = _mm_set_pd (body.s1[0], detector.s1[0]), s2 = _mm_set_pd (body.s2[0], detector.s2[0]);
        __m128d power = _mm_set_pd (bodyPower, bandPower);
        __m128d broadband = _mm_set_sd (broadbandPower); // lane 0
        // Silence would bring a power of 0, which has no finite logarithm; with this floor it
        // reads as -120 dB.
        const __m128d floor = _mm_set1_pd (1e-12);
        const __m128d broadbandUp = _mm_set1_pd (broadbandRise), broadbandDown = _mm_set1_pd (broadbandFall);

        const auto listen = [&] (int i) noexcept
        {
            const __m128d m = _mm_cvtps_pd (_mm_set1_ps (mono[i]));
            const __m128d y = _mm_add_pd (_mm_mul_pd (k.b0, m), s1);
            // s1 takes the s2 left by the sample before, so it has to be updated ahead of s2;
            // swapping the two lines would change the filter.
            s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (k.b1, m), _mm_mul_pd (k.a1, y)), s2);
            s2 = _mm_sub_pd (_mm_mul_pd (k.b2, m), _mm_mul_pd (k.a2, y));

            // The filters hand on floats, as one-channel filters do.
            const __m128d uv = _mm_cvtps_pd (_mm_cvtpd_ps (y));
            const __m128d squares = _mm_mul_pd (uv, uv);
            // Both directions, then the one that applies: the comparison waits beside them.
            const __m128d rising = _mm_cmpgt_pd (squares, power);
            const __m128d step = _mm_sub_pd (squares, power);
            // With a power of 0.25, a square of 1 and a rise of 0.1, the follower moves to 0.25 +
            // 0.75 * 0.1 = 0.325. On equality the fall side is picked, but the step is 0 and
            // nothing moves.
            power = _mm_or_pd (_mm_and_pd (rising, _mm_add_pd (power, _mm_mul_pd (step, rise))),
                               _mm_andnot_pd (rising, _mm_add_pd (power, _mm_mul_pd (step, fall))));
            StereoBiquad::storePair (pairDb + 2 * i, _mm_cvtpd_ps (_mm_add_pd (power, floor)));

            broadband = blocks::followLow (broadband, _mm_mul_sd (m, m), broadbandUp, broadbandDown);
            broadbandDb[i] = _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), _mm_add_sd (broadband, floor)));
        };

        // The split band does not depend on the cut, so it runs here beside the
        // detector, in the same loop: the two chains of steps work side by side.
        const StereoBiquad splitK (split.c);
        __m128d t1 = _mm_loadu_pd (split.s1), t2 = _mm_loadu_pd (split.s2);
        int i = 0;
        // For a count of 10 this loop takes samples 0 to 7 and the next one samples 8 and 9.
        // listen carries its state from call to call, so it must see each sample once, in rising
        // order.
        for (; i + 4 <= count; i += 4)
        {
            __m128 yl, yr;
            blocks::stepFour (splitK, t1, t2, _mm_loadu_ps (l + i), _mm_loadu_ps (r + i), yl, yr);
            _mm_store_ps (zl + i, yl);
            _mm_store_ps (zr + i, yr);
            listen (i);
            listen (i + 1);
            listen (i + 2);
            listen (i + 3);
        }
        for (; i < count; ++i)
        {
            zl[i] = l[i];
            zr[i] = r[i];
            blocks::stepOne (splitK, t1, t2, zl[i], zr[i]);
            listen (i);
        }
        _mm_storeu_pd (split.s1, t1);
        _mm_storeu_pd (split.s2, t2);

        detector.s1[0] = _mm_cvtsd_f64 (s1);
        detector.s2[0] = _mm_cvtsd_f64 (s2);
        body.s1[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s1, s1));
        body.s2[0] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s2, s2));
        bandPower = _mm_cvtsd_f64 (power);
        bodyPower = _mm_cvtsd_f64 (_mm_unpackhi_pd (power, power));
        broadbandPower = _mm_cvtsd_f64 (broadband);
    }

    powerToDb (pairDb, pairDb, 2 * count);
    powerToDb (broadbandDb, broadbandDb, count);

    // What does not depend on the baseline, four samples at a time: the sibilance
    // relative to the body and the two weights.
    {
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
        const auto unit = [&] (__m128 v) noexcept // limited (v, 0, 1)
        {
            // The mask turns negative values and NaN into 0, and the minimum caps the rest: -0.3
            // gives 0, 0.4 stays, 1.7 gives 1.
            const __m128 atLeastZero = _mm_cmpge_ps (v, zero);
            return _mm_and_ps (atLeastZero, _mm_min_ps (one, v));
        };
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 a = _mm_load_ps (pairDb + 2 * i), b = _mm_load_ps (pairDb + 2 * i + 4);
            // a holds band and body of samples i and i + 1, b those of i + 2 and i + 3. Lanes 0
            // and 2 of each gather the four band levels, lanes 1 and 3 the four body levels.
            const __m128 band = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 bodyLevel = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            const __m128 whole = _mm_load_ps (broadbandDb + i);
            _mm_store_ps (difference + i, _mm_sub_ps (band, bodyLevel));
            _mm_store_ps (bandWeight + i, unit (_mm_div_ps (_mm_add_ps (_mm_sub_ps (band, whole), _mm_set1_ps (bandWeightOffsetDb)),
                                                            _mm_set1_ps (bandWeightSpanDb))));
            const __m128 bodyWeight = unit (_mm_div_ps (_mm_sub_ps (_mm_sub_ps (whole, bodyLevel), _mm_set1_ps (bodyWeightOffsetDb)),
                                                        _mm_set1_ps (bodyWeightSpanDb)));
            _mm_store_ps (bodyShare + i, _mm_add_ps (_mm_set1_ps (bodyShareFloor), _mm_mul_ps (_mm_set1_ps (bodyShareRise), bodyWeight)));
        }
        for (; i < count; ++i)
        {
            const float band = pairDb[2 * i], bodyLevel = pairDb[2 * i + 1], whole = broadbandDb[i];
            difference[i] = band - bodyLevel;
            bandWeight[i] = bandWeightOf (band, whole);
            bodyShare[i] = bodyShareOf (whole, bodyLevel);
        }
    }

    const float largestCut = decide (state, shape, count, difference, broadbandDb, bandWeight, bodyShare,
                                     fadedCut, gains, totals);
    // The gains are used only where the cut is above 0.0001 dB.
    if (largestCut > 0.0001f)
        dbToGain (gains, gains, count);

    applyCut (l, r, count, mix, fadedCut, gains, zl, zr, blockMax, bandLeft, bandRight);
}
} // namespace lirra::native::deesser::sse2
#endif
