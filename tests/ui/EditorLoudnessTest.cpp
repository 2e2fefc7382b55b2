// The Output panel's loudness view as the editor feeds it, its reset and ceiling
// buttons, the Match switch beside Bypass, and the view's own hold and repaints.

#include "EditorTesting.h"
#include "RepaintAreaLog.h"
#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "ui/PanelForSlot.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <cmath>

namespace lirra::test
{
namespace
{
void click (juce::Component& c) { clickAt (c, c.getLocalBounds().getCentre().toFloat()); }

// The meter runs on its worker: waits until it has measured `seconds` of audio since
// its last restart, then lets the editor's timer show it.
void measured (EditorRig& rig, double seconds)
{
    auto& r = rig.processor.engine().loudness();
    ASSERT_TRUE (waitFor ([&] { return r.measuredSeconds.load() >= seconds - 1e-6 && ! r.resetRequested.load(); }, 10000))
        << "the loudness worker measured " << r.measuredSeconds.load() << " s of " << seconds << " s";
    rig.tick();
}
} // namespace

TEST (EditorLoudness, TheTimerShowsTheEnginesFiguresAndResetStartsAgain)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::outputPanel);
    rig.play (5.0);
    measured (rig, 5.0);

    auto& view = editor.loudnessView();
    auto& r = rig.processor.engine().loudness();
    const auto& shown = view.shownFigures();
    EXPECT_TRUE (editor.isShownInEditor (view));
    EXPECT_NEAR (shown.shortTerm, r.shortTerm.load(), 0.3f);
    EXPECT_NEAR (shown.integrated, r.integrated.load(), 0.3f);
    EXPECT_GT (shown.integrated, -40.0f);
    EXPECT_NEAR (shown.truePeakDb, 20.0f * std::log10 (r.truePeak.load()), 1e-4f);
    EXPECT_TRUE (std::isfinite (view.heldTruePeakDb()));

    // Reset: the view forgets at once, the meter when its worker next runs; 0.2 s
    // later no 400 ms window is full yet.
    click (view.resetButton());
    EXPECT_TRUE (std::isinf (view.shownFigures().integrated));
    ASSERT_TRUE (waitFor ([&] { return ! r.resetRequested.load() && r.measuredSeconds.load() < 1.0; }, 10000));
    rig.play (0.2);
    measured (rig, 0.19);
    EXPECT_TRUE (std::isinf (r.integrated.load()));
    EXPECT_TRUE (std::isinf (view.shownFigures().integrated));
    EXPECT_TRUE (std::isinf (view.shownFigures().momentary));
    rig.play (1.0);
    measured (rig, 1.19);
    EXPECT_TRUE (std::isfinite (view.shownFigures().integrated));
}

TEST (EditorLoudness, CeilingMarkLightsWhenAPeakPassesIt)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& view = editor.loudnessView();
    EXPECT_FLOAT_EQ (view.ceilingDb(), -1.0f);
    rig.play (2.0);
    measured (rig, 2.0);
    EXPECT_FALSE (view.isOverCeiling());

    // +12 dB out: the sung passage's peaks pass -1 dBTP.
    rig.set ("output", 12.0f);
    rig.play (2.0);
    measured (rig, 4.0);
    EXPECT_GT (view.shownFigures().truePeakDb, -1.0f);
    EXPECT_TRUE (view.isOverCeiling());

    // The ceiling button steps through the ceilings and tells the processor.
    click (view.ceilingButton());
    EXPECT_FLOAT_EQ (view.ceilingDb(), -2.0f);
    EXPECT_FLOAT_EQ (rig.processor.truePeakCeilingDb(), -2.0f);
    EXPECT_EQ (view.ceilingButton().text(), "Ceiling -2.0");
    for (int i = 0; i < 3; ++i)
        click (view.ceilingButton());
    EXPECT_FLOAT_EQ (view.ceilingDb(), -1.0f);

    // A new editor shows the processor's ceiling.
    rig.close();
    rig.processor.setTruePeakCeilingDb (-3.0f);
    EXPECT_FLOAT_EQ (rig.open().loudnessView().ceilingDb(), -3.0f);
}

