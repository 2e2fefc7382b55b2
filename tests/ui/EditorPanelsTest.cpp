// The editor's panels and bands, the chain strip's clicks, bypass, the A/B
// controls and the Learn panel's automatic showing, on a real processor with a
// sung passage playing through processBlock.

#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"

#include <gtest/gtest.h>

#include <set>

namespace lirra::test
{
namespace
{
// Whether exactly the controls of the panel (and, on the EQ panel, of the band) are visible.
void expectShowing (LirraEditor& editor, int panel, int band)
{
    for (int p = 0; p < LirraEditor::panelCount; ++p)
        for (auto* control : editor.panelControls (p))
            EXPECT_EQ (control->isVisible(), p == panel) << "panel " << p << " while " << panel << " shows";
    for (int b = 0; b < LirraEditor::bandCount; ++b)
        for (auto* control : editor.bandControls (b))
            EXPECT_EQ (control->isVisible(), panel == ui::eqPanel && b == band) << "band " << b;
}

juce::Point<float> slotCentre (ui::ChainStrip& strip, int slot)
{
    // Below the dot, in the detail line.
    return strip.geometry().detailBox (slot).getCentre();
}

juce::Point<float> dotCentre (ui::ChainStrip& strip, int slot)
{
    return strip.geometry().powerDotBox (slot).getCentre();
}

juce::Point<float> segmentCentre (ui::SegmentPicker& picker, int index)
{
    const auto geometry = picker.geometry();
    return { geometry.segmentX (index) + geometry.segmentWidth() / 2.0f, geometry.height / 2.0f };
}
} // namespace

TEST (EditorPanels, WithoutStoredViewStateTheEqPanelShowsBandB1)
{
    EditorRig rig;
    rig.play (0.5);
    auto& editor = rig.open();
    rig.play (1.0);

    EXPECT_EQ (editor.selectedPanel(), ui::eqPanel);
    EXPECT_EQ (editor.selectedBand(), 2);
    expectShowing (editor, ui::eqPanel, 2);
    EXPECT_EQ (editor.bandPicker().selectedItem(), 2);
    EXPECT_EQ (editor.eqGraph().highlightedBand(), 2);
    EXPECT_EQ (editor.bandCaption().getText(), "BELL 1");
    EXPECT_EQ (editor.chainStrip().highlightedSlot(), 1);
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 33);

    // The audio reached the meters and the strip.
    EXPECT_GT (editor.inputMeter().largestDisplayedLevel(), -40.0f);
    EXPECT_GT (editor.chainStrip().slot (0).activity, 0.2f);
    EXPECT_TRUE (editor.peakCaption().getText().startsWith ("INPUT PEAK -"));

    // The header controls and the strip are always there; the preset browser, added
    // last so that it lies above everything, starts hidden.
    auto& canvas = editor.canvas();
    const auto n = canvas.getNumChildComponents();
    EXPECT_EQ (canvas.getChildComponent (3), &editor.abPicker());
    EXPECT_EQ (canvas.getChildComponent (4), &editor.copyButton());
    EXPECT_EQ (canvas.getChildComponent (5), &editor.bypassButton());
    EXPECT_EQ (canvas.getChildComponent (6), &editor.chainStrip());
    EXPECT_EQ (canvas.getChildComponent (7), &editor.learnBar());
    EXPECT_EQ (canvas.getChildComponent (8), &editor.levelMatchButton());
    EXPECT_EQ (canvas.getChildComponent (9), &editor.undoButtons());
    EXPECT_EQ (canvas.getChildComponent (n - 2), &editor.presets().bar());
    EXPECT_EQ (canvas.getChildComponent (n - 1), &editor.presets().browser());
    EXPECT_FALSE (editor.presets().browser().isVisible());
    for (auto* always : std::initializer_list<juce::Component*> { &editor.abPicker(), &editor.copyButton(), &editor.bypassButton(),
                                                                  &editor.chainStrip(), &editor.learnBar(), &editor.levelMatchButton(), &editor.undoButtons(),
                                                                  &editor.presets().bar() })
        EXPECT_TRUE (always->isVisible());

