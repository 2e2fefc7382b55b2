#include "dsp/native/EqKernels.h"

#include "dsp/WideLoops.h"
#include "dsp/native/EqPassSse2.h"
#include "dsp/native/EqSteadyStage.h"

#include <algorithm>

#if LIRRA_WIDE_LOOPS
LIRRA_WIDE_BEGIN
namespace lirra::native::eq::avx2
{
namespace
{
// Two neighbouring one-filter stages in the lanes of one register: stage k in the
// low lanes on a group of samples, stage k + 1 in the high lanes on the group
// before it (which stage k finished a step earlier).
struct SteadyStagePair
{
    __m256d b0, b1, b2, a1, a2, s1, s2;
    __m128 mix, mixed; // per lane: the steady mix, and all ones where the stage is mixed in

    void load (const Stage& low, const Stage& high) noexcept
    {
        const auto& p = low.first->c;
        const auto& q = high.first->c;
        b0 = _mm256_setr_pd (p.b0, p.b0, q.b0, q.b0);
        b1 = _mm256_setr_pd (p.b1, p.b1, q.b1, q.b1);
        b2 = _mm256_setr_pd (p.b2, p.b2, q.b2, q.b2);
        a1 = _mm256_setr_pd (p.a1, p.a1, q.a1, q.a1);
        a2 = _mm256_setr_pd (p.a2, p.a2, q.a2, q.a2);
        s1 = _mm256_setr_pd (low.first->s1[0], low.first->s1[1], high.first->s1[0], high.first->s1[1]);
        s2 = _mm256_setr_pd (low.first->s2[0], low.first->s2[1], high.first->s2[0], high.first->s2[1]);
        mix = _mm_setr_ps (low.steady, low.steady, high.steady, high.steady);
        const float lowMixed = low.mixed ? -1.0f : 0.0f, highMixed = high.mixed ? -1.0f : 0.0f; // sign bits
        mixed = _mm_setr_ps (lowMixed, lowMixed, highMixed, highMixed);
    }

    void store (const Stage& low, const Stage& high) const noexcept
    {
        alignas (32) double a[4], b[4];
        _mm256_store_pd (a, s1);
        _mm256_store_pd (b, s2);
        low.first->s1[0] = a[0];
        low.first->s1[1] = a[1];
        high.first->s1[0] = a[2];
        high.first->s1[1] = a[3];
        low.first->s2[0] = b[0];
        low.first->s2[1] = b[1];
        high.first->s2[0] = b[2];
        high.first->s2[1] = b[3];
    }

    // One sample of each stage's group: lo and hi point at a left/right pair.
    void step (float* lo, float* hi) noexcept
    {
        const __m128 x = _mm_movelh_ps (StereoBiquad::loadPair (lo), StereoBiquad::loadPair (hi));
        const __m256d xd = _mm256_cvtps_pd (x);
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (b0, xd), s1);
        s1 = _mm256_add_pd (_mm256_sub_pd (_mm256_mul_pd (b1, xd), _mm256_mul_pd (a1, y)), s2);
        s2 = _mm256_sub_pd (_mm256_mul_pd (b2, xd), _mm256_mul_pd (a2, y));
        const __m128 yf = _mm256_cvtpd_ps (y);
        const __m128 out = _mm_blendv_ps (yf, _mm_add_ps (x, _mm_mul_ps (_mm_sub_ps (yf, x), mix)), mixed);
        StereoBiquad::storePair (lo, out);
        StereoBiquad::storePair (hi, _mm_movehl_ps (out, out));
    }

