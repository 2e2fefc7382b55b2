#pragma once

// Learn analysis: per-frame features of a capture and the vocal measurements.
#include "learn/FrameAnalyser.h"
#include "learn/FrameFeatures.h"
#include "learn/FrameMarks.h"
#include "learn/Resonance.h"
#include "learn/ResonanceSearch.h"
#include "learn/SemitoneBands.h"
#include "learn/VocalMeasurements.h"
