#pragma once

#include "dsp/Biquad.h"

// The equaliser's filter pass in one form per instruction set, behind plain types:
// each file of this folder builds one set. Every form takes the operations of the
// plain one in the same order, so all give the same result bit for bit.
namespace lirra::native::eq
{
// One step of the filter pass: one filter, or the two EQ high-pass stages in
// series, optionally mixed in (x + (y - x) r, the filter running only while r > 0)
// by a steady value or by a value per sample.
struct Stage
{
    Biquad* first;
    Biquad* second;       // null, or the filter after `first`, mixed in together (then `mixed`)
    const float* values;  // per-sample mix values, or null
    float steady;         // the mix when `values` is null
    bool mixed;
};

constexpr int maxStages = 16; // 2 pass filters, smart high-pass, 5 + 4 bands, 2 dynamic cuts
constexpr int maxRun = 512;   // the longest chunk the engine passes
constexpr int maxMixRun = 16; // the longest run with per-sample mix values (a sub-block)

// One pass over `count` samples of both channels, in place: each sample through the
// stages in order. `perSample`: some stage has a mix value per sample (then count is
// at most maxMixRun); otherwise count is at most maxRun. numStages is at least 1.
using Pass = void (*) (const Stage* stages, int numStages, bool perSample,
                       float* left, float* right, int count) noexcept;

// The plain form, built everywhere: the reference for the others.
namespace plain { void pass (const Stage*, int, bool, float*, float*, int) noexcept; }

// SSE2: both channels in one register, the stages staggered over the run (built
// where LIRRA_SSE2_LOOPS is).
namespace sse2 { void pass (const Stage*, int, bool, float*, float*, int) noexcept; }

// AVX2: neighbouring stages paired in one register over long steady runs, the SSE2
// form otherwise (built where LIRRA_WIDE_LOOPS is; called only where
// wideLoops::inUse()).
namespace avx2 { void pass (const Stage*, int, bool, float*, float*, int) noexcept; }
} // namespace lirra::native::eq
