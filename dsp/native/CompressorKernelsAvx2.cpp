/*
 * Instantiates the shared run form with wide = true; the form is included inside the AVX2 region,
 * after the headers it relies on, so its templates and lambdas are built for AVX2.
 */
#include "dsp/native/CompressorKernels.h"

#include "dsp/BlockOps.h"
#include "dsp/Compressor.h"
#include "dsp/FastMath.h"
#include "dsp/StereoBiquad.h"
#include "dsp/native/CompressorStepsSse2.h"
#include "dsp/WideLoops.h"

#include <algorithm>

#if LIRRA_WIDE_LOOPS
LIRRA_WIDE_BEGIN
namespace lirra::native::compressor::avx2
{
#include "dsp/native/CompressorRunForm.h"

void run (State& state, float* left, float* right, int n, const CallShape& shape, CallTotals& totals) noexcept
{
    runForm<true> (state, left, right, n, shape, totals);
}
} // namespace lirra::native::compressor::avx2
LIRRA_WIDE_END
#endif
