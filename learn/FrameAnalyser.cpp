#include "learn/FrameAnalyser.h"

#include "dsp/Cleaning.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirra::learn
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tiny = 1.0e-20;

// Clipping: runs of at least this many samples at or above this magnitude.
constexpr float fullScale = 0.99f;
constexpr int clippedRun = 3;

// The spectrum of a frame ends at its highest bin within 30 dB of the range's mean power.
constexpr double contentFloor = 1.0e-3;

// ... and, before that, at its highest semitone band within this of the bands' mean level.
constexpr float topFallDb = 10.0f;

// Frames below this rate last as long as they do here: 4096 samples, a hop of 1024.
constexpr double referenceRate = 48000.0;
constexpr double referenceHop = 1024.0;

// Longest capture the analyser reserves for: keeps a bad request from
// reserving gigabytes (an hour is about 170000 frames at 48 kHz).
constexpr double longestCaptureSeconds = 3600.0;
} // namespace

FrameAnalyser::FrameAnalyser() = default;
FrameAnalyser::~FrameAnalyser() = default;

void FrameAnalyser::prepare (double newSampleRate, double maxSeconds)
{
    frames.clear();
    spectrumRows.clear();
    samplesFed = 0;
    clippedSamples = 0;
    fullScaleRun = 0;
    fill = 0;
    voiceSeconds = 0.0;
    lastLevelDb = -120.0f;

    if (! (std::isfinite (newSampleRate) && newSampleRate > 0.0))
    {
        sampleRate = 0.0;
        fftOrder = fftSize = frameLength = hop = 0;
        frameCapacity = 0;
        numBands = 0;
        return;
    }

    sampleRate = newSampleRate;
    chooseFrameSize();
    fft.prepare (fftOrder);

    const auto n = static_cast<size_t> (fftSize);
    const auto length = static_cast<size_t> (frameLength);
    window.assign (length, 0.0f);
    double sumSquares = 0.0;
    for (size_t j = 0; j < length; ++j)
    {
        window[j] = static_cast<float> (0.5 - 0.5 * std::cos (twoPi * static_cast<double> (j) / frameLength));
        sumSquares += static_cast<double> (window[j]) * window[j];
    }
    windowPower = static_cast<float> (sumSquares);

    // The window's own autocorrelation, which tapers every lag of a windowed
    // frame; every second product is enough for a smooth curve.
    windowAc.assign (n / 2, 0.0f);
    std::vector<double> ac (n / 2, 0.0);
    for (size_t lag = 0; lag < n / 2; ++lag)
        for (size_t j = 0; j + lag < length; j += 2)
            ac[lag] += static_cast<double> (window[j]) * window[j + lag];
    for (size_t lag = 0; lag < n / 2; ++lag)
        windowAc[lag] = static_cast<float> (ac[lag] / ac[0]);

    if (! (std::isfinite (maxSeconds) && maxSeconds > 0.0))
        maxSeconds = 0.0;
    maxSeconds = std::min (maxSeconds, longestCaptureSeconds);
    frameCapacity = static_cast<std::int64_t> (std::floor (maxSeconds * sampleRate / hop)) + 4;
    frames.reserve (static_cast<size_t> (frameCapacity));
    spectrumRows.reserve (static_cast<size_t> (frameCapacity) * numSemitoneBands);

    const double bw = sampleRate / fftSize;
    centres.resize (numSemitoneBands);
    for (int k = 0; k < numSemitoneBands; ++k)
        centres[static_cast<size_t> (k)] = bandCentreHz (k);
    bandLo.assign (numSemitoneBands, -1);
    bandHi.assign (numSemitoneBands, -1);
    bandWeight.assign (numSemitoneBands, 1.0f);
    numBands = 0;
    for (int k = 0; k < numSemitoneBands; ++k)
    {
        const double lower = bandLowerEdgeHz (k), upper = bandUpperEdgeHz (k);
        if (upper > 0.48 * sampleRate)
            continue;

        const int lo = static_cast<int> (std::ceil (lower / bw));
        const int hi = static_cast<int> (std::floor (upper / bw));
        const auto index = static_cast<size_t> (k);
        if (hi >= lo)
        {
            bandLo[index] = lo;
            bandHi[index] = hi;
        }
        else
        {
            // Narrower than a bin: the nearest bin, weighted by the share of it the band covers.
            const int nearest = static_cast<int> (std::round (bandCentreHz (k) / bw));
            bandLo[index] = bandHi[index] = nearest;
            bandWeight[index] = static_cast<float> ((upper - lower) / bw);
        }
        numBands = k + 1;
    }

    frameBuffer.assign (length, 0.0f);
    work.assign (2 * n, 0.0f);
    power.assign (n / 2 + 1, 0.0f);
}

