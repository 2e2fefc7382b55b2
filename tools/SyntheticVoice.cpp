/*
 * Builds a repeatable mono voice-like signal by adding sine harmonics, weighted by vowel-shaped
 * peaks, to filtered noise for the consonants. syntheticVoice picks the spoken or the sung
 * generator, each of which scales its voice to a -6 dB peak, then applies the optional band limit
 * and last the optional clipping. Random values come from one generator seeded from the style and
 * are drawn in program order, so adding, removing or moving a draw changes the signal for a given
 * seed. Filters and phases carry state between samples, so the loops must run in time order.
 */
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
// Measured from the start of the signal, so the pause comes once and a signal under 1.5 s has
// none.
constexpr double pauseStart = 1.5, pauseEnd = 1.8;

// Shaped fricatives: about 100 ms with 30 ms edges; the vowel after one starts late.
constexpr double fricativeSeconds = 0.1, fricativeEdge = 0.03;

// Sung style: legato notes within phrases of about three seconds, then a breath.
constexpr double breathSeconds = 0.3, breathEdge = 0.04;
// Time constants, not durations: 25 ms into a new note the pitch has covered about 63 % of the
// step.
constexpr double noteGlideSeconds = 0.025, noteLevelSeconds = 0.04;
constexpr float roomNoiseDb = -70.0f;

double bump (double f, double centre, double width)
{
    const double d = (f - centre) / width;
    return std::exp (-d * d);
}

// Spectral envelope of an open vowel: peaks near 700, 1200 and 2600 Hz over a 1/k tilt.
double formantWeight (double f)
{
    // The 0.4 floor keeps harmonics between the peaks from vanishing. The 1/k tilt is not in here:
    // the callers divide by the harmonic number.
    return 0.4 + 2.0 * bump (f, 700.0, 180.0) + 1.4 * bump (f, 1200.0, 220.0) + 0.8 * bump (f, 2600.0, 350.0);
}

// The three vowels of the sung style: "ah", "oh" and "eh".
double vowelWeight (int vowel, double f)
{
    switch (vowel)
    {
        case 1:  return 0.4 + 2.0 * bump (f, 500.0, 150.0) + 1.3 * bump (f, 900.0, 200.0) + 0.6 * bump (f, 2500.0, 350.0);
        case 2:  return 0.4 + 1.8 * bump (f, 450.0, 150.0) + 1.4 * bump (f, 1900.0, 250.0) + 0.9 * bump (f, 2700.0, 350.0);
        default: return formantWeight (f);
    }
}

// Raised-cosine rise and fall of `edge` seconds inside [0, length].
double window (double t, double length, double edge)
{
    if (t < 0.0 || t > length)
        return 0.0;
    // Half the length caps the edge, so the rise and fall of a short window meet in the middle:
    // length 0.04 with edge 0.03 uses 0.02.
    const double e = std::min (edge, 0.5 * length);
    if (t < e)
        return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / e);
    if (t > length - e)
        return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (length - t) / e);
    return 1.0;
}

// Noise shaped like an "s": a broad band-pass near 6.5 kHz inside a 4 kHz high-pass
// and a 9.5 kHz low-pass (all scaled down at low rates).
struct FricativeNoise
{
    explicit FricativeNoise (double sampleRate)
    {
        // The caps keep the three corners below half the rate: at 8 kHz they become 3200, 2400 and
        // 3600 Hz.
        band.setCoefficients (juce::IIRCoefficients::makeBandPass (sampleRate, std::min (6500.0, 0.4 * sampleRate), 1.2));
        high.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, std::min (4000.0, 0.3 * sampleRate), 0.7071));
        low.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, std::min (9500.0, 0.45 * sampleRate), 0.7071));
    }

    float process (float white) noexcept
    {
        return low.processSingleSampleRaw (high.processSingleSampleRaw (band.processSingleSampleRaw (white)));
    }

    juce::IIRFilter band, high, low;
};

void normalisePeak (juce::AudioBuffer<float>& buffer, float peakDb)
{
    // A silent buffer stays as it is, which avoids dividing by a zero peak.
    if (const float peak = buffer.getMagnitude (0, 0, buffer.getNumSamples()); peak > 0.0f)
        buffer.applyGain (juce::Decibels::decibelsToGain (peakDb) / peak);
}

