#pragma once

#include "learn/BalanceRanges.h"
#include "learn/VocalMeasurements.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <vector>

namespace lirra::learn
{
// What Learn keeps of a reference recording, measured with the same analysis as
// a capture: enough to learn a take against it and to draw its spectrum, never
// the audio. A few hundred bytes.
struct ReferenceProfile
{
    juce::String name;              // the recording's file name, for "against <name>"
    double analysedSeconds = 0.0;
    double voiceSeconds = 0.0;

    // Each balance range's level against 500 - 1200 Hz, in the order of
    // balanceRanges(); a range the recording does not hold (beyond its band
    // edge) is not compared.
    std::array<float, numBalanceRanges> rangeDb {};
    std::array<bool, numBalanceRanges> rangeHeld {};

    float sibilantVsVowelsDb = -60.0f;  // -60: no sibilants
    float sibilantsPerMinute = 0.0f;
    int sibilantEvents = 0;

    float phraseSpreadDb = 0.0f;    // L90 - L10 of the 400 ms phrase levels
    float crestDb = 0.0f;
    float noiseFloorDb = -120.0f;

    // Long-term spectrum against 500 - 1200 Hz, one level per semitone band from
    // 40 Hz (as many bands as the recording's rate holds).
    std::vector<float> spectrumDb;
};

// Whether a long-term spectrum holds a range: at least half of the range's bands
// lie within its held bands (not beyond a band edge of the recording).
bool spectrumHoldsRange (const std::vector<float>& spectrumDb, const BalanceRange& range);

// The profile of a successful measurement (measurements.ok).
ReferenceProfile makeReferenceProfile (const VocalMeasurements& measurements, const juce::String& name);

// The take's measurements with each balance deviation taken against the
// profile's level of that range instead of the built-in balance; ranges the
// reference does not hold read 0 (on target: nothing is done there).
VocalMeasurements measuredAgainst (const VocalMeasurements& take, const ReferenceProfile& reference);

// How far the reference's long-term spectrum rises at `hz` above its surroundings
// (the mean of the bands 2 to 6 semitones away), dB; 0 where it holds no such band.
float referencePeakDb (const ReferenceProfile& reference, double hz);

// The stored form: one value tree of type "ReferenceProfile".
inline constexpr const char* referenceProfileType = "ReferenceProfile";
juce::ValueTree writeReferenceProfile (const ReferenceProfile& profile);

// Refuses anything but a complete, well-formed profile: false with a one-line
// `error`, and `profile` untouched.
bool readReferenceProfile (const juce::ValueTree& tree, ReferenceProfile& profile, juce::String& error);

// The same as XML text, and its reader (which also refuses text that is not XML).
juce::String referenceProfileToXml (const ReferenceProfile& profile);
bool referenceProfileFromXml (const juce::String& text, ReferenceProfile& profile, juce::String& error);
} // namespace lirra::learn
