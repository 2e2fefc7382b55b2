#include "support/GuiTesting.h"
#include "ui/LearnTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <regex>

// The Learn road as a user walks it, with the message loop and the components'
// own timers running while a passage plays through processBlock on another thread.

using namespace lirra::test;
using lirra::learn::LearnState;
using lirra::learn::LearnStatus;
using View = lirra::ui::LearnPanel::View;

namespace
{
void press (lirra::ui::ActionButton& button)
{
    clickAt (button, button.getLocalBounds().toFloat().getCentre());
}

bool matches (const juce::String& text, const char* pattern)
{
    return std::regex_match (text.toStdString(), std::regex (pattern));
}

std::vector<bool> includedFlags (const lirra::ui::LearnPanel& panel)
{
    std::vector<bool> flags;
    for (const auto& p : panel.workingCopy()->proposals)
        flags.push_back (p.included);
    return flags;
}
} // namespace

TEST_F (LearnUi, WholeWorkflowWhileAudioPlays)
{
    LearnHost host (proc());
    auto& bar = host.bar;
    auto& panel = host.panel;
    audio (singing (30.0)).play();
    EXPECT_EQ (host.shownPanel(), 1);

    // Learn on the bar starts a 20 s capture and brings up the Learn page.
    press (bar.learnButton());
    EXPECT_EQ (host.shownPanel(), LearnHost::learnPanel);
    ASSERT_TRUE (pumpUntil ([&] { return proc().learn().capturedSeconds() >= 5.0 && bar.status() == LearnStatus::Busy
                                         && panel.view() == View::Busy && ! bar.line().startsWith ("0.0"); }));
    EXPECT_TRUE (matches (bar.line(), R"(\d+\.\d / 20 s  voice \d+\.\d s)")) << bar.line();
    EXPECT_GT (bar.progress(), 0.0f);
    EXPECT_LT (bar.progress(), 1.0f);
    EXPECT_EQ (bar.learnButton().text(), "Stop");
    EXPECT_TRUE (matches (panel.content().figure, R"(\d+\.\d / 20 s)")) << panel.content().figure;
    EXPECT_TRUE (matches (panel.content().figureLine, R"(Voice detected \d+\.\d s  /  level -?\d+\.\d dBFS)"))
        << panel.content().figureLine;
    EXPECT_TRUE (panel.stopButton().isVisible());

    // Stop on the bar finishes early and analyses; the proposals appear and the
    // editor's Learn step brings the page to the front once.
    host.showPanel (1);
    press (bar.learnButton());
    EXPECT_EQ (host.shownPanel(), LearnHost::learnPanel);
    ASSERT_TRUE (pumpUntil ([&] { return panel.view() == View::Proposals && bar.line().endsWith (" proposals to review")
                                         && host.automaticSwitches() == 1; }));
    const auto result = proc().learnResult();
    ASSERT_NE (result, nullptr);
    EXPECT_GE (result->measurements.analysedSeconds, 5.0);
    EXPECT_LT (result->measurements.analysedSeconds, 20.0) << "Stop finished the capture early";
    const auto count = result->proposals.size();
    ASSERT_GE (count, 3u);
    EXPECT_EQ (bar.line(), juce::String ((int) count) + " proposals to review");
    EXPECT_EQ (panel.content().items.size(), count);

    // Looking at another panel now is not undone by the timer.
    host.showPanel (2);
    ASSERT_TRUE (pumpTicks (host));
    EXPECT_EQ (host.shownPanel(), 2);
    EXPECT_EQ (host.automaticSwitches(), 1);
    bar.mouseDown (mouseEventAt (bar, { 150.0f, 20.0f }));  // the status text opens the page
    EXPECT_EQ (host.shownPanel(), LearnHost::learnPanel);

    // Adjust: one left out keeps Apply; all left out disables it.
    const auto clickItem = [&] (size_t k) { panel.mouseDown (mouseEventAt (panel, panel.itemBoxes()[k].getCentre())); };
    press (panel.adjustButton());
    clickItem (0);
    EXPECT_TRUE (panel.applyButton().isEnabled());
    for (size_t k = 1; k < count; ++k)
        clickItem (k);
    EXPECT_EQ (includedFlags (panel), std::vector<bool> (count, false));
    EXPECT_FALSE (panel.applyButton().isEnabled());
    ASSERT_TRUE (pumpTicks (host));  // the timers do not undo a tick
    EXPECT_EQ (includedFlags (panel), std::vector<bool> (count, false));
    EXPECT_TRUE (panel.isAdjusting());
    for (size_t k = 1; k < count; ++k)
        clickItem (k);

    // Apply changes the knobs and installs the ticked proposals only.
    press (panel.applyButton());
    ASSERT_TRUE (pumpUntil ([&] { return bar.line() == juce::String ((int) count - 1) + " corrections x intensity"; }));
    EXPECT_EQ (bar.statusWord(), "Applied");
    EXPECT_EQ (panel.view(), View::Applied);
    juce::StringArray titles;
    for (size_t k = 1; k < count; ++k)
        titles.add (result->proposals[k].title);
    EXPECT_EQ (proc().currentReport().titles, titles);
    EXPECT_TRUE (proc().currentCorrection().active);
    auto& params = proc().parameterState();
    EXPECT_EQ (params.getRawParameterValue ("cpOn")->load(), 1.0f);
    EXPECT_EQ (params.getRawParameterValue ("cpAuto")->load(), 1.0f);
    EXPECT_NEAR (params.getRawParameterValue ("cpAttack")->load(), result->cpAttack, 0.01);
    EXPECT_NEAR (params.getRawParameterValue ("cpRelease")->load(), result->cpRelease, 0.5);
    EXPECT_EQ (panel.content().items.size(), count - 1);

    // Remove correction clears it; the knobs stay where Apply left them.
    press (panel.removeButton());
    ASSERT_TRUE (pumpUntil ([&] { return bar.line() == "Play the vocal, then learn"; }));
    EXPECT_FALSE (proc().currentCorrection().active);
    EXPECT_EQ (panel.view(), View::Ready);
    EXPECT_NEAR (params.getRawParameterValue ("cpAttack")->load(), result->cpAttack, 0.01);
    EXPECT_EQ (proc().learn().totalDroppedSamples(), 0);
}

