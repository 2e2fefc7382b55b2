#pragma once

#include <vector>

// Synthetic "vocal-like" passages for the analysis tests: a harmonic voice with
// a gliding pitch, syllable-rate amplitude modulation, breath noise, noise-burst
// sibilants in short pauses, an optional narrow resonance and a noise floor.
namespace lirra::test
{
struct VoiceSpec
{
    double sampleRate = 48000.0;
    double seconds = 10.0;

    // The pitch glides between these (sinusoidally in time); equal values hold one note.
    double pitchLowHz = 150.0, pitchHighHz = 260.0;
    double pitchCycleSeconds = 3.1;

    float levelDb = -18.0f;          // RMS of the voice at the top of a syllable
    double syllableRate = 4.0;       // syllables per second
    float troughGain = 0.1f;         // envelope between syllables, linear
    float breathDb = -30.0f;         // breath noise against the voice

    // Voice from `voiceFrom` to `voiceTo` seconds (default: whole passage); the
    // second half may be `secondHalfDb` quieter or louder.
    double voiceFrom = 0.0, voiceTo = -1.0;
    float secondHalfDb = 0.0f;

    // Sibilants: bursts of band-passed noise in pauses of the voice.
    double sibilantFirst = 1.0, sibilantEvery = 0.0;  // 0: none
    double sibilantMs = 100.0;
    float sibilantDb = -24.0f;
    double sibilantHz = 6500.0;

    // A narrow peak laid over voice and breath (a room or microphone ring).
    double resonanceHz = 0.0;        // 0: none
    float resonanceDb = 15.0f;
    double resonanceQ = 8.0;

    float noiseFloorDb = -80.0f;     // RMS of a white noise under everything
    unsigned seed = 7;

    bool noVoicing = false;          // breath only: a whisper
};

std::vector<float> vocalPassage (const VoiceSpec& spec);

// Start times of the sibilant bursts of a passage, in seconds.
std::vector<double> sibilantTimes (const VoiceSpec& spec);
} // namespace lirra::test
