// The compressor built a second time with the library's level formulas, under
// another class name, as the reference for its faster forms.
#define LIRRA_EXACT_FORMS 1
#define Compressor ExactCompressor

#include "dsp/Compressor.cpp"

#include "SectionRenders.h"

namespace lirra::test
{
SectionRender renderCompressorExact (const CompressorSettings& s, const std::vector<float>& left,
                                     const std::vector<float>& right, double sampleRate)
{
    return renderCompressor<ExactCompressor> (s, left, right, sampleRate);
}
} // namespace lirra::test
