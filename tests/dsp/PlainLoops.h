#pragma once

// Included first by the PlainLoops*.cpp files, which build the engine a second time
// with the plain per-sample loops, under other names, as the reference for the
// loops that work on several samples at once.
#define LIRRA_PLAIN_LOOPS 1
#define StripEngine PlainStripEngine
#define ProcessingChain PlainProcessingChain
#define EqSection PlainEqSection
#define EqFilterUpdate PlainEqFilterUpdate
#define EqFilterFlush PlainEqFilterFlush
#define DynamicBand PlainDynamicBand
#define DeEsser PlainDeEsser
#define Compressor PlainCompressor
#define deEssBandFilter plainDeEssBandFilter
#define deEssResponse plainDeEssResponse

#include "dsp/BlockOps.h"

#if LIRRA_SSE2_LOOPS
 #error "the plain build must not use the SSE2 loops"
#endif