TEST (EditorLoudness, MatchSwitchIsLitExactlyWhileLevelMatchIsOn)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& button = editor.levelMatchButton();
    EXPECT_TRUE (button.isVisible());
    EXPECT_FALSE (button.isLit());
    EXPECT_FALSE (rig.processor.isLevelMatchOn());

    click (button);
    EXPECT_TRUE (rig.processor.isLevelMatchOn());
    EXPECT_TRUE (button.isLit());
    click (button);
    EXPECT_FALSE (rig.processor.isLevelMatchOn());
    EXPECT_FALSE (button.isLit());

    // Switched elsewhere (another editor): the timer follows; a new editor opens lit.
    rig.processor.setLevelMatch (true);
    rig.tick();
    EXPECT_TRUE (button.isLit());
    rig.close();
    EXPECT_TRUE (rig.open().levelMatchButton().isLit());
}

TEST (LoudnessView, HoldKeepsTheLargestPeakForTwoSecondsAndRepaintsOnlyWhenShown)
{
    ui::LoudnessView view;
    view.setSize (234, 278);
    ui::LoudnessView::Figures f;
    f.recentTruePeakDb = -3.0f;
    f.truePeakDb = -3.0f;
    view.update (f, true);
    f.recentTruePeakDb = -10.0f;
    for (int i = 0; i < ui::LoudnessView::holdTicks; ++i)
        view.update (f, true);
    EXPECT_FLOAT_EQ (view.heldTruePeakDb(), -3.0f);
    view.update (f, true);
    EXPECT_FLOAT_EQ (view.heldTruePeakDb(), -10.0f);

    // Hidden: figures move, nothing is repainted.
    const int before = view.repaintCount();
    f.shortTerm = -14.0f;
    f.integrated = -15.0f;
    view.update (f, false);
    EXPECT_EQ (view.repaintCount(), before);
    view.update (f, true);
    EXPECT_EQ (view.repaintCount(), before + 1);

    EXPECT_EQ (ui::LoudnessView::figureText (-16.24f), "-16.2");
    EXPECT_EQ (ui::LoudnessView::figureText (-HUGE_VALF), "-INF");
    EXPECT_EQ (ui::LoudnessView::figureText (-75.0f), "-INF");
}
} // namespace lirra::test

namespace lirra::test
{
// Each tick repaints only what changed: a row whose text changed, the bar, and the
// short-term history on every second tick while it moves.
TEST (LoudnessView, RepaintsOnlyTheRowsTheBarAndThePacedHistoryThatChanged)
{
    ui::LoudnessView view;
    view.setSize (234, 278);
    view.setVisible (true);
    auto* log = new RepaintAreaLog (view);  // owned by the view
    ui::LoudnessView::Figures f;
    f.shortTerm = -18.0f;
    f.integrated = -18.0f;
    view.update (f, true);
    log->take();

    const auto unionOf = [] (const std::vector<juce::Rectangle<int>>& areas)
    {
        juce::Rectangle<int> all;
        for (const auto& a : areas)
            all = all.isEmpty() ? a : all.getUnion (a);
        return all;
    };
    int historyRepaints = 0;
    for (int i = 0; i < 10; ++i)
    {
        f.shortTerm = -18.0f + 0.004f * static_cast<float> (i);  // the same text, a moving line
        view.update (f, true);
        const auto areas = log->take();
        historyRepaints += static_cast<int> (areas.size());
        for (const auto& a : areas)
            EXPECT_GT (a.getY(), 120) << "only the history, under the rows";
    }
    EXPECT_EQ (historyRepaints, 5);

    // A new momentary figure: its row, the history's paced frame at most.
    f.momentary = -12.0f;
    view.update (f, true);
    auto areas = log->take();
    ASSERT_FALSE (areas.empty());
    EXPECT_LE (areas[0].getHeight(), 20);
    EXPECT_LT (areas[0].getY(), 60);

    // A true peak moves the bar and its row.
    f.recentTruePeakDb = -6.0f;
    f.truePeakDb = -6.0f;
    f.shortTerm = HUGE_VALF * 0.0f;  // no history movement
    view.update (f, true);
    areas = log->take();
    const auto all = unionOf (areas);
    EXPECT_GT (all.getBottom(), 220) << "the bar";
    EXPECT_LE (static_cast<int> (areas.size()), 4);
    for (const auto& a : areas)
        EXPECT_LT (a.getHeight(), 60);
}
} // namespace lirra::test
