#include "tools/SyntheticVoice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lirra::tools
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double syllableSeconds = 0.25;  // four syllables a second
constexpr double voicedShare = 0.72;      // the rest of a syllable is a gap
constexpr double burstSeconds = 0.06;
constexpr double pauseStart = 1.5, pauseEnd = 1.8;

double bump (double f, double centre, double width)
{
    const double d = (f - centre) / width;
    return std::exp (-d * d);
}

// Spectral envelope of an open vowel: peaks near 700, 1200 and 2600 Hz over a 1/k tilt.
double formantWeight (double f)
{
    return 0.4 + 2.0 * bump (f, 700.0, 180.0) + 1.4 * bump (f, 1200.0, 220.0) + 0.8 * bump (f, 2600.0, 350.0);
}

// Raised-cosine rise and fall of `edge` seconds inside [0, length].
double window (double t, double length, double edge)
{
    if (t < 0.0 || t > length)
        return 0.0;
    const double e = std::min (edge, 0.5 * length);
    if (t < e)
        return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / e);
    if (t > length - e)
        return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (length - t) / e);
    return 1.0;
}
} // namespace

juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, unsigned seed)
{
    const int n = std::max (0, static_cast<int> (std::lround (seconds * sampleRate)));
    juce::AudioBuffer<float> buffer (1, n);
    buffer.clear();
    if (n == 0)
        return buffer;

    juce::Random random (static_cast<juce::int64> (seed));
    const int syllables = static_cast<int> (std::ceil (seconds / syllableSeconds));
    std::vector<double> loudness (static_cast<size_t> (syllables));
    std::vector<bool> sibilant (static_cast<size_t> (syllables));
    for (int i = 0; i < syllables; ++i)
    {
        loudness[static_cast<size_t> (i)] = 0.45 + 0.55 * random.nextDouble();
        sibilant[static_cast<size_t> (i)] = i % 3 == 1 || random.nextDouble() < 0.15;
    }

    // Sibilant noise: white noise through a 4.5 kHz high-pass (two poles).
    juce::IIRFilter highPass;
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, std::min (4500.0, 0.4 * sampleRate), 0.8));

    const double nyquistGuard = std::min (8000.0, 0.45 * sampleRate);
    double f0Phase = 0.0;
    auto* out = buffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        const int syllable = std::min (syllables - 1, static_cast<int> (t / syllableSeconds));
        const double inSyllable = t - syllable * syllableSeconds;
        const bool paused = t >= pauseStart && t < pauseEnd;

        const double f0 = 180.0 * (1.0 + 0.08 * std::sin (twoPi * 0.35 * t)) * (1.0 + 0.006 * std::sin (twoPi * 5.5 * t));
        f0Phase = std::fmod (f0Phase + twoPi * f0 / sampleRate, twoPi);

        double voice = 0.0;
        const double voicedStart = sibilant[static_cast<size_t> (syllable)] ? burstSeconds * 0.7 : 0.0;
        const double voicedLength = syllableSeconds * voicedShare - voicedStart;
        const double envelope = paused ? 0.0 : window (inSyllable - voicedStart, voicedLength, 0.03);
        if (envelope > 0.0)
            for (int k = 1; k * f0 < nyquistGuard; ++k)
                voice += formantWeight (k * f0) / k * std::sin (k * f0Phase);

        const float noise = highPass.processSingleSampleRaw (random.nextFloat() * 2.0f - 1.0f);
        const double burst = sibilant[static_cast<size_t> (syllable)] && ! paused
                               ? window (inSyllable, burstSeconds, 0.012) : 0.0;

        out[i] = static_cast<float> (loudness[static_cast<size_t> (syllable)] * (envelope * voice + burst * 2.5 * noise));
    }

    if (const float peak = buffer.getMagnitude (0, 0, n); peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);
    return buffer;
}
} // namespace lirra::tools
