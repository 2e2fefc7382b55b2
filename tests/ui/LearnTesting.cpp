/*
 * Feeds looped audio to a processor from a separate thread and gives tests the means to start,
 * wait for and finish a capture. The test thread grants AudioPlayer an allowance of samples, and
 * the player's thread counts what it has played against it; the two share atomics.
 * LearnUi::analyse() shows the full order: start a player, start learning, wait for the capture,
 * play, settle, stop, and wait for the outcome. The pump functions run the message loop so that
 * timers fire, as LearnHost and the panel need.
 */
#include "ui/LearnTesting.h"

#include "support/AnalysisSignals.h"
#include "support/Signals.h"
#include "support/Waiting.h"

#include <chrono>
#include <cmath>

namespace lirra::test
{
std::vector<float> singing (double seconds)
{
    VoicePlan plan;
    plan.sampleRate = learnRate;
    plan.seconds = seconds;
    plan.sibilantEvery = 1.7;
    return vocalPassage (plan);
}

// The thread enters run() at once, so the members it reads must be declared before it in the
// class: members are initialised in that order.
AudioPlayer::AudioPlayer (LirraProcessor& p, std::vector<float> s, double playSpeed)
    : processor (p), signal (std::move (s)), speed (playSpeed), thread ([this] { run(); })
{
}

// run() looks at quit once per turn, so the join may wait for the current block and its sleep.
AudioPlayer::~AudioPlayer()
{
    quit.store (true);
    thread.join();
}

namespace
{
// Half the maximum leaves room to add to it without overflow. finish() compares against this exact
// value to recognise endless play.
constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max() / 2;
}

void AudioPlayer::play()
{
    allowed.store (forever);
}

// Counts from what has been played so far and replaces any earlier allowance. The limit is checked
// between blocks, so play rounds up: 1000 samples in blocks of 512 would end at 1024.
void AudioPlayer::playFor (double seconds)
{
    allowed.store (played.load() + static_cast<std::int64_t> (seconds * learnRate));
}

// No count is below zero, so no further block starts; one already under way is completed.
void AudioPlayer::hold()
{
    allowed.store (0);
}

// Can be false for a moment while the idle thread checks its allowance, so callers should poll it
// rather than ask once.
bool AudioPlayer::holding() const noexcept
{
    return ! inBlock.load() && played.load() >= allowed.load();
}

// An endless allowance is cut short, while one from playFor() is played out first.
void AudioPlayer::finish()
{
    if (allowed.load() == forever)
        hold();
    EXPECT_TRUE (waitFor ([this] { return holding(); })) << "the audio player did not come to rest in 30 s";
}

void AudioPlayer::run()
{
    using clock = std::chrono::steady_clock;
    // A higher speed shortens the wait between blocks, not the blocks: at speed 2 they come twice
    // as often.
    const auto blockTime = std::chrono::duration<double> (learnBlock / learnRate / speed);
    // A quarter of a second of samples. Play pauses while more than this is queued, so a fast
    // player cannot run far ahead of the reader.
    const auto backlogLimit = static_cast<int> (0.25 * learnRate);

    juce::AudioBuffer<float> buffer (2, learnBlock);
    juce::MidiBuffer midi;
    auto& queue = processor.learn().captureQueue();
    auto& capturing = processor.learn().capturingFlag();
    size_t position = 0;
    auto next = clock::now();

    while (! quit.load())
    {
        // Marked busy before looking at the allowance, so that `holding` never
        // misses a block that is about to start.
        inBlock.store (true);
        if (played.load() >= allowed.load() || queue.available() > backlogLimit)
        {
            inBlock.store (false);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            // Restarts the schedule after a pause; otherwise the blocks missed meanwhile would be
            // played in one burst.
            next = clock::now();
            continue;
        }

        fillLooped (signal, position, buffer.getWritePointer (0), buffer.getWritePointer (1), learnBlock);
        // Read before processing, so a block during which the capture begins is not counted and
        // settle() does not wait for samples that may not have been taken.
        const bool intoACapture = capturing.load();
        processor.processBlock (buffer, midi);
        // Counted before inBlock is cleared, so holding() cannot see an idle player with an
        // outdated count.
        played.fetch_add (learnBlock);
        if (intoACapture)
            intoCapture.fetch_add (learnBlock);
        inBlock.store (false);

        // Adds to the previous deadline instead of the current time, so small oversleeps do not
        // build up.
        next += std::chrono::duration_cast<clock::duration> (blockTime);
        std::this_thread::sleep_until (next);
    }
}

// lastStatus starts at the present status, so a result that is ready before the host exists does
// not count as a switch.
LearnHost::LearnHost (LirraProcessor& p) : sources (p), bar (sources), panel (sources), processor (p), lastStatus (p.learnStatus())
{
    setSize (1024, 600);
    addAndMakeVisible (bar);
    addChildComponent (panel);
    bar.setBounds (592, 84, 404, 58);
    panel.setBounds (28, 150, 968, 410);
    bar.onOpen = [this] { showPanel (learnPanel); };
    showPanel (1);
    startTimer (33);
}

LearnHost::~LearnHost()
{
    stopTimer();
}

void LearnHost::showPanel (int index)
{
    // Out-of-range pages are clamped: 7 becomes 5 and -1 becomes 0.
    selected = juce::jlimit (0, 5, index);
    panel.setVisible (selected == learnPanel);
}

// Acts on a change of status, not on the status itself, so someone who leaves the page while a
// result is ready is not pulled back at every tick.
void LearnHost::tick()
{
    const auto status = processor.learnStatus();
    if (status != lastStatus)
    {
        if (status == learn::LearnStatus::ResultReady)
        {
            ++switches;
            showPanel (learnPanel);
        }
        lastStatus = status;
    }
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// The last check after the deadline catches a condition met during the final pump, and gives a
// zero timeout one try.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        pump (5);
    }
    return condition();
}

