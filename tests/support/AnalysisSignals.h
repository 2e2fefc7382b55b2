#pragma once

#include <vector>

// Synthetic "vocal-like" passages for the analysis tests: a harmonic voice with
// a gliding pitch, syllable-rate amplitude modulation, breath noise, noise-burst
// sibilants in short pauses, an optional narrow resonance and a noise floor.
namespace lirra::test
{
struct VoicePlan
{
    double sampleRate = 48000.0;
    double seconds = 10.0;

    // The pitch glides between these (sinusoidally in time); equal values hold one note.
    double pitchLowHz = 150.0, pitchHighHz = 260.0;
    double pitchCycleSeconds = 3.1;

    float levelDb = -18.0f;          // RMS of the voice at the top of a syllable
    double syllableRate = 4.0;       // syllables per second
    float troughGain = 0.1f;         // envelope between syllables, linear
    float breathDb = -30.0f;         // breath noise against the voice, falling above 1.5 kHz

    // Phrases of `phraseSeconds` with pauses of `pauseSeconds` between them (0: no
    // pauses), sung from `voiceFrom` to `voiceTo` seconds (default: the whole
    // passage); the second half may be `secondHalfDb` quieter or louder.
    double phraseSeconds = 3.0, pauseSeconds = 0.8;
    double voiceFrom = 0.0, voiceTo = -1.0;
    float secondHalfDb = 0.0f;

    // Sibilants: bursts of band-passed noise in pauses of the voice.
    double sibilantFirst = 1.0, sibilantEvery = 0.0;  // 0: none
    double sibilantMs = 100.0;
    float sibilantDb = -24.0f;
    double sibilantHz = 6500.0;
    double sibilantGapSeconds = 0.08;  // the voice stops this long before and after a burst

    // A narrow peak laid over voice and breath (a room or microphone ring).
    double resonanceHz = 0.0;        // 0: none
    float resonanceDb = 15.0f;
    double resonanceQ = 8.0;

    float noiseFloorDb = -80.0f;     // RMS of a pink room noise under everything
    double bandLimitHz = 0.0;        // above 0: nothing above it, as in a recording made at twice this rate
    unsigned seed = 7;

    bool noVoicing = false;          // breath only: a whisper
    bool brightBreath = false;       // white breath noise instead of falling above 1.5 kHz
};

std::vector<float> vocalPassage (const VoicePlan& plan);

// Seconds during which the voice sounds (phrases within voiceFrom ... voiceTo),
// and the number of phrases.
double voiceSeconds (const VoicePlan& plan);
int phraseCount (const VoicePlan& plan);

// Pink noise (equal power per octave, so equal in every semitone band) of unit
// RMS, sounding in phrases of 3 s with 0.8 s pauses over a -90 dB floor.
std::vector<float> phrasedPinkNoise (double sampleRate, double seconds, float levelDb, unsigned seed = 5);

// Start times of the sibilant bursts of a passage, in seconds.
std::vector<double> sibilantTimes (const VoicePlan& plan);
} // namespace lirra::test
