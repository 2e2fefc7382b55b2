/*
 * Compiles the compressor and de-esser sources a second time under their Plain names and runs them
 * through the shared chunk drivers. PlainLoops.h has to stay first, since its macros must be in
 * force before the sources are read. The two functions mention no Plain type in their signatures,
 * so other files can call them without the macros.
 */
#include "PlainLoops.h"

#include "dsp/Compressor.cpp"
#include "dsp/DeEsser.cpp"

#include "SectionForms.h"

namespace lirra::test
{
std::vector<float> runPlainDeEsserInChunks (const DeEsserSettings& first, const DeEsserSettings& second,
                                            const std::vector<float>& left, const std::vector<float>& right,
                                            double sampleRate)
{
    return runDeEsserInChunks<PlainDeEsser> (first, second, left, right, sampleRate);
}

std::vector<float> runPlainCompressorInChunks (const CompressorSettings& first, const CompressorSettings& second,
                                               const std::vector<float>& left, const std::vector<float>& right,
                                               double sampleRate)
{
    return runCompressorInChunks<PlainCompressor> (first, second, left, right, sampleRate);
}
} // namespace lirra::test
