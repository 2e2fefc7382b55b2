#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace lirra::tools
{
// Variations of the synthetic voice, for fixtures that resemble the recordings Learn meets.
struct VoiceStyle
{
    // Sustained sung vowels: legato notes of about half a second to a second on a
    // scale, with vibrato and a short breath (over a -70 dBFS room noise) every
    // three seconds or so, instead of short spoken syllables.
    bool sung = false;
    // Fricatives shaped like a real "s" (a broad peak near 6.5 kHz over a 4 kHz
    // high-pass, falling above 9 kHz, about 100 ms with soft edges) instead of
    // short bursts of flat high-passed noise.
    bool fricatives = false;
    // Above 0: the copy a recording band-limited to this frequency gives, e.g. one
    // made at twice this rate and played at the file's rate (nothing above it).
    double bandLimitHz = 0.0;
    // Above 0: the voice driven this many dB past full scale and hard-clipped.
    double clipDb = 0.0;
    unsigned seed = 1;
};

// A synthetic vocal-like test signal (not a recording). The default style is a
// harmonic tone around 180 Hz with a slow pitch drift and vibrato, three
// formant-like peaks, syllables at about four per second with phrase dynamics and a
// pause, and short high-passed noise bursts standing in for sibilants. Mono, peak
// at -6 dBFS before any clipping, the same for the same style and seed.
juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, const VoiceStyle& style);
juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, unsigned seed = 1);

// A linear-phase low-pass of the first channel that passes up to 92 % of `edgeHz`
// and leaves at least 90 dB less from `edgeHz` on: what a recording made at twice
// `edgeHz` holds. Nothing happens when edgeHz is not below half the rate.
void bandLimit (juce::AudioBuffer<float>& buffer, double sampleRate, double edgeHz);
} // namespace lirra::tools
