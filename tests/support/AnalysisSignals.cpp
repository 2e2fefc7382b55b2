/*
 * Synthesises repeatable test audio from a seed: pink noise in phrases, and a voice-like passage
 * with harmonics, breath, syllables, sibilant bursts and room noise. A VoicePlan describes the
 * timing, and voiceGate turns it into a gain for a given moment. The generators and the functions
 * that report voiced time and phrase count share that gate, and sibilantTimes likewise serves both
 * callers and vocalPassage, so the reported figures follow the same plan as the audio. Filter
 * sections and the pink filter carry state from sample to sample, so samples must be made in
 * order.
 */
#include "support/AnalysisSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace lirra::test
{
namespace
{
constexpr double pi = 3.141592653589793;

// Cookbook second-order sections, enough for shaping the test signals.
struct Section
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double s1 = 0, s2 = 0;

    // Transposed direct form II: s1 takes the old s2, so it must be updated before s2. With the
    // default coefficients the output equals the input.
    double process (double x)
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    static Section normalised (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        Section s;
        s.b0 = b0 / a0; s.b1 = b1 / a0; s.b2 = b2 / a0; s.a1 = a1 / a0; s.a2 = a2 / a0;
        return s;
    }

    static Section peak (double hz, double q, double db, double fs)
    {
        // The exponent uses db / 40 because the gain at the centre is a squared: 6 dB gives a =
        // 1.413 and a gain of 1.995. The frequency must lie between 0 and fs / 2, or alpha loses
        // its positive sign and the filter its stability.
        const double a = std::pow (10.0, db / 40.0), w = 2 * pi * hz / fs, alpha = std::sin (w) / (2 * q);
        return normalised (1 + alpha * a, -2 * std::cos (w), 1 - alpha * a, 1 + alpha / a, -2 * std::cos (w), 1 - alpha / a);
    }

    static Section bandPass (double hz, double q, double fs)
    {
        const double w = 2 * pi * hz / fs, alpha = std::sin (w) / (2 * q);
        return normalised (alpha, 0, -alpha, 1 + alpha, -2 * std::cos (w), 1 - alpha);
    }

    static Section lowPass (double hz, double q, double fs)
    {
        const double w = 2 * pi * hz / fs, alpha = std::sin (w) / (2 * q), c = std::cos (w);
        return normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    static Section highPass (double hz, double q, double fs)
    {
        const double w = 2 * pi * hz / fs, alpha = std::sin (w) / (2 * q), c = std::cos (w);
        return normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
};

// Kellet's pink filter, a sum of one-pole sections (within a dB from 40 Hz to
// 16 kHz); unit white input gives about 3.4 times its RMS.
struct Pink
{
    double b[7] = {};

    double process (double white)
    {
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        // Stored after the sum because b[6] contributes the previous white sample, not the current
        // one.
        b[6] = white * 0.115926;
        return out;
    }
};

// Clears everything above `topHz` in one transform over the whole signal.
void bandLimit (std::vector<float>& x, double fs, double topHz)
{
    const int n = static_cast<int> (x.size());
    // Rounds the length up to a power of two: 48000 samples give order 16 and size 65536, padded
    // with zeros. The lower bound of 2 keeps log2 away from 0 for an empty signal.
    const int order = static_cast<int> (std::ceil (std::log2 (std::max (n, 2))));
    const int size = 1 << order;
    std::vector<float> work (static_cast<size_t> (2 * size), 0.0f);
    std::copy (x.begin(), x.end(), work.begin());
    juce::dsp::FFT fft (order);
    fft.performRealOnlyForwardTransform (work.data(), true);
    // Bins are fs / size apart and hold a real and an imaginary float each. At 48 kHz and size
    // 65536, a topHz of 12000 clears bins 16384 to 32768, including the one exactly at topHz.
    for (int j = static_cast<int> (std::ceil (topHz / (fs / size))); j <= size / 2; ++j)
        work[static_cast<size_t> (2 * j)] = work[static_cast<size_t> (2 * j + 1)] = 0.0f;
    fft.performRealOnlyInverseTransform (work.data());
    std::copy (work.begin(), work.begin() + n, x.begin());
}

double gainOf (float db)
{
    return std::pow (10.0, db / 20.0);
}

// 0 ... 1 ... 0 over [from, to) with ramps of `ramp` seconds.
double gateAt (double t, double from, double to, double ramp = 0.01)
{
    if (t <= from || t >= to)
        return 0.0;
    // A span shorter than two ramps does not reach 1: 0.01 s with 0.01 s ramps peaks at 0.5.
    return std::min ({ 1.0, (t - from) / ramp, (to - t) / ramp });
}
// The voice's gate: phrases and pauses within voiceFrom ... voiceTo.
double voiceGate (const VoicePlan& plan, double t)
{
    // A negative voiceTo means that the voice lasts until the end of the signal.
    const double voiceTo = plan.voiceTo < 0.0 ? plan.seconds : plan.voiceTo;
    double gate = gateAt (t, plan.voiceFrom, voiceTo);
    if (plan.pauseSeconds > 0.0)
    {
        const double period = plan.phraseSeconds + plan.pauseSeconds;
        // With voiceFrom 1, phrases of 3 s and pauses of 1 s, t = 6.5 falls in the phrase that
        // starts at 5. Before voiceFrom the gate is already 0, so the negative phrase index there
        // does no harm.
        const double phraseStart = plan.voiceFrom + std::floor ((t - plan.voiceFrom) / period) * period;
        // Phrases start and end softly, as a singer's do.
        gate *= gateAt (t, phraseStart, phraseStart + plan.phraseSeconds, 0.05);
    }
    return gate;
}
} // namespace

// Samples the gate at the middle of each millisecond. Ramps count in full, while syllable troughs
// and the gaps around sibilants are not deducted.
double voiceSeconds (const VoicePlan& plan)
{
    constexpr double step = 0.001;
    double total = 0.0;
    for (double t = 0.5 * step; t < plan.seconds; t += step)
        total += voiceGate (plan, t) > 0.0 ? step : 0.0;
    return total;
}

// Counts changes from silent to voiced, on the same 1 ms grid as voiceSeconds.
int phraseCount (const VoicePlan& plan)
{
    constexpr double step = 0.001;
    int count = 0;
    bool on = false;
    for (double t = 0.5 * step; t < plan.seconds; t += step)
    {
        const bool now = voiceGate (plan, t) > 0.0;
        count += now && ! on ? 1 : 0;
        on = now;
    }
    return count;
}

std::vector<float> phrasedPinkNoise (double sampleRate, double seconds, float levelDb, unsigned seed)
{
    const int n = static_cast<int> (std::lround (seconds * sampleRate));
    std::mt19937 rng (seed);
    std::normal_distribution<double> gauss (0.0, 1.0);
    VoicePlan phrases;
    phrases.seconds = seconds;

    Pink filter;
    std::vector<double> pink (static_cast<size_t> (n));
    double sumSquares = 0.0;
    for (auto& p : pink)
    {
        p = filter.process (gauss (rng));
        sumSquares += p * p;
    }

    // The scale needs the RMS of the whole noise, hence two passes. It is measured before gating,
    // so levelDb describes the noise within phrases, and pauses lower the overall level.
    const double scale = gainOf (levelDb) / std::sqrt (sumSquares / std::max (n, 1));
    std::vector<float> out (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        out[static_cast<size_t> (i)] = static_cast<float> (pink[static_cast<size_t> (i)] * scale * voiceGate (phrases, i / sampleRate)
                                                           + gainOf (-90.0f) * gauss (rng));
    return out;
}

std::vector<double> sibilantTimes (const VoicePlan& plan)
{
    std::vector<double> times;
    // An interval of 0 or less means no sibilants; without this test the loop would not advance. A
    // burst must also end before the signal does: first 1, every 2 and 100 ms in 5 s give 1 and 3.
    if (plan.sibilantEvery > 0.0)
        for (double t = plan.sibilantFirst; t + plan.sibilantMs / 1000.0 < plan.seconds; t += plan.sibilantEvery)
            times.push_back (t);
    return times;
}

std::vector<float> vocalPassage (const VoicePlan& plan)
{
    const double fs = plan.sampleRate;
    const int n = static_cast<int> (std::lround (plan.seconds * fs));
    const auto sibilants = sibilantTimes (plan);
    const double burst = plan.sibilantMs / 1000.0;
    const double pause = plan.sibilantGapSeconds;

    std::mt19937 rng (plan.seed);
    std::normal_distribution<double> gauss (0.0, 1.0);

    // Harmonics falling 6 dB per octave, scaled so the voice alone has unit RMS.
    double harmonicPower = 0.0;
    for (int h = 1; h <= 60; ++h)
        harmonicPower += 0.5 / (h * h);
    // A sine of amplitude 1 / h has a mean square of 0.5 / h²; the 60 terms add up to about 0.814,
    // so the scale is about 1.108.
    const double harmonicScale = 1.0 / std::sqrt (harmonicPower);
    const double breath = gainOf (plan.breathDb);

    Pink room;
    Section breathTone = Section::lowPass (1500.0, 0.707, fs);
    Section resonance = plan.resonanceHz > 0.0 ? Section::peak (plan.resonanceHz, plan.resonanceQ, plan.resonanceDb, fs) : Section {};
    Section sibilantBand = Section::bandPass (plan.sibilantHz, 1.0, fs);
    Section sibilantHigh = Section::highPass (3500.0, 0.707, fs);

    std::vector<float> out (static_cast<size_t> (n));
    double phase = 0.0;
    const double maxHz = std::min (10000.0, 0.45 * fs);
    const double noiseFloor = gainOf (plan.noiseFloorDb);
    const double sibilantGain = gainOf (plan.sibilantDb) * 2.0;  // the band-pass keeps about a quarter of the power

    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const double mid = 0.5 * (plan.pitchLowHz + plan.pitchHighHz);
        const double swing = 0.5 * (plan.pitchHighHz - plan.pitchLowHz);
        const double f0 = mid - swing * std::cos (2 * pi * t / plan.pitchCycleSeconds);
        // The phase is accumulated because f0 changes with time; computing it as f0 times t would
        // bend the pitch away from the plan.
        phase += 2 * pi * f0 / fs;
        // Removing 1000 whole turns leaves the sine of every harmonic unchanged and keeps the
        // phase small enough for precision.
        if (phase > 2 * pi * 1000.0)
            phase -= 2 * pi * 1000.0;

        double voice = 0.0;
        if (! plan.noVoicing)
        {
            // sin (h phase) by the Chebyshev recurrence, one sine and cosine per sample.
            const double c2 = 2.0 * std::cos (phase);
            double previous = 0.0, current = std::sin (phase);
            for (int h = 1; h * f0 < maxHz; ++h)
            {
                voice += current / h;
                // sin ((h + 1) p) = 2 cos (p) sin (h p) - sin ((h - 1) p), which is why previous
                // starts at sin (0) = 0.
                const double next = c2 * current - previous;
                previous = current;
                current = next;
            }
        }
        // Both branches draw one random number. With the sibilant and room noise, each sample
        // draws three whatever the plan says, so changing one setting does not shift the random
        // sequence of the others.
        const double breathNoise = plan.brightBreath ? gauss (rng) : 1.8 * breathTone.process (gauss (rng));
        voice = voice * harmonicScale + breath * breathNoise;

        // Syllables: a raised cosine between the trough gain and 1.
        const double syllable = 0.5 - 0.5 * std::cos (2 * pi * plan.syllableRate * t);
        double envelope = plan.troughGain + (1.0 - plan.troughGain) * syllable;
        envelope *= voiceGate (plan, t);
        // With a burst from 1.0 to 1.1 s and a gap of 0.05 s, the voice fades out from 0.95 and is
        // back at 1.15, leaving the burst on its own.
        for (double s : sibilants)
            envelope *= 1.0 - gateAt (t, s - pause, s + burst + pause);

        double level = gainOf (plan.levelDb) * (t >= 0.5 * plan.seconds ? gainOf (plan.secondHalfDb) : 1.0);
        // Filtering after the envelope lets the resonance ring on past a gate. Sibilants and room
        // noise are added later and bypass it.
        double x = resonance.process (voice * envelope * level);

        const double noise = gauss (rng);
        double sibilant = sibilantHigh.process (sibilantBand.process (noise));
        // Takes the largest gate, not the sum, so overlapping bursts do not exceed a gain of 1.
        double sibilantEnvelope = 0.0;
        for (double s : sibilants)
            sibilantEnvelope = std::max (sibilantEnvelope, gateAt (t, s, s + burst));
        x += sibilant * sibilantEnvelope * sibilantGain;

        // Dividing by 3.4 undoes the gain of the pink filter. The noise is added outside the
        // envelopes, so it continues through pauses.
        x += noiseFloor * room.process (gauss (rng)) / 3.4;
        out[static_cast<size_t> (i)] = static_cast<float> (x);
    }
    if (plan.bandLimitHz > 0.0)
        bandLimit (out, fs, plan.bandLimitHz);
    return out;
}
} // namespace lirra::test
