// Renders of the whole editor on every panel and a few bands, with a sung passage
// playing and a smart correction applied, for looking at (build/test-images).

#include "support/GuiTesting.h"
#include "ui/EditorTesting.h"

#include <gtest/gtest.h>

namespace lirra::test
{
TEST (EditorImages, EveryPanelWithASungPassage)
{
    EditorRig rig;
    rig.applyCorrection();
    rig.set ("d1On", 1.0f);
    rig.set ("cpAuto", 1.0f);
    auto& editor = rig.open();
    const char* names[] = { "input", "eq", "deess", "compress", "output", "learn" };
    for (int panel = 0; panel < LirraEditor::panelCount; ++panel)
    {
        editor.showPanel (panel);
        rig.play (2.0);
        saveEditorImage (editor, names[panel]);
        if (panel == 1 || panel == 4)
            saveEditorImage (editor, names[panel], 2.0f);
    }
    editor.showPanel (1);
    for (int band : { 0, 1, 5, 6, 7, 8 })
    {
        editor.showBand (band);
        saveEditorImage (editor, "eq-band" + juce::String (band));
    }

    // The states the strip marks: the plug-in bypassed, the monitor on the input.
    rig.set ("bypass", 1.0f);
    rig.play (0.5);
    saveEditorImage (editor, "state-bypass");
    rig.set ("bypass", 0.0f);
    rig.set ("monitor", 2.0f);
    rig.play (0.5);
    saveEditorImage (editor, "state-monitor-deess-band");
    saveEditorImage (editor, "state-monitor-deess-band", 2.0f);
    rig.set ("monitor", 0.0f);
    editor.presets().view().search = "rap";
    editor.presets().bar().refresh();
    saveEditorImage (editor, "state-filtered", 2.0f);
    editor.presets().view() = {};
    editor.presets().bar().refresh();

    // A program whose handles stack up, for the labels placed around them.
    ASSERT_TRUE (rig.processor.presetManager()->loadPreset ("factory:Megaphone").ok());
    rig.play (1.0);
    saveEditorImage (editor, "eq-megaphone");
    saveEditorImage (editor, "eq-megaphone", 2.0f);
}
} // namespace lirra::test