    // Every control belongs to one panel or band and none is left outside.
    std::set<juce::Component*> owned;
    for (int p = 0; p < LirraEditor::panelCount; ++p)
        for (auto* c : editor.panelControls (p))
            EXPECT_TRUE (owned.insert (c).second);
    for (int b = 0; b < LirraEditor::bandCount; ++b)
        for (auto* c : editor.bandControls (b))
            EXPECT_TRUE (owned.insert (c).second);
    EXPECT_EQ (static_cast<int> (owned.size()) + 3 + 7 + 2, n);
}

TEST (EditorPanels, EachPanelShowsOnlyItsControlsAndTheLearnPanelNoSlot)
{
    EditorRig rig;
    auto& editor = rig.open();
    const int expectedSlot[] = { 0, 1, 2, 3, 4, -1 };
    for (int panel : { 0, 2, 3, 4, 5, 1 })
    {
        editor.showPanel (panel);
        rig.play (0.1);
        expectShowing (editor, panel, 2);
        EXPECT_EQ (editor.chainStrip().highlightedSlot(), expectedSlot[panel]) << panel;
        EXPECT_EQ (static_cast<int> (rig.processor.parameterState().state.getProperty ("uiPanel")), panel);
    }

    // The Learn bar's open request and out-of-range requests.
    editor.learnBar().onOpen();
    EXPECT_EQ (editor.selectedPanel(), ui::learnPanel);
    EXPECT_EQ (editor.chainStrip().highlightedSlot(), -1);
    editor.showPanel (17);
    EXPECT_EQ (editor.selectedPanel(), 5);
    editor.showPanel (-4);
    EXPECT_EQ (editor.selectedPanel(), 0);
    expectShowing (editor, 0, 2);
}

TEST (EditorPanels, TheSecondSlotOfDeEssFirstOpensTheDeEsserAndItsDotSwitchesIt)
{
    EditorRig rig;
    rig.set ("routing", 1.0f);  // "De-ess > EQ > Comp"
    auto& editor = rig.open();
    rig.play (0.2);
    auto& strip = editor.chainStrip();
    EXPECT_EQ (strip.slot (1).title, "DE-ESS");
    EXPECT_EQ (strip.slot (2).title, "EQ");
    EXPECT_EQ (editor.panelForSlot (1), ui::deEssPanel);

    GestureCounter gestures (rig.processor);
    clickAt (strip, slotCentre (strip, 1));
    EXPECT_EQ (editor.selectedPanel(), ui::deEssPanel);
    expectShowing (editor, ui::deEssPanel, 2);
    EXPECT_EQ (strip.highlightedSlot(), 1);
    EXPECT_EQ (gestures.totalChanges(), 0);

    // The dot switches the de-esser in one gesture and leaves the panel alone.
    editor.showPanel (ui::eqPanel);
    clickAt (strip, dotCentre (strip, 1));
    EXPECT_EQ (rig.value ("dsOn"), 0.0f);
    EXPECT_EQ (gestures.begins ("dsOn"), 1);
    EXPECT_EQ (gestures.ends ("dsOn"), 1);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    EXPECT_EQ (editor.selectedPanel(), ui::eqPanel);
    rig.play (0.1);
    EXPECT_FALSE (strip.slot (1).on);
    EXPECT_EQ (editor.statusView().valueOf ("De-ess"), "bypassed");
    clickAt (strip, dotCentre (strip, 1));
    EXPECT_EQ (rig.value ("dsOn"), 1.0f);

    // The other dots: Input's high-pass, the EQ (now third), the compressor.
    clickAt (strip, dotCentre (strip, 0));
    EXPECT_EQ (rig.value ("inHpfOn"), 1.0f);
    clickAt (strip, dotCentre (strip, 2));
    EXPECT_EQ (rig.value ("eqOn"), 0.0f);
    clickAt (strip, dotCentre (strip, 3));
    EXPECT_EQ (rig.value ("cpOn"), 0.0f);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());

    // "EQ > Comp > De-ess": the third slot is now the de-esser's.
    rig.set ("routing", 2.0f);
    clickAt (strip, slotCentre (strip, 3));
    EXPECT_EQ (editor.selectedPanel(), ui::deEssPanel);
    EXPECT_EQ (strip.highlightedSlot(), 3);
}

