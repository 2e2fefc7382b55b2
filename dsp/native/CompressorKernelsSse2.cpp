/*
 * Instantiates the shared run form with wide = false in its own namespace, so the eight-lane
 * branches drop out and the four-lane and single-sample loops do the work.
 */
#include "dsp/native/CompressorKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/Compressor.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/CompressorStepsSse2.h"
#include "dsp/WideLoops.h"

#include <algorithm>

#if LIRRA_SSE2_LOOPS
namespace lirra::native::compressor::sse2
{
#include "dsp/native/CompressorRunForm.h"

void run (State& state, float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept
{
    runForm<false> (state, left, right, n, shape, totals);
}
} // namespace lirra::native::compressor::sse2
#endif
