#include "dsp/Biquad.h"

#include <cmath>

namespace lirra
{
void Biquad::flush() noexcept
{
    double* values[] = { &s1[0], &s1[1], &s2[0], &s2[1] };

    for (auto* v : values)
    {
        if (! std::isfinite (*v))
        {
            clear();
            return;
        }
    }

    for (auto* v : values)
        if (std::abs (*v) < 1e-20)
            *v = 0.0;
}
} // namespace lirra
