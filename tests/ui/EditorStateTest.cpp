// The view state the editor keeps in the processor's state tree (panel, band and
// window size): read when an editor opens, clamped when out of range, untouched by
// presets and snapshots; and a state restored while the editor is open.

#include "support/GuiTesting.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"

#include <gtest/gtest.h>

#include <limits>

namespace lirra::test
{
namespace
{
juce::ValueTree& stateOf (EditorRig& rig)
{
    return rig.processor.parameterState().state;
}

juce::MemoryBlock savedState (LirraProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (LirraProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace

TEST (EditorState, PanelBandAndSizeComeBackWhenTheEditorReopensAndAfterAHostSave)
{
    EditorRig rig;
    {
        auto& editor = rig.open();
        editor.showPanel (ui::compressPanel);
        editor.showBand (7);
        editor.setSize (1280, 750);  // the user drags the window to 125 %
        rig.play (0.2);
        rig.close();
    }
    EXPECT_EQ (static_cast<int> (stateOf (rig).getProperty ("uiPanel")), 3);
    EXPECT_EQ (static_cast<int> (stateOf (rig).getProperty ("uiBand")), 7);
    EXPECT_NEAR (static_cast<double> (stateOf (rig).getProperty ("uiScale")), 1.25, 1e-6);

    {
        auto& editor = rig.open();
        EXPECT_EQ (editor.selectedPanel(), ui::compressPanel);
        EXPECT_EQ (editor.selectedBand(), 7);
        EXPECT_EQ (editor.getWidth(), 1280);
        EXPECT_EQ (editor.getHeight(), 750);
        EXPECT_FLOAT_EQ (editor.userScale(), 1.25f);
        rig.close();
    }

    // The host saves the project and loads it into a new instance (as text, through XML).
    EditorRig other;
    restore (other.processor, savedState (rig.processor));
    auto& editor = other.open();
    EXPECT_EQ (editor.selectedPanel(), ui::compressPanel);
    EXPECT_EQ (editor.selectedBand(), 7);
    EXPECT_EQ (editor.getWidth(), 1280);
    // No parameter carries any of it.
    for (auto* p : other.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            EXPECT_FALSE (ranged->getParameterID().startsWith ("ui")) << ranged->getParameterID();
}

TEST (EditorState, OutOfRangeOrDamagedStoredViewStateIsClamped)
{
    struct Case
    {
        juce::var panel, band, scale;
        int expectedPanel, expectedBand, expectedWidth, expectedHeight;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { {}, {}, {}, 1, 2, 1024, 600 },                  // nothing stored: EQ, B1, 100 %
        { 9, 12, 5.0, 5, 8, 2048, 1200 },                 // above: Learn, Dyn 2, 200 %
        { -3, -1, 0.1, 0, 0, 768, 450 },                  // below: Input, HP, 75 %
        { 2.6, 4.4, 1.5, 3, 4, 1536, 900 },               // fractions round
        { "4", "8", "0.8", 4, 8, 819, 480 },              // as a state read from XML holds them
        { "Learn", "lots", "big", 1, 2, 1024, 600 },      // not numbers: the defaults
        { 1.0e300, -1.0e300, nan, 5, 0, 1024, 600 },
        { 3, 3, 1.0e300, 3, 3, 2048, 1200 },
        { juce::var (true), juce::var(), -2.0, 1, 2, 768, 450 },
    };
    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& state = stateOf (rig);
        for (const auto& [name, value] : { std::pair { "uiPanel", c.panel }, std::pair { "uiBand", c.band },
                                           std::pair { "uiScale", c.scale } })
            if (! value.isVoid())
                state.setProperty (name, value, nullptr);
        const auto what = c.panel.toString() + " " + c.band.toString() + " " + c.scale.toString();

        auto& editor = rig.open();
        EXPECT_EQ (editor.selectedPanel(), c.expectedPanel) << what;
        EXPECT_EQ (editor.selectedBand(), c.expectedBand) << what;
        EXPECT_EQ (editor.getWidth(), c.expectedWidth) << what;
        EXPECT_EQ (editor.getHeight(), c.expectedHeight) << what;
        // What is shown is what is stored from now on.
        EXPECT_EQ (static_cast<int> (state.getProperty ("uiPanel")), c.expectedPanel) << what;
        EXPECT_EQ (static_cast<int> (state.getProperty ("uiBand")), c.expectedBand) << what;
    }
}

TEST (EditorState, TheUserResizesTheWindowAsAWholeWithinItsLimits)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::deEssPanel);
    const auto viewBounds = editor.deEssBandView().getBounds();

    juce::Component wrapper;
    wrapper.setSize (1024, 600);
    wrapper.addAndMakeVisible (editor);

    // The canvas is scaled, not laid out again.
    editor.setSize (1536, 900);
    EXPECT_EQ (editor.canvas().getBounds(), juce::Rectangle<int> (0, 0, 1024, 600));
    EXPECT_EQ (editor.canvas().getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_EQ (editor.deEssBandView().getBounds(), viewBounds);
    EXPECT_NEAR (static_cast<double> (stateOf (rig).getProperty ("uiScale")), 1.5, 1e-6);
    const auto image = renderComponent (editor, 1.0f);
    EXPECT_EQ (image.getWidth(), 1536);
    EXPECT_EQ (colourAt (image, 1535.0f, 899.0f).getAlpha(), 255) << "the canvas fills the window";

    // The constrainer keeps the aspect ratio and the limits; the resize corner shows.
    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_NEAR (limits->getFixedAspectRatio(), 1024.0 / 600.0, 1e-9);
    EXPECT_EQ (limits->getMinimumWidth(), 768);
    EXPECT_EQ (limits->getMaximumWidth(), 2048);
    EXPECT_EQ (limits->getMinimumHeight(), 450);
    EXPECT_EQ (limits->getMaximumHeight(), 1200);
    EXPECT_TRUE (editor.isResizable());
    editor.setBoundsConstrained ({ 0, 0, 4000, 700 });
    EXPECT_EQ (editor.getWidth(), 2048);
    EXPECT_EQ (editor.getHeight(), 1200);
    editor.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_EQ (editor.getWidth(), 768);
    EXPECT_EQ (editor.getHeight(), 450);
    EXPECT_NEAR (editor.userScale(), 0.75f, 1e-6f);

    // A host that ignores the constraint gets the canvas undistorted.
    editor.setSize (1536, 600);
    EXPECT_EQ (editor.canvas().getTransform(), juce::AffineTransform());
    editor.setSize (1100, 645);  // within a rounded pixel: each axis fills the window
    EXPECT_NEAR (editor.canvas().getTransform().mat00, 1100.0f / 1024.0f, 1e-6f);
    EXPECT_NEAR (editor.canvas().getTransform().mat11, 645.0f / 600.0f, 1e-6f);

    // A mouse over the canvas lands on the control drawn there.
    editor.setUserScale (2.0f);
    const auto slot = editor.chainStrip().getBounds().getCentre();
    EXPECT_EQ (editor.getComponentAt (slot * 2), &editor.chainStrip());

    // The host's display scale multiplies the user's size.
    editor.setUserScale (1.5f);
    editor.setScaleFactor (2.0f);
    EXPECT_EQ (wrapper.getWidth(), 1536 * 2);
    EXPECT_EQ (wrapper.getHeight(), 900 * 2);
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (2.0f));
    editor.setScaleFactor (1.0f);
    wrapper.removeChildComponent (&editor);
}

TEST (EditorState, PresetsAndSnapshotsLeaveTheViewStateAlone)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showPanel (ui::outputPanel);
    editor.showBand (5);
    editor.setUserScale (1.5f);
    auto& state = stateOf (rig);
    auto& manager = *rig.processor.presetManager();

