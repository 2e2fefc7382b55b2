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
    Biquad* second;       // null, or the filter after `first`, mixed in together
    const float* values;  // per-sample mix values, or null
    float steady;         // the mix when `values` is null
    bool mixed;
};

constexpr int maxStages = 16; // 2 pass filters, smart high-pass, 5 + 4 bands, 2 dynamic cuts
constexpr int maxRun = 512;   // the longest chunk the engine passes
constexpr int maxMixRun = 16; // the longest run with per-sample mix values (a sub-block)

namespace plain
{
// Each sample through each filter in turn, one channel at a time.
void runPlain (const Stage* stages, int numStages, float* left, float* right, int count) noexcept;
} // namespace plain

namespace sse2
{
// Every stage with a steady mix, the stages staggered in groups of four samples.
void runSteady (const Stage* stages, int numStages, float* left, float* right, int n) noexcept;
// One filter with a steady mix, straight over both channels.
void runAlone (const Stage& stage, float* left, float* right, int n) noexcept;
// Some stage mixed by a value per sample (at most maxMixRun samples).
void runStaggered (const Stage* stages, int numStages, float* left, float* right, int count) noexcept;
} // namespace sse2

namespace avx2
{
// runSteady with neighbouring one-filter stages paired in the lanes of one register.
void runSteadyWide (const Stage* stages, int numStages, float* left, float* right, int n) noexcept;
} // namespace avx2
} // namespace lirra::native::eq
