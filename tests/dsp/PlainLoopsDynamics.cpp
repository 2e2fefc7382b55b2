#include "PlainLoops.h"

#include "dsp/Compressor.cpp"
#include "dsp/DeEsser.cpp"