bool pumpTicks (const LearnHost& host, int ticks)
{
    const auto target = host.timerTicks() + ticks;
    return pumpUntil ([&] { return host.timerTicks() >= target; });
}

void LearnUi::SetUp()
{
    processor->setPlayConfigDetails (2, 2, learnRate, learnBlock);
    processor->prepareToPlay (learnRate, learnBlock);
}

void LearnUi::restart()
{
    // The player's thread uses the old processor, so it must be gone before that is replaced.
    // Callers must likewise drop whatever else follows it, such as a panel.
    player.reset();
    processor = std::make_unique<LirraProcessor>();
    processorSources = std::make_unique<ui::ProcessorSources> (*processor);
    SetUp();
}

void LearnUi::TearDown()
{
    // The host's order: the audio thread stops before the processor goes.
    player.reset();
    processor.reset();
}

AudioPlayer& LearnUi::audio (std::vector<float> signal)
{
    // Stops the old thread first, so two players never call processBlock at the same time. The
    // returned reference lasts until the next audio(), restart() or TearDown().
    player.reset();
    player = std::make_unique<AudioPlayer> (*processor, std::move (signal));
    return *player;
}

// Restarts the count of captured samples, so it belongs before playFor(); called later, it would
// forget samples that settle() should wait for.
void LearnUi::waitForCapture()
{
    ASSERT_TRUE (waitFor ([this] { return processor->learn().capturingFlag().load(); }));
    if (player != nullptr)
        player->resetCaptureCount();
}

void LearnUi::settle()
{
    // The player must be at rest before its count is read below, or the target would still be
    // moving.
    if (player != nullptr)
        player->finish();
    // The worker has fed and published every sample played into the capture (or
    // the capture has ended).
    auto& learn = processor->learn();
    const auto expected = player != nullptr ? player->samplesIntoCapture() : 0;
    ASSERT_TRUE (waitFor ([&] {
        if (learn.state() != learn::LearnState::Capturing)
            return true;
        // Rounded, because seconds times rate can land just under a whole sample, and truncating
        // would then leave the count one short for good.
        const auto fed = std::llround (learn.capturedSeconds() * learnRate);
        return fed >= expected && (expected == 0 || learn.secondsSinceAudio() < 1.0e9);
    }));
    // Voice and level are published right after the seconds, in the same pass.
    ASSERT_TRUE (waitForPasses (learn, 1));
}

void LearnUi::analyse (double seconds)
{
    // One second more than will be played, so the signal does not loop within the take: 5 s are
    // played from 6 s.
    audio (singing (seconds + 1.0));
    processor->startLearn();
    waitForCapture();
    player->playFor (seconds);
    settle();
    processor->stopLearn();
    // Any status but Busy ends the wait, a failure included, so callers check the outcome
    // themselves.
    ASSERT_TRUE (waitFor ([this] { return processor->learnStatus() != learn::LearnStatus::Busy; }));
}

bool LearnUi::waitForStatus (learn::LearnStatus status, int timeoutMs)
{
    return waitFor ([&] { return processor->learnStatus() == status; }, timeoutMs);
}
} // namespace lirra::test
