// The de-esser and its runs built a second time with the library's level formulas,
// under other names, as the reference for its faster forms.
#define LIRRA_EXACT_FORMS 1
#define DeEsser ExactDeEsser
#define deEssBandFilter exactDeEssBandFilter
#define deEssResponse exactDeEssResponse
#define deesser exactDeesser

#include "dsp/DeEsser.cpp"
// Inlined with the library's formulas, the runs' last-sample read looks possibly
// unset to GCC; the section never passes an empty run.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "dsp/native/DeEsserKernelsAvx2.cpp"
#include "dsp/native/DeEsserKernelsSse2.cpp"
#pragma GCC diagnostic pop

#undef deesser

#include "SectionRenders.h"

namespace lirra::test
{
SectionRender renderDeEsserExact (const DeEsserSettings& s, const std::vector<float>& left,
                                  const std::vector<float>& right, double sampleRate)
{
    return renderDeEsser<ExactDeEsser> (s, left, right, sampleRate);
}
} // namespace lirra::test