void FrameAnalyser::chooseFrameSize() noexcept
{
    if (sampleRate > referenceRate)
    {
        // Frames of about the same duration at single and double rates.
        fftOrder = sampleRate <= 60000.0 ? 12 : 13;
        fftSize = frameLength = 1 << fftOrder;
        hop = fftSize / 4;
        return;
    }

    // Up to 48 kHz every frame lasts as long as 4096 samples there (85.3 ms, a hop
    // of 21.3 ms), so that levels, syllables and pauses read alike at every rate;
    // the transform is zero-padded to the next power of two.
    hop = std::max (static_cast<int> (std::lround (referenceHop * sampleRate / referenceRate)), 4);
    frameLength = 4 * hop;
    fftOrder = 2;
    while ((1 << fftOrder) < frameLength)
        ++fftOrder;
    fftSize = 1 << fftOrder;
}

void FrameAnalyser::push (const float* samples, int count) noexcept
{
    if (fftSize == 0 || samples == nullptr)
        return;

    for (int i = 0; i < count; ++i)
    {
        const float x = finiteOrZero (samples[i]);
        frameBuffer[static_cast<size_t> (fill++)] = x;
        ++samplesFed;

        if (std::abs (x) >= fullScale)
        {
            if (++fullScaleRun == clippedRun)
                clippedSamples += clippedRun;
            else if (fullScaleRun > clippedRun)
                ++clippedSamples;
        }
        else
        {
            fullScaleRun = 0;
        }

        if (fill == frameLength)
        {
            if (static_cast<std::int64_t> (frames.size()) < frameCapacity)
                analyseFrame();

            std::memmove (frameBuffer.data(), frameBuffer.data() + hop,
                          static_cast<size_t> (frameLength - hop) * sizeof (float));
            fill = frameLength - hop;
        }
    }
}

double FrameAnalyser::binEnergy (double loHz, double hiHz) const noexcept
{
    const double bw = sampleRate / fftSize;
    const int from = std::max (static_cast<int> (std::floor (loHz / bw)), 1);
    const int to = std::min (static_cast<int> (std::floor (hiHz / bw)), fftSize / 2);

    double e = 0.0;
    for (int j = from; j <= to; ++j)
        e += power[static_cast<size_t> (j)];
    return e;
}

void FrameAnalyser::analyseFrame() noexcept
{
    const int n = fftSize;
    const int half = n / 2;
    FrameFeatures features;

    // Four running sums side by side instead of one long chain of additions.
    double sums[4] {};
    float peak = 0.0f;
    const float* const frame = frameBuffer.data();
    for (int j = 0; j < frameLength; j += 4)
    {
        for (int lane = 0; lane < 4 && j + lane < frameLength; ++lane)
        {
            const float x = frame[j + lane];
            sums[lane] += static_cast<double> (x) * x;
            peak = std::max (peak, std::abs (x));
        }
    }
    const double sumSquares = (sums[0] + sums[1]) + (sums[2] + sums[3]);
    features.levelDb = static_cast<float> (10.0 * std::log10 (sumSquares / frameLength + tiny));
    features.peak = peak;

    // The windowed frame, zero-padded to the transform size.
    std::fill (work.begin(), work.end(), 0.0f);
    for (int j = 0; j < frameLength; ++j)
        work[static_cast<size_t> (j)] = frameBuffer[static_cast<size_t> (j)] * window[static_cast<size_t> (j)];
    fft.forward (work.data());
    for (int j = 0; j <= half; ++j)
    {
        const float re = work[static_cast<size_t> (2 * j)], im = work[static_cast<size_t> (2 * j + 1)];
        power[static_cast<size_t> (j)] = re * re + im * im;
    }

    // Band levels as mean-square power: a full-scale sine reads -3 dB in its band.
    const size_t rowStart = spectrumRows.size();
    spectrumRows.insert (spectrumRows.end(), numSemitoneBands, silentDb);
    float* row = spectrumRows.data() + rowStart;
    const double scale = 2.0 / (static_cast<double> (n) * windowPower);
    for (int k = 0; k < numBands; ++k)
    {
        const auto index = static_cast<size_t> (k);
        double sum = 0.0;
        for (int j = bandLo[index]; j <= bandHi[index]; ++j)
            sum += power[static_cast<size_t> (j)];
        row[k] = static_cast<float> (10.0 * std::log10 (bandWeight[index] * scale * sum + tiny));
    }

    const double fmax = brightTopHz (sampleRate);
    features.hiLoDb = static_cast<float> (10.0 * std::log10 (binEnergy (4000.0, fmax) + tiny)
                                          - 10.0 * std::log10 (binEnergy (150.0, 2000.0) + tiny));

    // A recording's gentle roll-off above its band edge is not part of the sound
    // whose flatness is measured: the range ends where the bands fall topFallDb
    // below their mean.
    const int top = topHeldBand (row, numBands, 4000.0, fmax, topFallDb);
    features.flatness = measureFlatness (4000.0, top < 0 ? fmax : std::min (fmax, bandUpperEdgeHz (top)));

    {
        double best = -1.0e9;
        for (int k = 1; k <= 103; ++k)
        {
            const double centre = centres[static_cast<size_t> (k)];
            if (centre < 3000.0 || centre > 12000.0 || k + 1 >= numBands)
                continue;

            const double v = (static_cast<double> (row[k - 1]) + row[k] + row[k + 1]) / 3.0;
            if (v > best)
            {
                best = v;
                features.sibCentreHz = static_cast<float> (centre);
            }
        }
    }

    measurePitch (features);

    frames.push_back (features);
    lastLevelDb = features.levelDb;
    if (features.levelDb > -50.0f)
        voiceSeconds += static_cast<double> (hop) / sampleRate;
}

