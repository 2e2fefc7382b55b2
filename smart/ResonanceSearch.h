#pragma once

#include "smart/Resonance.h"

#include <vector>

namespace lirra::smart
{
class FrameAnalyser;
struct FrameMarks;

// Narrow spectral peaks of half-second segments of voice, with the voice's own
// harmonics rejected: peaks in most usable segments (seen at clearly different
// pitches) are fixed, peaks in some segments occasional. Both lists are sorted
// by prominence, highest first.
void findResonances (const FrameAnalyser& analyser, const FrameMarks& marks,
                     std::vector<Resonance>& fixed, std::vector<Resonance>& occasional);
} // namespace lirra::smart