    // As step, for a stage whose group is shorter or missing (null): its lanes
    // compute on a spare pair and keep their state.
    void stepPartly (float* lo, float* hi) noexcept
    {
        alignas (16) float spare[4] {};
        const bool lowRuns = lo != nullptr, highRuns = hi != nullptr;
        const __m256d keep1 = s1, keep2 = s2;
        step (lowRuns ? lo : spare, highRuns ? hi : spare + 2);
        const long long keepLow = lowRuns ? 0 : -1, keepHigh = highRuns ? 0 : -1;
        const __m256d kept = _mm256_castsi256_pd (_mm256_setr_epi64x (keepLow, keepLow, keepHigh, keepHigh));
        s1 = _mm256_blendv_pd (s1, keep1, kept);
        s2 = _mm256_blendv_pd (s2, keep2, kept);
    }
};

// runSteady with neighbouring one-filter stages paired in the lanes of one register.
void runSteadyWide (const Stage* stages, int numStages, float* left, float* right, int n) noexcept
{
    // Units in the order of the stages: a pair of one-filter stages, or one stage.
    struct Unit
    {
        int stage;
        bool paired;
    };
    Unit units[maxStages];
    int numUnits = 0;
    SteadyStage single[maxStages];
    SteadyStagePair pairs[maxStages]; // at the index of the pair's first stage

    for (int k = 0; k < numStages;)
    {
        const bool paired = k + 1 < numStages && stages[k].second == nullptr && stages[k + 1].second == nullptr;
        units[numUnits++] = { k, paired };
        if (paired)
        {
            pairs[k].load (stages[k], stages[k + 1]);
            k += 2;
            continue;
        }

        single[k].load (stages[k]);
        ++k;
    }

    alignas (32) float lr[2 * maxRun];
    interleave (left, right, lr, n);

    const int groups = (n + 3) / 4, fullGroups = n / 4;
    const auto samplesIn = [&] (int g) noexcept { return g >= 0 && g < groups ? std::min (4, n - 4 * g) : 0; };
    for (int t = 0; t < groups + numStages - 1; ++t)
    {
        // Once every stage has started, and before the last group: four samples each.
        if (t >= numStages - 1 && t < fullGroups)
        {
            for (int u = 0; u < numUnits; ++u)
            {
                const int k = units[u].stage;
                float* const lo = lr + 8 * (t - k);
                if (! units[u].paired)
                {
                    single[k].runFour (lo);
                    continue;
                }
                auto& pair = pairs[k];
                for (int j = 0; j < 4; ++j)
                    pair.step (lo + 2 * j, lo - 8 + 2 * j);
            }
            continue;
        }

        for (int u = 0; u < numUnits; ++u)
        {
            const int k = units[u].stage;
            const int g = t - k;
            if (! units[u].paired)
            {
                if (g >= 0 && g < groups)
                    single[k].run (lr + 8 * g, samplesIn (g));
                continue;
            }

            const int low = samplesIn (g), high = samplesIn (g - 1);
            auto& pair = pairs[k];
            if (low == 4 && high == 4)
            {
                float* const lo = lr + 8 * g;
                for (int j = 0; j < 4; ++j)
                    pair.step (lo + 2 * j, lo - 8 + 2 * j);
            }
            else
            {
                for (int j = 0; j < std::max (low, high); ++j)
                    pair.stepPartly (j < low ? lr + 8 * g + 2 * j : nullptr,
                                     j < high ? lr + 8 * (g - 1) + 2 * j : nullptr);
            }
        }
    }

    deinterleave (lr, left, right, n);

    for (int u = 0; u < numUnits; ++u)
    {
        const int k = units[u].stage;
        if (units[u].paired)
        {
            pairs[k].store (stages[k], stages[k + 1]);
            continue;
        }
        single[k].store (stages[k]);
    }
}
} // namespace

// Runs this short gain too little from pairing stages, and the other forms have
// nothing to pair.
constexpr int shortestWideRun = 4 * maxMixRun;

void pass (const Stage* stages, int numStages, bool perSample, float* left, float* right, int count) noexcept
{
    const bool alone = numStages == 1 && stages[0].second == nullptr;
    if (perSample || alone || count < shortestWideRun)
        sse2::passInline (stages, numStages, perSample, left, right, count);
    else
        runSteadyWide (stages, numStages, left, right, count);
}
} // namespace lirra::native::eq::avx2
LIRRA_WIDE_END
#endif
