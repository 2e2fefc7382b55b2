#pragma once

// Learn analysis: per-frame features of a capture and the vocal measurements.
#include "smart/FrameAnalyser.h"
#include "smart/FrameFeatures.h"
#include "smart/FrameMarks.h"
#include "smart/Resonance.h"
#include "smart/ResonanceSearch.h"
#include "smart/SemitoneBands.h"
#include "smart/VocalMeasurements.h"
