#pragma once

#include "dsp/SampleFifo.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <vector>

namespace lirra::ui
{
// Live spectrum of one analysis tap, for the equaliser graph: the newest 4096
// samples, Hann-windowed, through a real FFT, as 2049 bins in dB. A bin rises at
// once and falls a quarter of the way per tick; without new samples every bin
// falls 1.5 dB per tick. A tick pulls (a new frame) or only drains the tap.
// Message thread only.
class SpectrumAnalyser
{
public:
    static constexpr int order = 12;
    static constexpr int size = 1 << order;
    static constexpr int numBins = size / 2 + 1;
    static constexpr float floorDb = -120.0f;
    static constexpr float decayDb = 1.5f;
    // The level drawn at the bottom of the graph; everything below looks the same.
    static constexpr float displayFloorDb = -90.0f;

    explicit SpectrumAnalyser (SampleFifo& tap);

    // Drains the tap and updates the bins; true when samples arrived (a new frame).
    // After drains, the pull stands for their ticks as well: the bins move as far
    // as that many pulls would have moved them.
    bool pull();
    // Drains the tap into the window without a new frame, for a tick on which the
    // spectrum is not drawn: the next frame's window holds these samples too.
    void drain();

    float binDb (int bin) const noexcept { return bins[static_cast<size_t> (bin)]; }
    // The highest bin that can be drawn (1 .. 2048).
    float maxDb() const noexcept { return *std::max_element (bins.begin() + 1, bins.end()); }

    // The highest bin over a 3 % window from `hz` up, so narrow peaks stay visible
    // however few points are drawn.
    float peakDb (double hz, double sampleRate) const noexcept;

private:
    static constexpr int chunkSize = 1024;

    SampleFifo& tap;
    juce::dsp::FFT fft { order };
    std::vector<float> ring, window, work;
    std::array<float, chunkSize> chunk {};
    std::array<float, numBins> bins {};
    int writePosition = 0;
    int drainedTicks = 0, drainedSamples = 0;  // since the last pull

    int drainTap();
};
} // namespace lirra::ui
