#pragma once

#include "dsp/SampleFifo.h"
#include "learn/AppliedLoudness.h"
#include "learn/DeEsserKnobs.h"
#include "learn/FrameAnalyser.h"
#include "learn/Recommendation.h"
#include "learn/ReferenceProfile.h"
#include "learn/LearnStatus.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lirra::learn
{
// Listens to the vocal while the host plays. The audio thread only pushes the
// mono mix into captureQueue while the capturing flag is set; the worker drains
// it into the frame analyser and, at the end, measures and publishes the result.
// Requests come from the message thread (or the host's prepare thread).
class LearnEngine : private juce::Thread
{
public:
    static constexpr int queueCapacity = 1 << 20;  // 4 MiB, about 21.8 s at 48 kHz
    static constexpr int scratchSize = 8192;
    static constexpr double minSeconds = 3.0, maxSeconds = 120.0;
    static constexpr int wakeIntervalMs = 15;

    LearnEngine();
    ~LearnEngine() override;

    // For the engine's capture step.
    SampleFifo& captureQueue() noexcept { return queue; }
    std::atomic<bool>& capturingFlag() noexcept { return capturing; }

    // seconds <= 0: until stop (at most 120 s); otherwise clamped to 3 ... 120.
    // `running`: the de-esser's knobs as the capture starts, for the rules.
    // `afterApply`: when given, the capture is kept (storage reserved as it starts, on
    // the worker) and measured through it once analysed, for the loudness proposal.
    void requestStart (double seconds, const DeEsserKnobs& running = {},
                       std::shared_ptr<AppliedLoudness> afterApply = {});
    void requestStop();
    // The reference recording the next captures are learned against; null for the
    // built-in balance. Taken when a capture starts.
    void setReference (std::shared_ptr<const ReferenceProfile> profile);
    std::shared_ptr<const ReferenceProfile> reference() const;
    void requestCancel();
    void setSampleRate (double rate);

    std::shared_ptr<const Recommendation> takeResult() const;
    void discardResult();

    // 1e9 when no audio has arrived in this capture.
    double secondsSinceAudio() const noexcept;

    LearnState state() const noexcept { return static_cast<LearnState> (stateValue.load()); }
    double capturedSeconds() const noexcept { return captured.load(); }
    double voiceSeconds() const noexcept { return voice.load(); }
    float levelDb() const noexcept { return level.load(); }
    double learnSeconds() const noexcept { return lengthSeconds.load(); }
    // The rate the current (or last) capture is analysed at.
    double captureSampleRate() const noexcept { return captureRateValue.load(); }
    std::int64_t totalDroppedSamples() const noexcept { return totalDropped.load(); }
    // Worker passes completed so far. A request made before a pass began has been taken
    // once this has grown by two: whoever waits on the worker waits for that, not for
    // a stretch of time.
    std::uint64_t completedPasses() const noexcept { return passes.load(); }

    // Raises cancel, clears the capturing flag and wakes the worker; the owner
    // calls it before whatever pushes into the queue goes away.
    void shutdownCapture();

private:
    void run() override;
    void wake() { wakeEvent.signal(); }

    void startCapture();
    // Drains into the analyser, bounded by the capture length; returns true
    // when any sample arrived. Takes at most what was queued when it began and
    // stops early once the length is reached, unless `untilEmpty`, in which case
    // everything is read and what lies beyond the length discarded.
    bool drain (bool untilEmpty) noexcept;
    void collectDropped() noexcept;
    void publishProgress() noexcept;
    void finish();

    std::int64_t limitSamples() const noexcept;
    double lengthOrCap() const noexcept;
    void setState (LearnState s) noexcept { stateValue.store (static_cast<std::int32_t> (s)); }

    SampleFifo queue { queueCapacity };
    std::atomic<bool> capturing { false };
    std::atomic<bool> startRequest { false }, stopRequest { false }, cancelRequest { false };
    std::atomic<std::int32_t> stateValue { static_cast<std::int32_t> (LearnState::Idle) };
    std::atomic<double> sampleRate { 48000.0 }, captureRateValue { 48000.0 };
    std::atomic<double> lengthSeconds { 20.0 };
    std::atomic<double> captured { 0.0 }, voice { 0.0 };
    std::atomic<float> level { -120.0f };
    std::atomic<std::uint32_t> lastAudioMs { 0 };
    std::atomic<std::int64_t> totalDropped { 0 };
    std::atomic<std::uint64_t> passes { 0 };

    // Worker only.
    FrameAnalyser analyser;
    double captureRate = 48000.0;
    std::uint32_t droppedSeen = 0;
    std::vector<float> scratch;

    juce::WaitableEvent wakeEvent;

    mutable std::mutex resultLock;
    std::shared_ptr<const Recommendation> result;
    DeEsserKnobs requestedKnobs;  // guarded by resultLock
    DeEsserKnobs captureKnobs;    // worker only: those of the running capture
    std::shared_ptr<AppliedLoudness> requestedRender;  // guarded by resultLock
    std::shared_ptr<AppliedLoudness> captureRender;    // worker only
    std::vector<float> kept;                           // worker only: the capture, when rendered
    std::shared_ptr<const ReferenceProfile> requestedReference;  // guarded by resultLock
    std::shared_ptr<const ReferenceProfile> captureReference;    // worker only

    JUCE_DECLARE_NON_COPYABLE (LearnEngine)
};
} // namespace lirra::learn
