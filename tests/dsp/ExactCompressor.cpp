// The compressor and its runs built a second time with the library's level
// formulas, under other names, as the reference for their faster forms.
#define LIRRA_EXACT_FORMS 1
#define Compressor ExactCompressor
#define compressor exactCompressor

#include "dsp/Compressor.cpp"
#include "dsp/native/CompressorKernelsAvx2.cpp"
#include "dsp/native/CompressorKernelsSse2.cpp"

#undef compressor

#include "SectionRenders.h"

namespace lirra::test
{
SectionRender renderCompressorExact (const CompressorSettings& s, const std::vector<float>& left,
                                     const std::vector<float>& right, double sampleRate)
{
    return renderCompressor<ExactCompressor> (s, left, right, sampleRate);
}
} // namespace lirra::test