TEST_F (LearnUi, AnalysisFinishingBehindAnotherPanelBringsTheLearnPanelOnce)
{
    LearnHost host (proc());
    host.showPanel (LearnHost::learnPanel);
    auto& picker = host.panel.lengthPicker();
    clickAt (picker, { picker.geometry().segmentX (0) + 10.0f, 13.0f });  // "10 s"
    press (host.panel.learnButton());
    host.showPanel (3);

    audio (singing (12.0)).play();
    ASSERT_TRUE (pumpUntil ([&] { return host.shownPanel() == LearnHost::learnPanel; }));
    EXPECT_EQ (host.automaticSwitches(), 1);
    EXPECT_EQ (proc().learnStatus(), LearnStatus::ResultReady);
    EXPECT_DOUBLE_EQ (proc().learnResult()->measurements.analysedSeconds, 10.0) << "the length ended the capture";

    host.showPanel (3);
    ASSERT_TRUE (pumpTicks (host));
    EXPECT_EQ (host.shownPanel(), 3);
    EXPECT_EQ (host.automaticSwitches(), 1);
}

TEST_F (LearnUi, NoAudioForMoreThanASecondShowsWaitingOnBothAndAudioEndsIt)
{
    LearnHost host (proc());
    auto& bar = host.bar;
    auto& panel = host.panel;
    const auto* listening = "Listening. The sound is not changed while LIRRA analyses. Press STOP to finish early "
                            "(at least 3 s of voice are needed).";
    const auto* waiting = "Waiting for audio. Start playback in the DAW; the analysis counts only audio that arrives.";

    press (bar.learnButton());
    waitForCapture();
    audio().playFor (2.0);
    settle();
    ASSERT_TRUE (pumpUntil ([&] { return panel.content().figure == "2.0 / 20 s"; }));
    ASSERT_TRUE (pumpTicks (host));  // both timers have shown the last figures
    // Right after the audio stopped both still show the capture.
    EXPECT_TRUE (matches (bar.line(), R"(2\.0 / 20 s  voice \d+\.\d s)")) << bar.line();
    EXPECT_EQ (panel.content().paragraphs[0].text(), listening);
    const auto barRepaints = bar.repaintCount(), panelRepaints = panel.repaintCount();

    ASSERT_TRUE (pumpUntil ([&] { return bar.line() == "Waiting for audio"; }, 5000));
    EXPECT_GT (proc().learn().secondsSinceAudio(), 1.0);
    ASSERT_TRUE (pumpUntil ([&] { return panel.content().paragraphs[0].text() == waiting; }, 5000));
    // Nothing but the waiting changed, and each view repainted once for it.
    EXPECT_EQ (bar.repaintCount(), barRepaints + 1);
    EXPECT_EQ (panel.repaintCount(), panelRepaints + 1);
    EXPECT_EQ (panel.content().figure, "2.0 / 20 s") << "only audio that arrives counts";
    EXPECT_NEAR (bar.progress(), proc().learn().capturedSeconds() / 20.0, 1.0e-6) << "the progress bar stays";

    player->play();
    ASSERT_TRUE (pumpUntil ([&] { return bar.line() != "Waiting for audio"
                                         && panel.content().paragraphs[0].text() == listening; }, 5000));
    EXPECT_TRUE (matches (bar.line(), R"(\d+\.\d / 20 s  voice \d+\.\d s)")) << bar.line();
}