float FrameAnalyser::measureFlatness (double loHz, double hiHz) const noexcept
{
    const double bw = sampleRate / fftSize;
    const int from = static_cast<int> (std::floor (loHz / bw));
    int to = std::min (static_cast<int> (std::floor (hiHz / bw)), fftSize / 2);
    if (to < from)
        return 0.0f;

    // Only up to where the spectrum ends: above a recording's band edge the bins
    // hold silence, whose logarithm would sink the geometric mean of any sound.
    double sum = 0.0;
    for (int j = from; j <= to; ++j)
        sum += power[static_cast<size_t> (j)];
    const double floor = sum / (to - from + 1) * contentFloor;
    while (to > from && power[static_cast<size_t> (to)] < floor)
        --to;

    // One logarithm per eight bins, of their product; a product that leaves the
    // double range (only for absurdly loud input) takes the bins one by one.
    double logSum = 0.0;
    sum = 0.0;
    for (int j = from; j <= to;)
    {
        const int end = std::min (j + 8, to + 1);
        double product = 1.0;
        for (int b = j; b < end; ++b)
        {
            const double p = power[static_cast<size_t> (b)] + tiny;
            product *= p;
            sum += p;
        }

        if (product > 1.0e-300 && product < 1.0e300)
            logSum += std::log (product);
        else
            for (int b = j; b < end; ++b)
                logSum += std::log (power[static_cast<size_t> (b)] + tiny);
        j = end;
    }
    const double count = to - from + 1;
    return static_cast<float> (std::exp (logSum / count) / (sum / count));
}

void FrameAnalyser::measurePitch (FrameFeatures& features) noexcept
{
    const int n = fftSize;
    const int half = n / 2;

    // Autocorrelation of the windowed frame: the inverse transform of its power spectrum.
    std::fill (work.begin(), work.end(), 0.0f);
    for (int j = 0; j <= half; ++j)
        work[static_cast<size_t> (2 * j)] = power[static_cast<size_t> (j)];
    for (int j = half + 1; j < n; ++j)
        work[static_cast<size_t> (2 * j)] = power[static_cast<size_t> (n - j)];
    fft.inverse (work.data());
    const float* r = work.data();

    features.pitchHz = 0.0f;
    features.clarity = 0.0f;
    if (! (r[0] > 1.0e-12f))
        return;

    // Fundamentals from 70 to 600 Hz.
    const int minLag = std::max (static_cast<int> (std::floor (sampleRate / 600.0)), 2);
    const int maxLag = std::min (static_cast<int> (std::floor (sampleRate / 70.0)), half - 2);
    const double r0 = r[0];
    auto normalised = [&] (int k)
    {
        return (r[k] / r0) / std::max (static_cast<double> (windowAc[static_cast<size_t> (k)]), 0.05);
    };

    double best = 0.0;
    for (int k = minLag; k <= maxLag; ++k)
        best = std::max (best, normalised (k));

    // The first strong local maximum, so that a multiple of the period is not taken.
    for (int k = minLag + 1; k < maxLag; ++k)
    {
        const double here = normalised (k);
        const double before = normalised (k - 1), after = normalised (k + 1);
        if (here >= 0.9 * best && here >= before && here >= after)
        {
            const double d = before - 2.0 * here + after;
            double offset = std::abs (d) > 1.0e-9 ? 0.5 * (before - after) / d : 0.0;
            offset = std::clamp (offset, -0.5, 0.5);
            features.pitchHz = static_cast<float> (sampleRate / (k + offset));
            features.clarity = static_cast<float> (std::clamp (here, 0.0, 1.0));
            return;
        }
    }
}
} // namespace lirra::learn
