#pragma once

#include "learn/FrameFeatures.h"
#include "learn/RealFft.h"
#include "learn/SemitoneBands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lirra::learn
{
// Cuts a mono capture into 75 %-overlapping Hann frames of about 85 ms (the same
// times at every rate up to 48 kHz) and reduces each frame, as it completes, to
// its FrameFeatures and a row of semitone band levels.
// Storage for the whole capture is reserved in prepare, so push never allocates.
// Used by one thread at a time (the Learn worker).
class FrameAnalyser
{
public:
    FrameAnalyser();
    ~FrameAnalyser();

    // Sets up for a new capture of at most maxSeconds and clears everything.
    // A rate that is not positive and finite leaves the analyser unprepared:
    // push then ignores its input.
    void prepare (double sampleRate, double maxSeconds);

    // Appends samples; analyses a frame whenever one is complete. Non-finite
    // samples are taken as zero. Frames beyond the capacity are not analysed,
    // but their samples are still counted.
    void push (const float* samples, int count) noexcept;

    bool isPrepared() const noexcept { return fftSize > 0; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    // Samples in a frame: the transform size from 48 kHz up, fewer below (zero-padded).
    int getFrameLength() const noexcept { return frameLength; }
    int getHop() const noexcept { return hop; }
    std::int64_t getSamplesFed() const noexcept { return samplesFed; }
    std::int64_t getFrameCapacity() const noexcept { return frameCapacity; }
    double getVoiceSeconds() const noexcept { return voiceSeconds; }
    float getLastLevelDb() const noexcept { return lastLevelDb; }

    // Samples pushed in runs of at least three at full scale (0.99 or more): clipping.
    std::int64_t getClippedSamples() const noexcept { return clippedSamples; }

    const std::vector<FrameFeatures>& getFrames() const noexcept { return frames; }
    int getNumFrames() const noexcept { return static_cast<int> (frames.size()); }

    // All band rows, numSemitoneBands per frame; row i starts at i * numSemitoneBands.
    const std::vector<float>& getSpectrumRows() const noexcept { return spectrumRows; }
    const float* getSpectrumRow (int frame) const noexcept
    {
        return spectrumRows.data() + static_cast<size_t> (frame) * numSemitoneBands;
    }

    // First and last FFT bin of a band; -1 for a band that does not exist at this rate.
    int getBandLo (int band) const noexcept { return bandLo[static_cast<size_t> (band)]; }
    int getBandHi (int band) const noexcept { return bandHi[static_cast<size_t> (band)]; }
    float getBandWeight (int band) const noexcept { return bandWeight[static_cast<size_t> (band)]; }

    // Existing bands form the prefix 0 ... getNumBands() - 1.
    int getNumBands() const noexcept { return numBands; }

    // The top of the range whose energy hiLoDb sets against 150 Hz ... 2 kHz (from 4 kHz).
    static double brightTopHz (double sampleRate) noexcept { return std::min (0.45 * sampleRate, 11000.0); }

private:
    void chooseFrameSize() noexcept;
    void analyseFrame() noexcept;
    void measurePitch (FrameFeatures& features) noexcept;
    float measureFlatness (double loHz, double hiHz) const noexcept;
    double binEnergy (double loHz, double hiHz) const noexcept;

    double sampleRate = 0.0;
    int fftOrder = 0, fftSize = 0, frameLength = 0, hop = 0;
    RealFft fft;

    std::vector<float> window;
    float windowPower = 0.0f;
    std::vector<float> windowAc;

    std::vector<float> frameBuffer;
    int fill = 0;
    std::vector<float> work;
    std::vector<float> power;

    std::int64_t samplesFed = 0;
    std::int64_t clippedSamples = 0;
    int fullScaleRun = 0;
    std::vector<FrameFeatures> frames;
    std::int64_t frameCapacity = 0;
    std::vector<float> spectrumRows;

    std::vector<double> centres; // bandCentreHz of each band
    std::vector<int> bandLo, bandHi;
    std::vector<float> bandWeight;
    int numBands = 0;

    double voiceSeconds = 0.0;
    float lastLevelDb = -120.0f;
};
} // namespace lirra::learn
