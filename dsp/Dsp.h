#pragma once

// The audio engine: sections, filters, ramps, queues and meters.
#include "dsp/Biquad.h"
#include "dsp/Compressor.h"
#include "dsp/DeEsser.h"
#include "dsp/DynamicBand.h"
#include "dsp/EqResponse.h"
#include "dsp/EqSection.h"
#include "dsp/FilterDesign.h"
#include "dsp/LinearRamp.h"
#include "dsp/MeterBlock.h"
#include "dsp/OnePoleHighPass.h"
#include "dsp/ParamSmoother.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/ProcessingChain.h"
#include "dsp/ResponseSections.h"
#include "dsp/SampleFifo.h"
#include "dsp/StripEngine.h"
