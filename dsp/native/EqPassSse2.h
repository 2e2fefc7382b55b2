#pragma once

// The SSE2 forms of the equaliser's filter pass, for the SSE2 kernel and for the
// AVX2 kernel's runs that it does not widen: included by both, so each calls them
// without a further call between files. Internal linkage, built for the baseline
// instruction set in each.
#include "dsp/native/EqKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/native/EqSteadyStage.h"

#include <algorithm>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::eq::sse2
{
namespace
{
// Every stage with a steady mix, over a run of any length: the stages staggered in
// groups of four samples, stage k taking group t - k at step t, so that within a
// step the stages work on different samples and do not wait for each other, while
// every sample still meets the stages in order and every stage the samples in order.
void runSteady (const Stage* stages, int numStages, float* left, float* right, int n) noexcept
{
    SteadyStage steady[maxStages];
    for (int k = 0; k < numStages; ++k)
        steady[k].load (stages[k]);

    alignas (16) float lr[2 * maxRun];
    interleave (left, right, lr, n);

    const int groups = (n + 3) / 4, fullGroups = n / 4;
    for (int t = 0; t < groups + numStages - 1; ++t)
    {
        // Once every stage has started, and before the last group: four samples each.
        if (t >= numStages - 1 && t < fullGroups)
        {
            for (int k = 0; k < numStages; ++k)
                steady[k].runFour (lr + 8 * (t - k));
            continue;
        }

        const int first = std::max (0, t - groups + 1);
        const int last = std::min (numStages - 1, t);
        for (int k = first; k <= last; ++k)
        {
            const int j = 4 * (t - k);
            steady[k].run (lr + 2 * j, std::min (4, n - j));
        }
    }

    deinterleave (lr, left, right, n);

    for (int k = 0; k < numStages; ++k)
        steady[k].store (stages[k]);
}

// One filter with a steady mix and nothing to stagger it with: straight over both
// channels, four samples at a time, without pairing left and right samples first.
// The operations of runSteady's.
void runAlone (const Stage& stage, float* left, float* right, int n) noexcept
{
    if (stage.mixed)
    {
        blocks::filterStereoMixed (*stage.first, left, right, n, stage.steady);
        return;
    }

    Biquad& f = *stage.first;
    const StereoBiquad k (f.c);
    __m128d s1 = _mm_loadu_pd (f.s1), s2 = _mm_loadu_pd (f.s2);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 yl, yr;
        blocks::stepFour (k, s1, s2, _mm_loadu_ps (left + i), _mm_loadu_ps (right + i), yl, yr);
        _mm_storeu_ps (left + i, yl);
        _mm_storeu_ps (right + i, yr);
    }
    for (; i < n; ++i)
        blocks::stepOne (k, s1, s2, left[i], right[i]);
    _mm_storeu_pd (f.s1, s1);
    _mm_storeu_pd (f.s2, s2);
}

// While a ramp moves (at most one sub-block): the filters staggered over the
// sub-block, stage k taking pair t - k at step t, so that within a step the stages
// work on different samples and do not wait for each other, while every sample
// still meets the stages in order and every stage the samples in order.
void runStaggered (const Stage* stages, int numStages, float* left, float* right, int count) noexcept
{
    struct Step
    {
        StereoBiquad first, second;
        const float* mix; // null: not mixed
    };

    Step steps[maxStages];
    float steadyMix[maxStages][maxMixRun];
    for (int k = 0; k < numStages; ++k)
    {
        const auto& st = stages[k];
        steps[k].first = StereoBiquad (st.first->c);
        if (st.second != nullptr)
            steps[k].second = StereoBiquad (st.second->c);
        steps[k].mix = st.values;
        if (st.mixed && st.values == nullptr)
        {
            std::fill (steadyMix[k], steadyMix[k] + count, st.steady);
            steps[k].mix = steadyMix[k];
        }
    }

    float lr[2 * maxMixRun];
    for (int i = 0; i < count; ++i)
    {
        lr[2 * i] = left[i];
        lr[2 * i + 1] = right[i];
    }

    // Samples go in pairs: a stage reads and writes its state once per pair.
    const int pairs = (count + 1) / 2;
    for (int t = 0; t < pairs + numStages - 1; ++t)
    {
        const int first = std::max (0, t - pairs + 1);
        const int last = std::min (numStages - 1, t);
        for (int k = first; k <= last; ++k)
        {
            const int i = 2 * (t - k);
            const auto& st = stages[k];
            const float* const mix = steps[k].mix == nullptr ? nullptr : steps[k].mix + i;
            if (st.second == nullptr)
                StereoBiquad::processSamples (steps[k].first, *st.first, lr + 2 * i, std::min (2, count - i), mix);
            else
                StereoBiquad::processSamplesPair (steps[k].first, *st.first, steps[k].second, *st.second,
                                                  lr + 2 * i, std::min (2, count - i), mix);
        }
    }

    for (int i = 0; i < count; ++i)
    {
        left[i] = lr[2 * i];
        right[i] = lr[2 * i + 1];
    }
}

inline void passInline (const Stage* stages, int numStages, bool perSample, float* left, float* right, int count) noexcept
{
    if (numStages == 1 && ! perSample && stages[0].second == nullptr)
        runAlone (stages[0], left, right, count);
    else if (perSample)
        runStaggered (stages, numStages, left, right, count);
    else
        runSteady (stages, numStages, left, right, count);
}
} // namespace
} // namespace lirra::native::eq::sse2
#endif