// The editor closed and reopened while a capture runs, then closed again while
// the capture ends by itself: each new bar and panel shows where Learn is.
TEST_F (LearnUi, EditorClosedDuringACaptureShowsItsProgressAndItsResultWhenReopened)
{
    proc().setLearnSeconds (10.0);
    auto host = std::make_unique<LearnHost> (proc());
    press (host->bar.learnButton());
    audio (singing (12.0)).play();
    ASSERT_TRUE (pumpUntil ([&] { return host->panel.view() == View::Busy && proc().learn().capturedSeconds() >= 2.0; }));
    host.reset();

    ASSERT_TRUE (pumpUntil ([&] { return proc().learn().capturedSeconds() >= 5.0; }));
    EXPECT_EQ (proc().learnStatus(), LearnStatus::Busy) << "the capture goes on without the editor";
    player->hold();
    host = std::make_unique<LearnHost> (proc());
    host->showPanel (LearnHost::learnPanel);
    EXPECT_EQ (host->bar.status(), LearnStatus::Busy);
    EXPECT_EQ (host->panel.view(), View::Busy);
    EXPECT_GE (host->panel.content().figure.getDoubleValue(), 5.0) << host->panel.content().figure;
    EXPECT_TRUE (host->panel.content().figure.endsWith (" / 10 s"));
    EXPECT_GE (host->bar.progress(), 0.5f);

    host.reset();
    player->play();
    ASSERT_TRUE (waitForStatus (LearnStatus::ResultReady));
    pump (200);
    const auto result = proc().learnResult();
    ASSERT_NE (result, nullptr);
    ASSERT_TRUE (result->ok) << result->note;

    host = std::make_unique<LearnHost> (proc());
    host->showPanel (LearnHost::learnPanel);
    EXPECT_EQ (host->panel.view(), View::Proposals);
    ASSERT_NE (host->panel.workingCopy(), nullptr);
    EXPECT_EQ (host->panel.content().items.size(), result->proposals.size());
    EXPECT_TRUE (host->panel.applyButton().isEnabled());
    EXPECT_EQ (host->bar.line(), juce::String ((int) result->proposals.size()) + " proposals to review");
}

