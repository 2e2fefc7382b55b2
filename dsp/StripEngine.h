#pragma once

#include "dsp/Biquad.h"
#include "dsp/LinearRamp.h"
#include "dsp/LevelMatch.h"
#include "dsp/LogGlide.h"
#include "dsp/LoudnessReadings.h"
#include "dsp/MeterBlock.h"
#include "dsp/ParameterSnapshot.h"
#include "dsp/ProcessingChain.h"
#include "dsp/SampleFifo.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace lirra
{
// The real-time signal path: input stage, three sections in one of three orders,
// monitor, output gain, bypass and the invalid-audio mute. Every switch fades.
class StripEngine
{
public:
    static constexpr int maxChunk = 512;
    static constexpr int analyserQueueSize = 4096;

    StripEngine();

    // Outside the audio callback.
    void prepare (double sampleRate);
    void reset() noexcept;

    // The processor writes the snapshot before a host block when it changed.
    void setSnapshot (const ParameterSnapshot& s) noexcept
    {
        snapshot = s;
        sectionsHaveSnapshot = false;
    }
    const ParameterSnapshot& getSnapshot() const noexcept { return snapshot; }

    // Level match on or off, before each host block (see LevelMatch).
    void setLevelMatch (bool on) noexcept { levelMatchOn = on; }

    // Processes n (0..512) samples of both channels in place.
    void process (float* left, float* right, int n) noexcept;

    // The Learn capture queue and its flag; the mono mix is pushed while the flag is set.
    void connectCapture (SampleFifo* queue, std::atomic<bool>* capturing) noexcept;

    MeterBlock& meters() noexcept { return meterBlock; }
    LoudnessReadings& loudness() noexcept { return loudnessReadings; }
    // The output as interleaved stereo frames for the loudness meter's worker.
    SampleFifo& loudnessQueue() noexcept { return loudnessFrames; }
    static constexpr int loudnessQueueSize = 1 << 19; // 5.4 s at 48 kHz: room for a fast offline render
    SampleFifo& preEqQueue() noexcept { return preEq; }
    SampleFifo& postEqQueue() noexcept { return postEq; }
    double getSampleRate() const noexcept { return sampleRate; }
    std::int32_t invalidBlockCount() const noexcept { return invalidBlocks.load (std::memory_order_relaxed); }

    const ProcessingChain& liveChain() const noexcept { return live; }
    bool isRoutingCrossfadeActive() const noexcept { return crossfadeActive; }

private:
    void initialiseFromSnapshot() noexcept;
    void runInputStage (float* left, float* right, int n) noexcept;
    void updateInputHighPass (float target) noexcept;
    bool monitorReads (std::int32_t source) const noexcept;
    void applyMonitor (float* left, float* right, int n) noexcept;
    void muteInvalidChunk (float* left, float* right, int n) noexcept;
    void measureOutput (const float* left, const float* right, int n) noexcept;

    MeterBlock meterBlock;
    LoudnessReadings loudnessReadings;
    SampleFifo loudnessFrames { loudnessQueueSize };
    std::vector<float> interleaved;
    LevelMatch levelMatch;
    bool levelMatchOn = false;
    double sampleRate = 48000.0;
    ParameterSnapshot snapshot;
    bool sectionsHaveSnapshot = false; // the chains' sections took this snapshot's settings

    ProcessingChain live, fading;
    bool crossfadeActive = false;
    LinearRamp crossfade;

    // 10^(dB/20) of the last value asked: a steady gain costs no power per chunk.
    struct GainOfDb
    {
        float lastDb = 0.0f, gain = 1.0f;
        float of (float db) noexcept;
    };

    float inputGain = 1.0f;
    GainOfDb inputGainTarget, outputGainTarget;
    float gainCoefficient = 0.0f;
    LinearRamp polarityRamp, inHpfRamp, monitorRamp, bypassRamp;

    Biquad inHpf;
    float inHpfCorner = 80.0f;
    float inHpfDesigned = -1.0f;
    float inHpfGlide = 0.0f; // per-32-sample coefficient of the corner's log glide
    LogGlide cornerGlide;

    float outputGain = 1.0f;
    std::int32_t monitorFrom = 0, monitorTo = 0;

    std::vector<float> dryL, dryR, inputMonitorL, inputMonitorR, bandL, bandR,
                       sectionDryL, sectionDryR, crossfadeL, crossfadeR, mono;

    SampleFifo preEq { analyserQueueSize }, postEq { analyserQueueSize };
    SampleFifo* captureQueue = nullptr;
    std::atomic<bool>* captureFlag = nullptr;

    std::atomic<std::int32_t> invalidBlocks { 0 };
    bool needsInit = true;
};
} // namespace lirra
