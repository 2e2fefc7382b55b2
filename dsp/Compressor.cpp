#include "dsp/Compressor.h"

namespace lirra
{
void Compressor::prepare (double fs) noexcept
{
    sampleRate = fs;
    reset();
}

void Compressor::reset() noexcept
{
}

void Compressor::process (float*, float*, int, MeterBlock*) noexcept
{
    // Passes audio through until the compressor is built.
}
} // namespace lirra