juce::AudioBuffer<float> spokenVoice (double sampleRate, double seconds, const VoiceStyle& style)
{
    const int n = std::max (0, static_cast<int> (std::lround (seconds * sampleRate)));
    juce::AudioBuffer<float> buffer (1, n);
    buffer.clear();
    if (n == 0)
        return buffer;

    juce::Random random (static_cast<juce::int64> (style.seed));
    const int syllables = static_cast<int> (std::ceil (seconds / syllableSeconds));
    std::vector<double> loudness (static_cast<size_t> (syllables));
    std::vector<bool> sibilant (static_cast<size_t> (syllables));
    for (int i = 0; i < syllables; ++i)
    {
        loudness[static_cast<size_t> (i)] = 0.45 + 0.55 * random.nextDouble();
        // Syllables 1, 4, 7 and so on are sibilant without a random draw, because || stops early;
        // swapping the two tests would shift the later draws.
        sibilant[static_cast<size_t> (i)] = i % 3 == 1 || random.nextDouble() < 0.15;
    }

    // Sibilant noise: white noise through a 4.5 kHz high-pass (two poles), or shaped like an "s".
    juce::IIRFilter highPass;
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, std::min (4500.0, 0.4 * sampleRate), 0.8));
    FricativeNoise shaped (sampleRate);
    const double sibilantLength = style.fricatives ? fricativeSeconds : burstSeconds;
    const double sibilantEdge = style.fricatives ? fricativeEdge : 0.012;
    const double sibilantGain = style.fricatives ? 1.6 : 2.5;
    // The vowel starts before the noise has ended, so the two overlap: at 0.042 s of a 0.06 s
    // burst, or at 0.085 s of a 0.1 s fricative.
    const double voiceDelay = style.fricatives ? 0.85 * fricativeSeconds : burstSeconds * 0.7;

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
        // The phase is accumulated because f0 varies; computing it from t alone would make the
        // pitch wrong. Wrapping at a full turn is inaudible, since k is a whole number in sin (k *
        // phase).
        f0Phase = std::fmod (f0Phase + twoPi * f0 / sampleRate, twoPi);

        double voice = 0.0;
        const double voicedStart = sibilant[static_cast<size_t> (syllable)] ? voiceDelay : 0.0;
        // The voice ends 0.18 s into the syllable either way; a late start shortens it, to 0.095 s
        // after a shaped fricative.
        const double voicedLength = syllableSeconds * voicedShare - voicedStart;
        const double envelope = paused ? 0.0 : window (inSyllable - voicedStart, voicedLength, 0.03);
        // Harmonics stop below the guard so that none folds back: with f0 at 180 Hz and a guard of
        // 8000 Hz the last is k = 44, at 7920 Hz.
        if (envelope > 0.0)
            for (int k = 1; k * f0 < nyquistGuard; ++k)
                voice += formantWeight (k * f0) / k * std::sin (k * f0Phase);

        // Noise is drawn and filtered on every sample, also outside bursts, so the filter is
        // already settled when a burst opens.
        const float white = random.nextFloat() * 2.0f - 1.0f;
        const float noise = style.fricatives ? shaped.process (white) : highPass.processSingleSampleRaw (white);
        const double burst = sibilant[static_cast<size_t> (syllable)] && ! paused
                               ? window (inSyllable, sibilantLength, sibilantEdge) : 0.0;

        out[i] = static_cast<float> (loudness[static_cast<size_t> (syllable)] * (envelope * voice + burst * sibilantGain * noise));
    }

    normalisePeak (buffer, -6.0f);
    return buffer;
}

struct Note
{
    double start = 0.0, end = 0.0, hz = 220.0, loudness = 1.0;
    int vowel = 0;
    bool fricative = false;  // an "s" leads into the note
};