TEST (EditorPanels, TheOutputDotSwitchesBypassAndTheStateRowSaysSo)
{
    EditorRig rig;
    auto& editor = rig.open();
    rig.play (0.2);
    EXPECT_EQ (editor.statusView().valueOf ("State"), "processing");
    EXPECT_FALSE (editor.bypassButton().isOn());

    auto& strip = editor.chainStrip();
    clickAt (strip, dotCentre (strip, 4));
    EXPECT_EQ (rig.value ("bypass"), 1.0f);
    EXPECT_EQ (editor.selectedPanel(), ui::eqPanel);
    rig.play (0.2);
    EXPECT_EQ (editor.statusView().valueOf ("State"), "BYPASSED");
    EXPECT_TRUE (editor.bypassButton().isOn());
    EXPECT_FALSE (strip.slot (4).on);

    // The header's bypass switch turns it back.
    clickAt (editor.bypassButton(), editor.bypassButton().getLocalBounds().getCentre().toFloat());
    rig.tick();
    EXPECT_EQ (rig.value ("bypass"), 0.0f);
    EXPECT_EQ (editor.statusView().valueOf ("State"), "processing");

    // A click on the slot away from its dot opens the Output panel.
    clickAt (strip, slotCentre (strip, 4));
    EXPECT_EQ (editor.selectedPanel(), ui::outputPanel);
    EXPECT_TRUE (editor.statusView().isVisible());
}

TEST (EditorPanels, WithSnapshotBActiveTheCopyButtonReadsBToAAndCopiesBOntoA)
{
    EditorRig rig;
    auto& editor = rig.open();
    rig.set ("cpRatio", 4.0f);
    rig.tick();
    EXPECT_EQ (editor.copyButton().text(), "A > B");
    EXPECT_EQ (editor.abPicker().selectedItem(), 0);

    auto& picker = editor.abPicker();
    picker.mouseDown (mouseEventAt (picker, segmentCentre (picker, 1)));
    EXPECT_EQ (rig.processor.activeSlot(), 1);
    rig.set ("cpRatio", 6.0f);
    rig.play (0.1);
    EXPECT_EQ (picker.selectedItem(), 1);
    EXPECT_EQ (editor.copyButton().text(), "B > A");

    clickAt (editor.copyButton(), editor.copyButton().getLocalBounds().getCentre().toFloat());
    const auto a = rig.processor.storedSnapshot (0);
    ASSERT_TRUE (a.isValid());
    EXPECT_NEAR (static_cast<double> (a.getProperty ("cpRatio")), 6.0, 0.01);

    // Back on A the copied settings are heard; the button reads "A > B" again.
    picker.mouseDown (mouseEventAt (picker, segmentCentre (picker, 0)));
    rig.tick();
    EXPECT_EQ (rig.processor.activeSlot(), 0);
    EXPECT_NEAR (rig.value ("cpRatio"), 6.0f, 0.01f);
    EXPECT_EQ (editor.copyButton().text(), "A > B");

    // A snapshot selected elsewhere (the host, a preset) reaches the picker on the next tick.
    rig.processor.selectSlot (1);
    rig.tick();
    EXPECT_EQ (picker.selectedItem(), 1);
}

