#pragma once

#include "learn/Resonance.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace lirra::learn
{
class FrameAnalyser;
struct FrameMarks;

// What a Learn capture measured. When ok is false, message says why and the
// fields not reached keep their defaults.
struct VocalMeasurements
{
    bool ok = false;
    juce::String message;

    double analysedSeconds = 0.0;
    double sampleRate = 0.0;        // of the capture: where filters proposed for it are evaluated
    double activeSeconds = 0.0;     // voice present
    std::int64_t clippedSamples = 0; // in runs at full scale: the recording clips

    float rmsDb = -120.0f;          // energy mean of the active frames
    float peakDb = -120.0f;
    float crestDb = 0.0f;
    float noiseFloorDb = -120.0f;   // level of the pauses (see markFrames)

    float l10Db = -120.0f, l50Db = -120.0f, l90Db = -120.0f;  // 400 ms phrase levels
    float sdDb = 0.0f;

    float pitchLowHz = 0.0f, pitchMedianHz = 0.0f;
    float syllablesPerSecond = 0.0f;

    // Long-term spectrum against the reference balance of close-miked vocals, dB.
    float balanceSub = 0.0f;        // 40 - 90 Hz
    float balanceLow = 0.0f;        // 90 - 200 Hz
    float balanceLowMid = 0.0f;     // 200 - 500 Hz
    float balancePresence = 0.0f;   // 1.2 - 2.5 kHz
    float balanceUpperMid = 0.0f;   // 2.5 - 5 kHz
    float balanceHigh = 0.0f;       // 5 - 10 kHz

    float lowMidPeakHz = 300.0f, upperMidPeakHz = 3500.0f, highPeakHz = 7000.0f;

    // The long-term spectrum of the voice without its sibilants, one level per
    // existing semitone band (see SemitoneBands.h), dBFS; empty when not reached.
    std::vector<float> spectrumDb;

    std::vector<Resonance> fixedResonances;       // most prominent first
    std::vector<Resonance> occasionalResonances;  // most prominent first

    std::int32_t sibilantEvents = 0;
    float sibilantsPerMinute = 0.0f;
    float sibilantCentreHz = 0.0f;
    float sibilantVsVowelsDb = -60.0f;
    float sibilantDurationMs = 0.0f;
};

// Turns the frame tables of a finished capture into the measurements.
VocalMeasurements measureVocal (const FrameAnalyser& analyser);

// A sibilant is at least as bright as balanced: as much energy from 4 to 11 kHz as
// from 150 Hz to 2 kHz. A recording whose band ends lower holds only part of that
// range, so the floor (dB, 0 or below) is lowered by that share; for markFrames.
float brightFloorDb (const FrameAnalyser& analyser);

// A sibilant event: a run of sibilant frames (single-frame gaps bridged, the gap
// not counted) of at most 400 ms; longer runs are noise, not sibilants.
struct SibilantEvent
{
    int firstFrame = 0;
    int frames = 0;
};
std::vector<SibilantEvent> sibilantEvents (const FrameMarks& marks, double hopSec);
} // namespace lirra::learn
