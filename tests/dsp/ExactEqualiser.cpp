// The equaliser and its dynamic bands (their runs too) built a second time with the library's level
// formulas, under other class names, as the reference for their faster forms.
#define LIRRA_EXACT_FORMS 1
#define DynamicBand ExactDynamicBand
#define EqSection ExactEqSection
#define dynamicband exactDynamicband

#include "dsp/DynamicBand.cpp"
#include "dsp/EqSection.cpp"
#include "dsp/native/DynamicBandKernelsAvx2.cpp"
#include "dsp/native/DynamicBandKernelsSse2.cpp"

#undef dynamicband

#include "SectionRenders.h"

namespace lirra::test
{
SectionRender renderEqualiserExact (const EqSettings& s, const std::vector<float>& left,
                                    const std::vector<float>& right, double sampleRate)
{
    return renderEqualiser<ExactEqSection> (s, left, right, sampleRate);
}
} // namespace lirra::test