juce::AudioBuffer<float> sungVoice (double sampleRate, double seconds, const VoiceStyle& style)
{
    const int n = std::max (0, static_cast<int> (std::lround (seconds * sampleRate)));
    juce::AudioBuffer<float> buffer (1, n);
    buffer.clear();
    if (n == 0)
        return buffer;

    // The melody: notes on a scale from G3 to E4 in phrases, a breath between phrases.
    juce::Random random (static_cast<juce::int64> (style.seed));
    static constexpr double scale[] { 196.0, 220.0, 246.9, 261.6, 293.7, 329.6 };
    std::vector<Note> notes;
    std::vector<double> breaths;
    double phraseEnd = 2.6 + random.nextDouble();
    for (double t = 0.0; t < seconds;)
    {
        // Tested only between notes, so a phrase runs past phraseEnd until its last note is over.
        // The first phraseEnd is at least 2.6, so a note always comes before any breath.
        if (t >= phraseEnd)
        {
            breaths.push_back (t);
            t += breathSeconds;
            phraseEnd = t + 2.6 + random.nextDouble();
            continue;
        }
        Note note;
        note.start = t;
        note.end = t + 0.45 + 0.65 * random.nextDouble();
        note.hz = scale[random.nextInt (6)];
        note.loudness = 0.6 + 0.4 * random.nextDouble();
        note.vowel = random.nextInt (3);
        note.fricative = style.fricatives && random.nextDouble() < 0.4;
        notes.push_back (note);
        t = note.end;
    }

    // The voice fades out over breathEdge before each breath and back in after it.
    auto breathGate = [&breaths] (double t)
    {
        // For a breath at 3.0 s the gate falls from 2.96 to 3.0 s, stays at zero until 3.3 s and
        // is open again at 3.34 s.
        double gate = 1.0;
        for (double b : breaths)
            gate *= 1.0 - window (t - (b - breathEdge), breathSeconds + 2.0 * breathEdge, breathEdge);
        return gate;
    };
    // An "s" sits across the start of its note; the vowel stops around it.
    auto fricativeAt = [] (const Note& note, double t) { return window (t - (note.start - 0.3 * fricativeSeconds), fricativeSeconds, fricativeEdge); };
    // For a note starting at 2.0 s the noise spans 1.97 to 2.07 s, and the vowel is fully muted
    // from 1.98 to 2.07 s.
    auto vowelGapAt = [] (const Note& note, double t) { return window (t - (note.start - 0.5 * fricativeSeconds), 1.5 * fricativeSeconds, fricativeEdge); };

    const double maxHz = std::min (12000.0, 0.45 * sampleRate);
    const double glide = 1.0 - std::exp (-1.0 / (sampleRate * noteGlideSeconds));
    const double levelGlide = 1.0 - std::exp (-1.0 / (sampleRate * noteLevelSeconds));
    FricativeNoise hiss (sampleRate);
    std::vector<double> weights;

    size_t current = 0;
    // front() needs at least one note: with a positive rate, n > 0 means seconds > 0, so the
    // melody loop has added one.
    double f0 = notes.front().hz, level = notes.front().loudness, phase = 0.0;
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        // Advances at the end of a note, not at the start of the next, so during a breath the
        // pitch already glides towards the coming note while the vowel is muted.
        while (current + 1 < notes.size() && t >= notes[current].end)
            ++current;
        const Note& note = notes[current];
        const Note* next = current + 1 < notes.size() ? &notes[current + 1] : nullptr;

        // Portamento into each note, vibrato once the note has settled.
        f0 += (note.hz - f0) * glide;
        level += (note.loudness - level) * levelGlide;
        // Nothing for the first 0.15 s of a note, then growing to the full 1.2 % at 0.35 s.
        const double vibrato = 0.012 * std::clamp ((t - note.start - 0.15) / 0.2, 0.0, 1.0);
        const double hz = f0 * (1.0 + vibrato * std::sin (twoPi * 5.4 * t));
        phase = std::fmod (phase + twoPi * hz / sampleRate, twoPi);

        // Harmonic weights follow the pitch every 64 samples.
        if (i % 64 == 0)
        {
            // Sample 0 fills the list before its first use. The number of weights also sets how
            // many harmonics are summed, so it must follow the pitch to stay below maxHz.
            weights.clear();
            for (int k = 1; k * hz < maxHz; ++k)
                weights.push_back (vowelWeight (note.vowel, k * hz) / k);
        }

        // sin (k phase) by the Chebyshev recurrence.
        double voice = 0.0;
        // Each step uses sin ((k + 1) p) = 2 cos (p) sin (k p) - sin ((k - 1) p), so a sample
        // needs one sine and one cosine however many harmonics it has. With p at a quarter turn c2
        // is 0 and the sines run 1, 0, -1, 0.
        const double c2 = 2.0 * std::cos (phase);
        double previous = 0.0, sine = std::sin (phase);
        for (double w : weights)
        {
            voice += w * sine;
            const double following = c2 * sine - previous;
            previous = sine;
            sine = following;
        }

        // Notes join legato with a small dip; consonants and breaths interrupt the vowel.
        double gate = breathGate (t) * (1.0 - 0.45 * bump (t, note.start, 0.04));
        double fricative = 0.0;
        // The next note counts too, because its "s" and the vowel gap begin before its start. It
        // is null on the last note.
        for (const Note* nt : { &note, next })
        {
            if (nt == nullptr || ! nt->fricative)
                continue;
            gate *= 1.0 - vowelGapAt (*nt, t);
            fricative += fricativeAt (*nt, t) * nt->loudness;
        }

        const float white = random.nextFloat() * 2.0f - 1.0f;
        out[i] = static_cast<float> (level * gate * voice + 1.4 * fricative * hiss.process (white));
    }

    normalisePeak (buffer, -6.0f);

    // Uniform noise in [-1, 1] has an RMS of 1 / sqrt (3), so the factor makes the RMS, not the
    // peak, -70 dB. Added after the normalising, which would otherwise rescale it.
    const float noise = juce::Decibels::decibelsToGain (roomNoiseDb) * std::sqrt (3.0f);
    for (int i = 0; i < n; ++i)
        out[i] += noise * (random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Zeroth-order modified Bessel function, for the Kaiser window.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 50 && term > 1.0e-12 * sum; ++k)
    {
        // Each term follows from the one before by (x / 2k) squared, which avoids large powers and
        // factorials.
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

void hardClip (juce::AudioBuffer<float>& buffer, double driveDb)
{
    buffer.applyGain (juce::Decibels::decibelsToGain (static_cast<float> (driveDb)));
    auto* x = buffer.getWritePointer (0);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[i] = std::clamp (x[i], -1.0f, 1.0f);
}
} // namespace

