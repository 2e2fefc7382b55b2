#include "dsp/DeEsser.h"

#include <algorithm>

namespace lirra
{
void DeEsser::prepare (double fs) noexcept
{
    sampleRate = fs;
    reset();
}

void DeEsser::reset() noexcept
{
}

void DeEsser::process (float*, float*, int n, MeterBlock*, float* bandLeft, float* bandRight) noexcept
{
    // Passes audio through until the de-esser is built; its band is silent.
    if (bandLeft != nullptr && bandRight != nullptr)
    {
        std::fill (bandLeft, bandLeft + n, 0.0f);
        std::fill (bandRight, bandRight + n, 0.0f);
    }
}
} // namespace lirra