    // A saved user preset holds none of it.
    tvn::presets::PresetInfo info;
    info.name = "View State";
    rig.set ("cpRatio", 3.0f);
    ASSERT_TRUE (manager.saveAs (info, false).ok());
    const auto file = rig.library.get().findChildFiles (juce::File::findFiles, true, "View State*");
    ASSERT_EQ (file.size(), 1);
    const auto text = file[0].loadFileAsString();
    EXPECT_TRUE (text.contains ("cpRatio"));
    for (const auto* property : { "uiPanel", "uiBand", "uiScale" })
        EXPECT_FALSE (text.contains (property)) << property;

    // Loading presets and switching snapshots change settings, not the view.
    const auto expectViewKept = [&] (const char* after) {
        EXPECT_EQ (static_cast<int> (state.getProperty ("uiPanel")), 4) << after;
        EXPECT_EQ (static_cast<int> (state.getProperty ("uiBand")), 5) << after;
        EXPECT_NEAR (static_cast<double> (state.getProperty ("uiScale")), 1.5, 1e-6) << after;
        EXPECT_EQ (editor.selectedPanel(), ui::outputPanel) << after;
        EXPECT_EQ (editor.getWidth(), 1536) << after;
    };
    ASSERT_TRUE (manager.loadFactory (3).ok());
    rig.tick();
    expectViewKept ("a factory preset");
    ASSERT_TRUE (manager.loadPreset (manager.currentKey()).ok());
    ASSERT_TRUE (manager.loadPreset ("user:" + file[0].getFileName()).ok());
    rig.tick();
    EXPECT_NEAR (rig.value ("cpRatio"), 3.0f, 0.01f);
    expectViewKept ("a user preset");