void bandLimit (juce::AudioBuffer<float>& buffer, double sampleRate, double edgeHz)
{
    // Written as a negated test so that a NaN edge also leaves the buffer unchanged.
    if (! (edgeHz > 0.0 && edgeHz < 0.5 * sampleRate))
        return;

    constexpr double attenuationDb = 90.0;
    const double pass = 0.92 * edgeHz;
    const double cutoff = 0.5 * (pass + edgeHz) / sampleRate;          // cycles per sample
    const double transition = twoPi * (edgeHz - pass) / sampleRate;    // radians per sample
    // Kaiser's length estimate, halved and rounded up. An 8000 Hz edge at 48 kHz gives a
    // transition of 0.0838 radians and half = 215, so 431 taps; a narrower transition needs more.
    const int half = static_cast<int> (std::ceil ((attenuationDb - 8.0) / (2.285 * transition) / 2.0));
    const double beta = 0.1102 * (attenuationDb - 8.7);

    std::vector<double> taps (static_cast<size_t> (2 * half + 1));
    double sum = 0.0;
    for (int j = -half; j <= half; ++j)
    {
        const double x = twoPi * cutoff * j;
        // At j = 0 the quotient would be 0 / 0; its limit is 2 * cutoff.
        const double sinc = j == 0 ? 2.0 * cutoff : std::sin (x) / (juce::MathConstants<double>::pi * j);
        const double r = static_cast<double> (j) / half;
        const double tap = sinc * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
        taps[static_cast<size_t> (j + half)] = tap;
        sum += tap;
    }

    const int n = buffer.getNumSamples();
    // Filtering needs the original neighbours, which writing to the buffer in place would
    // overwrite.
    const std::vector<float> input (buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        double y = 0.0;
        // Samples beyond either end count as zero. The taps are centred on i, so the output is not
        // delayed, and dividing by their sum gives unity gain at 0 Hz.
        const int from = std::max (-half, -i), to = std::min (half, n - 1 - i);
        for (int j = from; j <= to; ++j)
            y += taps[static_cast<size_t> (j + half)] * input[static_cast<size_t> (i + j)];
        out[i] = static_cast<float> (y / sum);
    }
}

juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, const VoiceStyle& style)
{
    auto buffer = style.sung ? sungVoice (sampleRate, seconds, style) : spokenVoice (sampleRate, seconds, style);
    // Runs before the clipping, so with both set the clipping can add content above the band edge
    // again.
    bandLimit (buffer, sampleRate, style.bandLimitHz);
    // The voice peaks at -6 dBFS: clipDb past full scale is clipDb + 6 dB of gain.
    if (style.clipDb > 0.0)
        hardClip (buffer, style.clipDb + 6.0);
    return buffer;
}

juce::AudioBuffer<float> syntheticVoice (double sampleRate, double seconds, unsigned seed)
{
    VoiceStyle style;
    style.seed = seed;
    return syntheticVoice (sampleRate, seconds, style);
}
} // namespace lirra::tools
