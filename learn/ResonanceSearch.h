#pragma once

#include "learn/Resonance.h"
#include "learn/SemitoneBands.h"

#include <vector>

namespace lirra::learn
{
class FrameAnalyser;
struct FrameMarks;

// Narrow spectral peaks of half-second segments of voice, with the voice's own
// harmonics rejected: peaks in most usable segments (seen at clearly different
// pitches) are fixed, peaks in some segments occasional. Both lists are sorted
// by prominence, highest first. Only bands whose whole neighbourhood lies within
// the bands the recording holds are searched: next to a band edge the local mean
// would take in empty bands and make any slope a towering peak.
void findResonances (const FrameAnalyser& analyser, const FrameMarks& marks, BandSpan held,
                     std::vector<Resonance>& fixed, std::vector<Resonance>& occasional);
} // namespace lirra::learn
