// The de-esser built a second time with the library's level formulas, under
// other names, as the reference for its faster forms.
#define LIRRA_EXACT_FORMS 1
#define DeEsser ExactDeEsser
#define deEssBandFilter exactDeEssBandFilter
#define deEssResponse exactDeEssResponse

#include "dsp/DeEsser.cpp"

#include "SectionRenders.h"

namespace lirra::test
{
SectionRender renderDeEsserExact (const DeEsserSettings& s, const std::vector<float>& left,
                                  const std::vector<float>& right, double sampleRate)
{
    return renderDeEsser<ExactDeEsser> (s, left, right, sampleRate);
}
} // namespace lirra::test
