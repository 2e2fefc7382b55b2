// The editor's 33 ms timer: what it takes and what it only reads of the published
// meter values, what it hands each view, and that hidden panels keep filling their
// histories without being repainted.

#include "support/GuiTesting.h"
#include "ui/EditorLayout.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"

#include <gtest/gtest.h>

namespace lirra::test
{
namespace
{
// Stands in for a view's image cache: counts every repaint that reaches the view
// (the framework only passes on repaints of visible components) and every paint.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (juce::Component& view) : owner (view) {}

    void paint (juce::Graphics& g) override
    {
        ++paints;
        owner.paint (g);
    }
    bool invalidateAll() override
    {
        ++repaints;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++repaints;
        tallest = std::max (tallest, area.getHeight());
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    int repaints = 0, paints = 0;
    int tallest = 0;  // of the areas repainted
};

RepaintCounter& countRepaints (juce::Component& view)
{
    auto* counter = new RepaintCounter (view);
    view.setCachedComponentImage (counter);
    return *counter;
}

float newestOf (const ui::History& history) { return history.newest(); }
} // namespace

TEST (EditorTimer, TakesPeakHoldValuesAndOnlyReadsTheLatestOnes)
{
    EditorRig rig;
    auto& editor = rig.open();
    rig.set ("cpAuto", 1.0f);
    auto& m = rig.processor.engine().meters();

    const auto half = 0.5f, quarter = 0.25f;
    MeterBlock::raise (m.inPeakL, half);
    MeterBlock::raise (m.inPeakR, quarter);
    MeterBlock::raise (m.inRms, 0.1f);
    MeterBlock::raise (m.outPeakL, quarter);
    MeterBlock::raise (m.outPeakR, half);
    MeterBlock::raise (m.dynGr1, 2.0f);
    MeterBlock::raise (m.dynGr2, 3.0f);
    MeterBlock::raise (m.deEssReduction, 4.0f);
    MeterBlock::raise (m.compGr, 5.0f);
    MeterBlock::raise (m.compInPeak, half);
    MeterBlock::raise (m.compOutPeak, quarter);
    MeterBlock::store (m.deEssLevel, 12.5f);
    MeterBlock::store (m.deEssThreshold, -75.0f);
    MeterBlock::store (m.compLevel, -20.0f);
    MeterBlock::store (m.compAutoMakeup, 2.34f);

    editor.tick();

    // Taken: each peak-hold field is back at 0 for the engine to raise again.
    for (auto* field : { &m.inPeakL, &m.inPeakR, &m.inRms, &m.outPeakL, &m.outPeakR, &m.dynGr1, &m.dynGr2,
                         &m.deEssReduction, &m.compGr, &m.compInPeak, &m.compOutPeak })
        EXPECT_EQ (field->load(), 0.0f);
    // Read: the latest fields stay as published.
    EXPECT_EQ (m.deEssLevel.load(), 12.5f);
    EXPECT_EQ (m.deEssThreshold.load(), -75.0f);
    EXPECT_EQ (m.compLevel.load(), -20.0f);
    EXPECT_EQ (m.compAutoMakeup.load(), 2.34f);

    // What each view got.
    const auto db = [] (float x) { return juce::Decibels::gainToDecibels (x); };
    EXPECT_NEAR (editor.inputMeter().displayedLevel (0), db (half), 1e-4f);
    EXPECT_NEAR (editor.inputMeter().displayedLevel (1), db (quarter), 1e-4f);
    EXPECT_NEAR (newestOf (editor.inputScope().peakHistory()), db (half), 1e-4f);
    EXPECT_NEAR (newestOf (editor.inputScope().rmsHistory()), -20.0f, 1e-4f);
    EXPECT_NEAR (editor.outputMeter().displayedLevel (1), db (half), 1e-4f);
    EXPECT_EQ (newestOf (editor.deEssScope().reductionHistory()), 4.0f);
    EXPECT_EQ (newestOf (editor.deEssScope().levelHistory()), 12.5f);
    EXPECT_EQ (newestOf (editor.deEssScope().thresholdHistory()), -60.0f) << "clamped to -60..30";
    EXPECT_EQ (editor.deEssMeter().displayedReduction(), 4.0f);
    EXPECT_EQ (editor.deEssBandView().liveReduction(), 4.0f);
    EXPECT_EQ (editor.compMeter().displayedReduction(), 5.0f);
    EXPECT_EQ (editor.autoMakeupCaption().getText(), "AUTO +2.3 DB");
    EXPECT_EQ (editor.peakCaption().getText(), "INPUT PEAK -6.0 DBFS");

    // The next tick without audio: peaks fall by the meters' ballistics, the latest
    // values are read again, the band view is told only of changes above 0.05 dB.
    MeterBlock::store (m.deEssLevel, 40.0f);
    editor.tick();
    EXPECT_NEAR (editor.inputMeter().displayedLevel (0), db (half) - 1.2f, 1e-4f);
    EXPECT_EQ (newestOf (editor.inputScope().peakHistory()), -60.0f);
    EXPECT_EQ (newestOf (editor.deEssScope().levelHistory()), 30.0f);
    EXPECT_EQ (newestOf (editor.deEssScope().reductionHistory()), 0.0f);
    EXPECT_NEAR (editor.deEssBandView().liveReduction(), 3.4f, 1e-5f);
    const auto bandViewRepaints = editor.deEssBandView().repaintCount();
    MeterBlock::raise (m.deEssReduction, 3.43f);  // within 0.05 of what the band view holds
    editor.tick();
    EXPECT_EQ (editor.deEssBandView().repaintCount(), bandViewRepaints);

    rig.set ("cpAuto", 0.0f);
    editor.tick();
    EXPECT_EQ (editor.autoMakeupCaption().getText(), "");
}

TEST (EditorTimer, HiddenPanelsKeepFillingTheirHistoriesButAreNotRepainted)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::eqPanel);

    auto& inputScope = countRepaints (editor.inputScope());
    auto& inputMeter = countRepaints (editor.inputMeter());
    auto& deEssScope = countRepaints (editor.deEssScope());
    auto& deEssMeter = countRepaints (editor.deEssMeter());
    auto& deEssBand = countRepaints (editor.deEssBandView());
    auto& compCurve = countRepaints (editor.compCurve());
    auto& compHistory = countRepaints (editor.compHistory());
    auto& compMeter = countRepaints (editor.compMeter());
    auto& outputMeter = countRepaints (editor.outputMeter());
    auto& status = countRepaints (editor.statusView());
    auto& tag = countRepaints (editor.thresholdTag());
    auto& chain = countRepaints (editor.chainStrip());
    const std::pair<const char*, const RepaintCounter*> hidden[] = {
        { "input scope", &inputScope }, { "input meter", &inputMeter }, { "de-ess scope", &deEssScope },
        { "de-ess meter", &deEssMeter }, { "de-ess band view", &deEssBand }, { "curve", &compCurve },
        { "history", &compHistory }, { "compressor meter", &compMeter }, { "output meter", &outputMeter },
        { "status", &status }, { "threshold tag", &tag },
    };

    // A sung passage with a correction, bypass switched on and off: every hidden
    // view gets new content, and none is repainted.
    rig.applyCorrection();
    rig.play (1.5);
    rig.set ("bypass", 1.0f);
    rig.play (0.3);
    rig.set ("bypass", 0.0f);
    rig.play (0.3);
    for (const auto& [name, counter] : hidden)
        EXPECT_EQ (counter->repaints, 0) << name;
    EXPECT_GT (chain.repaints, 0) << "the strip shows on every panel";
    // While only the meters move, the strip repaints just its activity bars.
    chain.tallest = 0;
    rig.play (1.0);
    EXPECT_GT (chain.repaints, 10);
    EXPECT_LE (chain.tallest, 2);
    rig.set ("dsOn", 0.0f);
    rig.tick();
    EXPECT_EQ (chain.tallest, lirra::ui::layout::chainStrip.getHeight()) << "a slot whose text changed repaints whole";
    rig.set ("dsOn", 1.0f);

    // Their histories are full of the passage.
    int loud = 0;
    for (int i = 0; i < editor.inputScope().peakHistory().size(); ++i)
        loud += editor.inputScope().peakHistory()[i] > -40.0f ? 1 : 0;
    EXPECT_GT (loud, 30);
    int reduced = 0;
    for (int i = 0; i < ui::DeEssScope::historyLength; ++i)
        reduced += editor.deEssScope().reductionHistory()[i] > 0.05f ? 1 : 0;
    EXPECT_GT (reduced, 3);
    EXPECT_EQ (editor.statusView().valueOf ("Smart"), "3 corrections at 100 %");
    EXPECT_EQ (editor.thresholdTag().text(), "Smart -3.0 dB  >  -21.0 dB");

    // A whole-window paint leaves the hidden views out.
    renderComponent (editor, 1.0f);
    for (const auto& [name, counter] : hidden)
        EXPECT_EQ (counter->paints, 0) << name;

    // Once shown, a panel's views repaint and paint in the window: the meters with
    // every tick, the scrolling histories with every second one.
    editor.showPanel (ui::inputPanel);
    const auto before = inputScope.repaints;
    rig.play (0.5);
    EXPECT_GE (inputScope.repaints - before, 7);
    EXPECT_LE (inputScope.repaints - before, 8);
    EXPECT_GE (inputMeter.repaints, 14);
    EXPECT_EQ (compHistory.repaints, 0);
    renderComponent (editor, 1.0f);
    EXPECT_EQ (inputScope.paints, 1);
    EXPECT_EQ (compHistory.paints, 0);

    editor.showPanel (ui::compressPanel);
    rig.play (0.5);
    EXPECT_GE (compHistory.repaints, 7);
    EXPECT_LE (compHistory.repaints, 9);  // the first tick repaints at once
    EXPECT_GE (compCurve.repaints, 14);   // the live dot, where it moved
    EXPECT_GE (compMeter.repaints, 14);
    EXPECT_EQ (deEssScope.repaints, 0);

    // The status view repaints only when a row changes.
    editor.showPanel (ui::outputPanel);
    const auto statusBefore = editor.statusView().repaintCount();
    rig.play (0.5);
    EXPECT_EQ (editor.statusView().repaintCount(), statusBefore);
    rig.set ("monitor", 1.0f);
    rig.tick();
    EXPECT_EQ (editor.statusView().repaintCount(), statusBefore + 1);
    rig.set ("monitor", 0.0f);
}
} // namespace lirra::test

namespace lirra::test
{
TEST (EditorTimer, TheCompressorCurvesLiveDotWaitsForMeasuredAudio)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::compressPanel);
    // Ticks without audio: the level block's 0 is no level, and no dot is drawn.
    rig.tick (5);
    EXPECT_LE (editor.compCurve().liveInputLevel(), -60.0f);
    // With the passage playing the dot follows the detector.
    rig.play (1.0);
    EXPECT_GT (editor.compCurve().liveInputLevel(), -60.0f);
    EXPECT_LT (editor.compCurve().liveInputLevel(), 0.0f);
}
} // namespace lirra::test
