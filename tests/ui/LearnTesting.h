#pragma once

// Shared by the Learn bar and panel tests: a real processor at 48 kHz, a thread
// that plays a passage through processBlock as a host's audio thread would, and
// a small host that places the bar and panel where the editor does and brings
// the Learn panel to the front when an analysis finishes.

#include "plugin/LirraProcessor.h"
#include "ui/LearnBar.h"
#include "ui/LearnPanel.h"
#include "ui/ProcessorSources.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lirra::test
{
inline constexpr double learnRate = 48000.0;
inline constexpr int learnBlock = 512;

// A sung passage with sibilants every 1.7 s: enough for proposals from about 5 s.
std::vector<float> singing (double seconds);

// Plays a passage (looped) through processBlock on its own thread, faster than
// real time but never more than a quarter of a second of audio ahead of the Learn
// worker, so that no capture sample is dropped and each worker pass stays short
// (it marks audio as arrived at the end of a pass). Starts holding: nothing is
// played until asked.
class AudioPlayer
{
public:
    AudioPlayer (LirraProcessor& processor, std::vector<float> signal, double speed = 16.0);
    ~AudioPlayer();

    void play();                    // on and on
    void playFor (double seconds);  // that much more audio, then hold
    void hold();                    // no more processBlock calls, as with the host stopped
    void finish();                  // waits for what playFor allowed, or holds at once
    bool holding() const noexcept;
    double secondsPlayed() const noexcept { return static_cast<double> (played.load()) / learnRate; }
    // Samples played while the capturing flag was set, since the last reset.
    std::int64_t samplesIntoCapture() const noexcept { return intoCapture.load(); }
    void resetCaptureCount() noexcept { intoCapture.store (0); }

private:
    void run();

    LirraProcessor& processor;
    std::vector<float> signal;
    double speed;
    std::atomic<std::int64_t> played { 0 }, allowed { 0 }, intoCapture { 0 };
    std::atomic<bool> quit { false }, inBlock { false };
    std::thread thread;
};

// The editor's part of Learn, as a stand-in: the bar at (592, 84, 404, 58), the
// panel at (28, 150, 968, 410) as panel 5 of six, the bar's open request and the
// automatic switch to the Learn panel when the status becomes "proposals ready".
class LearnHost : public juce::Component, private juce::Timer
{
public:
    static constexpr int learnPanel = 5;

    explicit LearnHost (LirraProcessor& processor);
    ~LearnHost() override;

    void showPanel (int index);
    int shownPanel() const noexcept { return selected; }
    int automaticSwitches() const noexcept { return switches; }
    // Times the host's own timer has fired.
    int timerTicks() const noexcept { return ticks; }
    // The editor's 33 ms timer step for Learn.
    void tick();

    ui::ProcessorSources sources;  // before the views, which keep it
    ui::LearnBar bar;
    ui::LearnPanel panel;

private:
    void timerCallback() override
    {
        ++ticks;
        tick();
    }

    LirraProcessor& processor;
    learn::LearnStatus lastStatus;
    int selected = 1;
    int switches = 0;
    int ticks = 0;
};

// Runs the message loop (timers included) for a while, or until a condition holds.
void pump (int milliseconds);
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000);
// Runs the message loop until the host's 33 ms timer has fired `ticks` more times:
// the bar's and the panel's timers (66 and 100 ms) are served by the same timer
// thread in the order they fall due, so ten ticks let each of them run at least twice.
bool pumpTicks (const LearnHost& host, int ticks = 10);

struct LearnUi : ::testing::Test
{
    std::unique_ptr<LirraProcessor> processor = std::make_unique<LirraProcessor>();
    std::unique_ptr<ui::ProcessorSources> processorSources = std::make_unique<ui::ProcessorSources> (*processor);
    std::unique_ptr<AudioPlayer> player;

    void SetUp() override;
    void TearDown() override;

    LirraProcessor& proc() { return *processor; }
    // What the views read of proc().
    ui::ProcessorSources& sources() { return *processorSources; }
    // A new processor (and no player), prepared as at the start of a test.
    void restart();
    AudioPlayer& audio (std::vector<float> signal = singing (12.0));

    // Waits for the worker to take a start request; from here the player counts
    // what it plays into the capture.
    void waitForCapture();
    // Lets the audio allowed by playFor finish (or holds audio that plays on) and
    // waits until the worker has fed and published everything played.
    void settle();
    // A finished analysis of `seconds` of singing from the start of a passage
    // (stopped early unless the length is reached); replaces the player.
    void analyse (double seconds);
    bool waitForStatus (learn::LearnStatus status, int timeoutMs = 30000);
};
} // namespace lirra::test
