#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace lirra::tools
{
// A synthetic vocal-like test signal (not a recording): a harmonic tone around 180 Hz
// with a slow pitch drift and vibrato, three formant-like peaks, syllables at about
// four per second with phrase dynamics and a pause, and short high-passed noise bursts
// standing in for sibilants. Mono, peak at -6 dBFS, the same for the same seed.
juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, unsigned seed = 1);
} // namespace lirra::tools
