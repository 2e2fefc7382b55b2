#pragma once

#include <cstddef>
#include <vector>

// Test signals and measurements on plain sample vectors.
namespace lirra::test
{
std::vector<float> sine (double hz, double sampleRate, int numSamples, float amplitude = 1.0f);
std::vector<float> whiteNoise (int numSamples, float amplitude, unsigned seed = 1);

float peak (const std::vector<float>& x, int from = 0, int to = -1);
float rms (const std::vector<float>& x, int from = 0, int to = -1);
double toDb (double gain);

// Largest absolute sample-to-sample step, a simple click detector.
float largestStep (const std::vector<float>& x, int from = 0, int to = -1);

// Amplitude of the component at `hz` (single-bin DFT over the range).
double amplitudeAt (const std::vector<float>& x, double hz, double sampleRate, int from, int to);

// n samples of a mono source played in a loop from `position` (which moves on), into
// both channels, as a host plays a passage over and over.
void fillLooped (const std::vector<float>& source, std::size_t& position, float* left, float* right, int n);
} // namespace lirra::test
