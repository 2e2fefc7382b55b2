/*
 * Sizes a frame analyser for one recording, converts its sample count to seconds, and turns its
 * measurements into a profile or an error.
 */
#include "learn/ReferenceAnalysis.h"

#include "learn/VocalMeasurements.h"

#include <algorithm>

namespace lirra::learn
{
void ReferenceAnalysis::prepare (double sampleRate, double seconds)
{
    // A length of 900 s prepares 601 s, a length of 0 prepares 2 s.
    analyser.prepare (sampleRate, std::clamp (seconds, 1.0, maxSeconds) + 1.0);
}

double ReferenceAnalysis::secondsFed() const noexcept
{
    const double rate = analyser.getSampleRate();
    // A rate of 0 yields 0 s instead of dividing by zero.
    return rate > 0.0 ? static_cast<double> (analyser.getSamplesFed()) / rate : 0.0;
}

std::optional<ReferenceProfile> ReferenceAnalysis::finish (const juce::String& name, juce::String& error) const
{
    const auto m = measureVocal (analyser);
    if (! m.ok)
    {
        error = m.message;
        return std::nullopt;
    }
    return makeReferenceProfile (m, name);
}
} // namespace lirra::learn
