#pragma once

// The steps both de-esser run forms take alike, in SSE2: the decisions sample by
// sample and the cut. Included by each form's file, so that each inlines them;
// internal linkage, built for the instruction set of the run that calls them.
#include "dsp/native/DeEsserKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/DeEsserWeights.h"
#include "dsp/SoftKnee.h"

#include <algorithm>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::deesser
{
namespace
{
using deEssWeights::silenceDb;

// The baseline, the target and the reduction, sample by sample in order, into the
// faded cut and its negation (the gains in dB). Hands the last sample's level and
// threshold to the totals; returns the largest faded cut.
inline float decide (State& state, const CallShape& shape, int count, const float* difference,
                     const float* broadbandDb, const float* bandWeight, const float* bodyShare,
                     float* fadedCut, float* gains, CallTotals& totals) noexcept
{
    double& baseline = state.baseline;
    bool& baselineValid = state.baselineValid;
    double& reduction = state.reduction;
    LinearRamp& modeFade = state.modeFade;
    const double baselineRise = state.baselineRise, baselineFall = state.baselineFall;
    const double attack = state.attack, release = state.release;
    const float knee = shape.knee, strength = shape.strength, offset = shape.offset;
    const float rangeLimit = shape.rangeLimit;

    const bool fadeSettled = modeFade.isSettled();
    float largestCut = 0.0f;
    {
        // The baseline and the reduction stay in the low lanes of registers.
        __m128d base = _mm_set_sd (baseline), cut = _mm_set_sd (reduction);
        const __m128d baseUp = _mm_set1_pd (baselineRise), baseDown = _mm_set1_pd (baselineFall);
        const __m128d cutUp = _mm_set1_pd (attack), cutDown = _mm_set1_pd (release);
        const __m128d offsetLane = _mm_set_sd (offset);
        const float fade = modeFade.current; // while the fade holds

        for (int i = 0; i < count; ++i)
        {
            const float d = difference[i];

            __m128d target = _mm_setzero_pd();
            if (broadbandDb[i] > silenceDb)
            {
                const __m128d dLane = _mm_cvtss_sd (_mm_setzero_pd(), _mm_set_ss (d));
                if (! baselineValid)
                {
                    base = dLane;
                    baselineValid = true;
                }

                base = blocks::followLow (base, dLane, baseUp, baseDown);
                const float e = softKnee (d - _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), _mm_add_sd (base, offsetLane))), knee);
                // Below the knee the target is exactly 0 (the weights are finite).
                if (e != 0.0f)
                {
                    const float wanted = std::min (strength * e * bandWeight[i] * bodyShare[i], rangeLimit);
                    target = _mm_cvtss_sd (_mm_setzero_pd(), _mm_set_ss (wanted));
                }
            }

            // A reduction of exactly +0 following a target of +0 stays where it is.
            if (! (blocks::isPlusZero (cut) && blocks::isPlusZero (target)))
                cut = blocks::followLow (cut, target, cutUp, cutDown);

            // A settled fade would return its value unchanged.
            const float a = (fadeSettled ? fade : modeFade.advance())
                          * _mm_cvtss_f32 (_mm_cvtsd_ss (_mm_setzero_ps(), cut));
            fadedCut[i] = a;
            gains[i] = -a;
            largestCut = std::max (largestCut, a);
        }

        baseline = _mm_cvtsd_f64 (base);
        reduction = _mm_cvtsd_f64 (cut);
    }

    totals.level = difference[count - 1];
    totals.threshold = static_cast<float> (baseline + offset);
    return largestCut;
}

// The cut on both channels: x - z (1 - g) mix where the cut is above 0.0001 dB,
// the meter's largest mix * cut taken beside it; then the split band to bandLeft and
// bandRight when they are given.
inline void applyCut (float* l, float* r, int count, float mix, const float* fadedCut, const float* gains,
                      const float* zl, const float* zr, float& blockMax, float* bandLeft, float* bandRight) noexcept
{
    {
        const __m128 threshold4 = _mm_set1_ps (0.0001f), one = _mm_set1_ps (1.0f), mix4 = _mm_set1_ps (mix);
        // With the meter's largest mix * a of the samples beside it.
        __m128 m = _mm_set1_ps (blockMax);
        int i = 0;
        for (; i + 4 <= count; i += 4)
        {
            const __m128 faded = _mm_load_ps (fadedCut + i);
            m = blocks::keepLarger (m, _mm_mul_ps (mix4, faded));
            const __m128 cutting = _mm_cmpgt_ps (faded, threshold4);
            const __m128 g = _mm_or_ps (_mm_and_ps (cutting, _mm_load_ps (gains + i)), _mm_andnot_ps (cutting, one));
            const __m128 cut = _mm_mul_ps (_mm_sub_ps (one, g), mix4);
            _mm_storeu_ps (l + i, _mm_sub_ps (_mm_loadu_ps (l + i), _mm_mul_ps (_mm_load_ps (zl + i), cut)));
            _mm_storeu_ps (r + i, _mm_sub_ps (_mm_loadu_ps (r + i), _mm_mul_ps (_mm_load_ps (zr + i), cut)));
        }
        blockMax = blocks::largestLane (m);
        for (; i < count; ++i)
        {
            blockMax = std::max (blockMax, mix * fadedCut[i]);
            const float g = fadedCut[i] > 0.0001f ? gains[i] : 1.0f;
            const float cut = (1.0f - g) * mix;
            l[i] -= zl[i] * cut;
            r[i] -= zr[i] * cut;
        }
    }

    if (bandLeft != nullptr)
    {
        std::copy (zl, zl + count, bandLeft);
        std::copy (zr, zr + count, bandRight);
    }
}
} // namespace
} // namespace lirra::native::deesser
#endif