    rig.processor.selectSlot (1);
    rig.set ("cpRatio", 7.0f);
    rig.processor.selectSlot (0);
    rig.processor.copyToOtherSlot();
    rig.tick();
    expectViewKept ("A/B");
    const auto a = rig.processor.storedSnapshot (0), b = rig.processor.storedSnapshot (1);
    for (const auto* property : { "uiPanel", "uiBand", "uiScale" })
    {
        EXPECT_FALSE (a.hasProperty (property)) << property;
        EXPECT_FALSE (b.hasProperty (property)) << property;
    }
}

TEST (EditorState, AStateRestoredWhileTheEditorIsOpenMovesTheWidgetsNotThePanel)
{
    EditorRig rig;
    rig.set ("cpRatio", 5.0f);
    rig.set ("dsOn", 0.0f);
    rig.set ("routing", 2.0f);
    stateOf (rig).setProperty ("uiPanel", 0, nullptr);
    stateOf (rig).setProperty ("uiBand", 0, nullptr);
    const auto saved = savedState (rig.processor);
    rig.set ("cpRatio", 2.0f);
    rig.set ("dsOn", 1.0f);
    rig.set ("routing", 0.0f);

    auto& editor = rig.open();
    editor.showPanel (ui::compressPanel);
    editor.showBand (3);
    rig.play (0.2);
    EXPECT_EQ (editor.chainStrip().highlightedSlot(), 3);

    restore (rig.processor, saved);
    rig.play (0.2);

    // The widgets follow the restored parameters.
    auto& ratio = dynamic_cast<tvn::quill::QuillmereRotaryKnob&> (*editor.panelControls (ui::compressPanel)[7]);
    EXPECT_EQ (ratio.getLabel(), "RATIO");
    EXPECT_NEAR (ratio.getSlider().getValue(), 5.0, 0.01);
    EXPECT_FALSE (editor.chainStrip().slot (3).on) << "the de-esser, now third, is off";
    EXPECT_EQ (editor.statusView().valueOf ("Order"), "EQ > Comp > De-ess");
    // The shown panel and band do not; the strip highlights where the panel now sits.
    EXPECT_EQ (editor.selectedPanel(), ui::compressPanel);
    EXPECT_EQ (editor.selectedBand(), 3);
    EXPECT_TRUE (editor.compCurve().isVisible());
    EXPECT_EQ (editor.chainStrip().highlightedSlot(), 2);
}
} // namespace lirra::test
