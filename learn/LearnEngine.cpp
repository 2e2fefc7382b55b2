#include "learn/LearnEngine.h"

#include "learn/RecommendationRules.h"
#include "learn/VocalMeasurements.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lirra::learn
{
namespace
{
std::uint32_t nowMs() noexcept
{
    // 0 is reserved for "no audio yet".
    return std::max<std::uint32_t> (1, juce::Time::getMillisecondCounter());
}
} // namespace

LearnEngine::LearnEngine()
    : juce::Thread ("TVN Lirra LEARN"),
      scratch (static_cast<size_t> (scratchSize), 0.0f)
{
    analyser.prepare (48000.0, 1.0);
    startThread (juce::Thread::Priority::low);
}

LearnEngine::~LearnEngine()
{
    capturing.store (false);
    signalThreadShouldExit();
    wake();
    // An analysis cannot be interrupted, and on a loaded machine it can outlast any
    // time limit; a worker killed after one would go on using the buffers released
    // below. It is waited for instead.
    stopThread (-1);
}

void LearnEngine::requestStart (double seconds, const DeEsserKnobs& running, std::shared_ptr<AppliedLoudness> afterApply)
{
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        requestedKnobs = running;
        requestedRender = std::move (afterApply);
    }
    lengthSeconds.store (seconds <= 0.0 || ! std::isfinite (seconds) ? 0.0
                                                                     : std::clamp (seconds, minSeconds, maxSeconds));
    stopRequest.store (false);
    startRequest.store (true);
    wake();
}

void LearnEngine::setReference (std::shared_ptr<const ReferenceProfile> profile)
{
    const std::lock_guard<std::mutex> lock (resultLock);
    requestedReference = std::move (profile);
}

std::shared_ptr<const ReferenceProfile> LearnEngine::reference() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return requestedReference;
}

void LearnEngine::requestStop()
{
    stopRequest.store (true);
    wake();
}

void LearnEngine::requestCancel()
{
    // A start the worker has not taken yet is dropped too, so that the later
    // of two quick presses (Learn, then Cancel) is the one that holds.
    startRequest.store (false);
    capturing.store (false);
    cancelRequest.store (true);
    wake();
}

void LearnEngine::shutdownCapture()
{
    startRequest.store (false);
    requestCancel();
}

void LearnEngine::setSampleRate (double rate)
{
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return;

    const double old = sampleRate.exchange (rate);
    // Frames of two rates cannot be mixed in one analysis.
    if (old != rate && state() == LearnState::Capturing)
        requestCancel();
}

std::shared_ptr<const Recommendation> LearnEngine::takeResult() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return result;
}

void LearnEngine::discardResult()
{
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result.reset();
    }
    auto expected = static_cast<std::int32_t> (LearnState::Done);
    stateValue.compare_exchange_strong (expected, static_cast<std::int32_t> (LearnState::Idle));
}

double LearnEngine::secondsSinceAudio() const noexcept
{
    const auto last = lastAudioMs.load();
    if (last == 0)
        return 1.0e9;
    return static_cast<double> (juce::Time::getMillisecondCounter() - last) / 1000.0;
}

double LearnEngine::lengthOrCap() const noexcept
{
    const double length = lengthSeconds.load();
    return length > 0.0 ? length : maxSeconds;
}

std::int64_t LearnEngine::limitSamples() const noexcept
{
    return static_cast<std::int64_t> (lengthOrCap() * captureRate);
}

void LearnEngine::run()
{
    while (! threadShouldExit())
    {
        if (cancelRequest.exchange (false))
        {
            capturing.store (false);
            queue.clear();
            std::vector<float>().swap (kept);
            if (state() != LearnState::Done)
                setState (LearnState::Idle);
        }

        if (startRequest.exchange (false))
            startCapture();

        if (state() == LearnState::Capturing)
        {
            const bool received = drain (false);
            collectDropped();
            if (received)
                lastAudioMs.store (nowMs());
            publishProgress();

            // The end is counted in samples: the length in seconds times the rate is
            // truncated to whole samples, so the seconds fed can fall just short of it.
            if (stopRequest.exchange (false) || analyser.getSamplesFed() >= limitSamples())
                finish();
        }

        passes.fetch_add (1);

        // Behind the audio: the next pass starts at once.
        const bool behind = state() == LearnState::Capturing && queue.available() >= scratchSize;
        if (! behind)
            wakeEvent.wait (wakeIntervalMs);
    }
}

