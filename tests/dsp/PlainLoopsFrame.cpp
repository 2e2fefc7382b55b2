/*
 * Compiles the processing chain and engine with plain loops and renders scenarios through them.
 */
#include "PlainLoops.h"

#include "dsp/ProcessingChain.cpp"
#include "dsp/StripEngine.cpp"

#include "EngineRenders.h"

namespace lirra::test
{
EngineRender renderPlainEngine (const EngineScenario& scenario)
{
    return renderEngine<PlainStripEngine> (scenario);
}
} // namespace lirra::test
