/*
 * Gives passInline, which has internal linkage, an external function that fits the Pass pointer
 * type.
 */
#include "dsp/native/EqKernels.h"

#include "dsp/native/EqPassSse2.h"

#if LIRRA_SSE2_LOOPS
namespace lirra::native::eq::sse2
{
void pass (const Stage* stages, int numStages, bool perSample, float* left, float* right, int count) noexcept
{
    passInline (stages, numStages, perSample, left, right, count);
}
} // namespace lirra::native::eq::sse2
#endif
