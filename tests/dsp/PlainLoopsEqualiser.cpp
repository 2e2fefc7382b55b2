#include "PlainLoops.h"

#include "dsp/DynamicBand.cpp"
#include "dsp/EqFilterUpdate.cpp"
#include "dsp/EqSection.cpp"