TEST (EditorPanels, DynTwoPlacesItsToggleAndKnobsAndHidesDynOne)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showBand (7);
    EXPECT_TRUE (editor.dynamicToggle (0).isVisible());

    auto& picker = editor.bandPicker();
    picker.mouseDown (mouseEventAt (picker, segmentCentre (picker, 8)));
    EXPECT_EQ (editor.selectedBand(), 8);
    EXPECT_EQ (picker.selectedItem(), 8);
    expectShowing (editor, ui::eqPanel, 8);
    EXPECT_EQ (editor.dynamicToggle (1).getBounds(), juce::Rectangle<int> (28, 480, 76, 24));
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ (editor.dynamicKnob (1, k).getBounds(), juce::Rectangle<int> (120 + 112 * k, 446, 104, 100)) << k;
    EXPECT_EQ (editor.dynamicKnob (1, 5).getX(), 680);
    EXPECT_FALSE (editor.dynamicToggle (0).isVisible());
    for (int k = 0; k < 6; ++k)
        EXPECT_FALSE (editor.dynamicKnob (0, k).isVisible());
    // The tag sits under the Range knob; it takes no clicks.
    EXPECT_EQ (editor.dynamicTag (1).getBounds(), juce::Rectangle<int> (344 - 30, 546, 164, 12));
    EXPECT_TRUE (editor.dynamicTag (1).isVisible());
    EXPECT_EQ (editor.bandCaption().getText(), "DYNAMIC BAND: CUTS ONLY WHEN THIS BAND JUMPS ABOVE ITS USUAL LEVEL");

    // Every band places its own controls; the knobs' labels say what they are.
    const int knobCounts[] = { 1, 2, 3, 3, 3, 2, 1, 6, 6 };
    const bool toggles[] = { true, false, false, false, false, false, true, true, true };
    for (int band = 0; band < LirraEditor::bandCount; ++band)
    {
        editor.showBand (band);
        int knobs = 0, switches = 0;
        for (auto* control : editor.bandControls (band))
        {
            if (auto* knob = dynamic_cast<tvn::quill::QuillmereRotaryKnob*> (control))
            {
                EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (120 + 112 * knobs, 446, 104, 100)) << band;
                EXPECT_TRUE (knob->isAttached()) << band;
                ++knobs;
            }
            else if (dynamic_cast<tvn::quill::QuillmereToggleButton*> (control) != nullptr)
            {
                EXPECT_EQ (control->getBounds(), juce::Rectangle<int> (28, 480, 76, 24)) << band;
                ++switches;
            }
        }
        EXPECT_EQ (knobs, knobCounts[band]) << band;
        EXPECT_EQ (switches, toggles[band] ? 1 : 0) << band;
        EXPECT_EQ (static_cast<int> (rig.processor.parameterState().state.getProperty ("uiBand")), band);
    }

    // Band controls show only on the EQ panel, whatever band is selected.
    editor.showBand (8);
    editor.showPanel (ui::compressPanel);
    EXPECT_EQ (editor.selectedBand(), 8);
    EXPECT_FALSE (editor.dynamicToggle (1).isVisible());
    editor.showPanel (ui::eqPanel);
    EXPECT_TRUE (editor.dynamicToggle (1).isVisible());

    // The graph's band click selects the band in the editor.
    editor.eqGraph().onBandSelected (6);
    EXPECT_EQ (editor.selectedBand(), 6);
    EXPECT_EQ (editor.bandCaption().getText(), "12 DB/OCT LOW-PASS");
}

TEST (EditorPanels, AFinishedAnalysisBringsTheLearnPanelToTheFrontOnce)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::compressPanel);
    rig.processor.setLearnSeconds (10.0);
    rig.processor.startLearn();
    ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));

    rig.play (10.5);
    EXPECT_EQ (editor.selectedPanel(), ui::compressPanel) << "nothing moves while Learn listens";
    ASSERT_TRUE (waitFor ([&] {
        rig.tick();
        return rig.processor.learnStatus() == learn::LearnStatus::ResultReady;
    }));
    rig.tick();
    EXPECT_EQ (editor.selectedPanel(), ui::learnPanel);
    EXPECT_EQ (editor.chainStrip().highlightedSlot(), -1);

    // The user goes elsewhere; the proposals stay ready, the timer leaves the choice alone.
    editor.showPanel (ui::inputPanel);
    rig.play (1.0);
    EXPECT_EQ (editor.selectedPanel(), ui::inputPanel);

    // Discarding (status back to ready) moves nothing either.
    rig.processor.discardLearnResult();
    rig.play (0.5);
    EXPECT_EQ (editor.selectedPanel(), ui::inputPanel);

    // An editor opened while proposals are ready shows what was stored, not Learn.
    rig.processor.startLearn();
    ASSERT_TRUE (waitFor ([&] { return rig.processor.learn().capturingFlag().load(); }));
    rig.close();
    rig.play (10.5);
    ASSERT_TRUE (waitFor ([&] { return rig.processor.learnStatus() == learn::LearnStatus::ResultReady; }));
    auto& reopened = rig.open();
    rig.tick (5);
    EXPECT_EQ (reopened.selectedPanel(), ui::inputPanel);
}
} // namespace lirra::test
