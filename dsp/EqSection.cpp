#include "dsp/EqSection.h"

namespace lirra
{
void EqSection::prepare (double fs) noexcept
{
    sampleRate = fs;
    reset();
}

void EqSection::reset() noexcept
{
}

void EqSection::process (float*, float*, int, MeterBlock*) noexcept
{
    // Passes audio through until the equaliser is built.
}
} // namespace lirra