TEST_F (LearnUi, ProcessorDestroyedDuringACaptureOrItsAnalysisEndsCleanly)
{
    for (const bool stopFirst : { false, true })
    {
        SCOPED_TRACE (stopFirst ? "analysing" : "capturing");
        restart();
        auto host = std::make_unique<LearnHost> (proc());
        press (host->bar.learnButton());
        audio (singing (12.0)).play();
        ASSERT_TRUE (pumpUntil ([&] { return proc().learn().capturedSeconds() >= 8.0; }));
        if (stopFirst)
            proc().stopLearn();

        // A host closes the editor, stops its audio thread, then deletes the processor.
        const auto before = std::chrono::steady_clock::now();
        host.reset();
        player.reset();
        processor.reset();
        EXPECT_LT (std::chrono::steady_clock::now() - before, std::chrono::seconds (3));
    }
}

// Learn, Stop and Cancel pressed in any order and faster than the views follow
// (a hidden button's action included): the later press holds and nothing is left
// stuck in "Analysing".
TEST_F (LearnUi, LearnStopAndCancelInAnyOrderLeaveNoStuckAnalysing)
{
    LearnHost host (proc());
    host.showPanel (LearnHost::learnPanel);
    auto& panel = host.panel;
    audio (singing (30.0)).play();

    std::mt19937 random (20240611);
    auto& learn = proc().learn();
    const auto notBusy = [&] { return proc().learnStatus() != LearnStatus::Busy; };

    for (int burst = 0; burst < 16; ++burst)
    {
        SCOPED_TRACE (burst);
        for (int n = 0; n < 12; ++n)
        {
            switch (random() % 4)
            {
                case 0: panel.learnButton().onClick(); break;
                case 1: panel.stopButton().onClick(); break;
                case 2: panel.cancelButton().onClick(); break;
                default: host.bar.learnButton().onClick(); break;
            }
            if (random() % 2 == 0)
                pump (static_cast<int> (random() % 12));
        }
        // End on two panel presses at once (their effect does not depend on the
        // status), so that Learn then Cancel before the worker looks comes up.
        const auto panelPress = [&] (int which) {
            (which == 0 ? panel.learnButton() : which == 1 ? panel.stopButton() : panel.cancelButton()).onClick();
        };
        // (After the worker has taken the presses so far.)
        ASSERT_TRUE (waitForPasses (learn));
        ASSERT_TRUE (pumpUntil ([&] { return learn.state() != LearnState::Analysing; }, 10000));
        const auto resultBefore = learn.takeResult();
        const auto first = burst % 3 == 0 ? 0 : static_cast<int> (random() % 3);
        const auto last = burst % 3 == 0 ? 2 : static_cast<int> (random() % 3);
        panelPress (first);
        panelPress (last);

        if (last == 0)
        {
            ASSERT_TRUE (pumpUntil ([&] { return learn.state() == LearnState::Capturing && learn.capturingFlag().load(); }, 5000));
            EXPECT_EQ (proc().learnResult(), nullptr);
        }
        else if (last == 2)
        {
            // Cancel drops a capture; a result already there stays.
            ASSERT_TRUE (pumpUntil ([&] { return notBusy() && ! learn.capturingFlag().load(); }, 5000))
                << "Cancel left state " << (int) learn.state();
            ASSERT_TRUE (waitForPasses (learn));
            // (A Stop just before may have reached the analysis first, which a
            // cancel does not interrupt.)
            if (learn.state() == LearnState::Done && first != 1)
                EXPECT_EQ (learn.takeResult(), resultBefore) << "Cancel made a new result";
            else if (learn.state() == LearnState::Done)
                EXPECT_NE (learn.takeResult(), nullptr);
            else
                EXPECT_EQ (learn.state(), LearnState::Idle);
        }
        else
        {
            ASSERT_TRUE (pumpUntil (notBusy, 10000)) << "Stop left state " << (int) learn.state();
        }

        // Both views agree with the processor within their timer periods.
        ASSERT_TRUE (pumpUntil ([&] {
            const auto s = proc().learnStatus();
            return host.bar.status() == s && panel.status() == s;
        }, 10000));
    }

    proc().stopLearn();
    ASSERT_TRUE (pumpUntil (notBusy, 10000));
    EXPECT_NE (learn.state(), LearnState::Analysing);
    EXPECT_NE (learn.state(), LearnState::Capturing);
}
