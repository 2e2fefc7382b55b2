#include "PlainLoops.h"

#include "dsp/DynamicBand.cpp"
#include "dsp/EqSection.cpp"
