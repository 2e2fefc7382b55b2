/*
 * Runs each sample through all stages before the next sample, reading and writing the caller's
 * buffers directly.
 */
#include "dsp/native/EqKernels.h"

namespace lirra::native::eq::plain
{
// Each sample through each filter in turn, one channel at a time.
void pass (const Stage* stages, int numStages, bool, float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        for (int k = 0; k < numStages; ++k)
        {
            const auto& st = stages[k];
            const float r = st.values != nullptr ? st.values[i] : st.steady;
            // The negated test also skips a NaN mix. A skipped stage passes the sample on
            // unchanged and its filter state stands still.
            if (st.mixed && ! (r > 0.0f))
                continue;

            for (int ch = 0; ch < 2; ++ch)
            {
                float& x = ch == 0 ? left[i] : right[i];
                float y = st.first->process (ch, x);
                if (st.second != nullptr)
                    y = st.second->process (ch, y);
                x = st.mixed ? x + (y - x) * r : y;
            }
        }
    }
}
} // namespace lirra::native::eq::plain