void LearnEngine::startCapture()
{
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result.reset();
        captureKnobs = requestedKnobs;
        captureRender = requestedRender;
        captureReference = requestedReference;
    }

    capturing.store (false);
    captureRate = sampleRate.load();
    const double length = lengthSeconds.load();
    analyser.prepare (captureRate, length > 0.0 ? length + 1.0 : maxSeconds + 1.0);

    // Room for every sample the analyser will take, so keeping them never reallocates.
    kept.clear();
    if (captureRender != nullptr)
        kept.reserve (static_cast<size_t> (std::max<std::int64_t> (limitSamples(), 0)));

    queue.clear();
    droppedSeen = queue.droppedCount();
    totalDropped.store (0);

    captured.store (0.0);
    voice.store (0.0);
    level.store (-120.0f);
    lastAudioMs.store (0);

    captureRateValue.store (captureRate);
    setState (LearnState::Capturing);
    capturing.store (true);

    // A rate change that came after the rate was read above, but before the capture
    // was marked running, found no capture to cancel; it is caught here.
    if (sampleRate.load() != captureRate)
    {
        capturing.store (false);
        setState (LearnState::Idle);
    }
}

bool LearnEngine::drain (bool untilEmpty) noexcept
{
    const std::int64_t limit = limitSamples();
    bool received = false;
    // A pass takes only what was queued when it began: audio arriving as fast as
    // it is analysed must not keep one pass going, or progress, the time of the
    // last audio and a stop request would wait for the end of the capture.
    int budget = untilEmpty ? std::numeric_limits<int>::max() : queue.available();

    while (budget > 0)
    {
        const int n = queue.pop (scratch.data(), std::min (scratchSize, budget));
        if (n == 0)
            break;
        budget -= n;
        received = true;

        const std::int64_t fed = analyser.getSamplesFed();
        const std::int64_t room = std::max<std::int64_t> (limit - fed, 0);
        const auto toFeed = static_cast<int> (std::min<std::int64_t> (room, n));
        if (toFeed > 0)
        {
            analyser.push (scratch.data(), toFeed);
            if (captureRender != nullptr && kept.size() + static_cast<size_t> (toFeed) <= kept.capacity())
                kept.insert (kept.end(), scratch.data(), scratch.data() + toFeed);
        }

        // Once the length is reached the rest of this pass would only be discarded.
        if (! untilEmpty && room <= n)
            break;
    }
    return received;
}

void LearnEngine::collectDropped() noexcept
{
    // The queue's counter is only ever read here, never reset, so no increment
    // from the audio thread can be lost between a read and a reset.
    const std::uint32_t now = queue.droppedCount();
    totalDropped.fetch_add (static_cast<std::int64_t> (now - droppedSeen));
    droppedSeen = now;
}

void LearnEngine::publishProgress() noexcept
{
    const double rate = analyser.getSampleRate();
    captured.store (rate > 0.0 ? static_cast<double> (analyser.getSamplesFed()) / rate : 0.0);
    voice.store (analyser.getVoiceSeconds());
    level.store (analyser.getLastLevelDb());
}

void LearnEngine::finish()
{
    capturing.store (false);
    setState (LearnState::Analysing);

    if (drain (true))
        lastAudioMs.store (nowMs());
    queue.clear();
    collectDropped();
    publishProgress();

    auto next = std::make_shared<Recommendation> (buildRecommendation (measureVocal (analyser), captureKnobs,
                                                                                captureReference.get()));

    if (captureRender != nullptr && next->ok && ! kept.empty())
    {
        const auto after = captureRender->measure (*next, kept.data(), kept.size(), captureRate);
        next->loudnessMeasured = after.measured;
        next->loudnessAfterLufs = after.integratedLufs;
        next->truePeakAfterDb = after.truePeakDb;
        next->afterApply = captureRender;
        next->capture = std::make_shared<const std::vector<float>> (std::move (kept));
        next->captureRate = captureRate;
    }
    // The worker keeps no capture beyond its analysis (assigning {} would keep the capacity).
    std::vector<float>().swap (kept);
    captureRender.reset();

    const auto dropped = totalDropped.load();
    if (dropped > 0)
    {
        if (next->note.isNotEmpty())
            next->note << " ";
        next->note << juce::String (dropped) << " samples could not be captured (system busy); results use the rest.";
    }

    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result = std::move (next);
    }
    setState (LearnState::Done);
}
} // namespace lirra::learn
