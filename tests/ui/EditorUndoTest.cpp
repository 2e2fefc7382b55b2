// Undo and redo in the editor with a real processor: every kind of step (a knob drag,
// an EQ handle drag, a band reset, a preset load, A/B copy and selection, Apply and
// Remove correction) is one step that the keys and the header buttons take back and
// forward; a drag in progress cannot be undone; the history is not in the state.

#include "plugin/ApplyRecommendation.h"
#include "learn/RecommendationRules.h"
#include "support/GuiTesting.h"
#include "ui/PanelForSlot.h"
#include "ui/EditorTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <thread>

namespace lirra::test
{
namespace
{
using juce::KeyPress;
using juce::ModifierKeys;

// commandModifier is Ctrl on Windows and Linux and Cmd on macOS. The text character 0 leaves just
// key code and modifiers to match.
const KeyPress undoKey { 'z', ModifierKeys::commandModifier, 0 };
const KeyPress redoShiftKey { 'Z', ModifierKeys::commandModifier | ModifierKeys::shiftModifier, 0 };
const KeyPress redoYKey { 'y', ModifierKeys::commandModifier, 0 };

// Built from fixed numbers, so the Apply case, the Remove case and the saved-state test all start
// from the same measurements.
learn::Recommendation recommendation()
{
    learn::VocalMeasurements m;
    m.ok = true;
    m.l10Db = -32.0f;
    m.l90Db = -20.0f;
    m.noiseFloorDb = -70.0f;
    m.crestDb = 14.0f;
    m.syllablesPerSecond = 4.0f;
    m.balanceLowMid = 8.0f;
    m.balanceSub = 5.0f;
    m.pitchLowHz = 120.0f;
    m.fixedResonances = { { 3000.0f, 5.0f, 0.9f } };
    m.sibilantEvents = 10;
    m.sibilantsPerMinute = 30.0f;
    m.sibilantCentreHz = 6500.0f;
    m.sibilantVsVowelsDb = -6.0f;
    m.sibilantDurationMs = 100.0f;
    return learn::buildRecommendation (m);
}

// What an undo must bring back: every parameter, and the settings beside them.
struct Picture
{
    std::map<juce::String, float> values;
    juce::String settings;
    juce::String presetName;
    bool modified = false;

    // Values are compared exactly, with no tolerance: an undo that recomputes a value and lands a
    // rounding error away from the old one counts as a failure.
    bool operator== (const Picture& o) const
    {
        return values == o.values && settings == o.settings && presetName == o.presetName && modified == o.modified;
    }
};

// Parameter values are stored normalised, 0 to 1, by ID. The settings are kept as XML text, so one
// string comparison covers all that captureSettings writes.
Picture pictureOf (LirraProcessor& processor)
{
    Picture p;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            p.values[ranged->getParameterID()] = ranged->getValue();
    p.settings = processor.captureSettings().toXmlString();
    p.presetName = processor.presetManager()->currentName();
    p.modified = processor.presetManager()->isModified();
    return p;
}

// Lists what differs, for failure messages. at() throws on an ID that b lacks, so both pictures
// have to come from processors with the same parameters. A star after a preset name marks it as
// modified.
juce::String differences (const Picture& a, const Picture& b)
{
    juce::String text;
    for (const auto& [id, value] : a.values)
        if (b.values.at (id) != value)
            text << id << " " << value << " vs " << b.values.at (id) << "; ";
    if (a.settings != b.settings)
        text << "settings differ; ";
    if (a.presetName != b.presetName || a.modified != b.modified)
        text << "preset " << a.presetName << (a.modified ? "*" : "") << " vs " << b.presetName
             << (b.modified ? "*" : "");
    return text;
}

// The position follows the settings at the moment of the call, so ask for it after a case's
// prepare has moved the band.
juce::Point<float> handleOf (LirraEditor& editor, LirraProcessor& processor, int band)
{
    return editor.eqGraph().geometry().handlePosition (band, processor.manualSnapshot().eq);
}

// One row of the table below. prepare may be null and is then skipped; step is called
// unconditionally and must be set.
struct StepCase
{
    const char* name;
    std::function<void (EditorRig&)> prepare;  // before the picture is taken; not a step
    std::function<void (EditorRig&)> step;
};

// The id must belong to a knob: jassert speaks up only in debug builds, and the pointer is
// dereferenced right after it.
juce::Slider& knobSlider (LirraEditor& editor, const char* id)
{
    auto* knob = editor.knobFor (id);
    jassert (knob != nullptr);
    return knob->getSlider();
}

// Sends three points, the start, halfway and the end, so the drag holds more than one change that
// has to merge into one step. A dy of -30 goes through y = 40, 25 and 10, that is upwards.
void dragKnob (juce::Slider& slider, float dy)
{
    dragThrough (slider, { { 50.0f, 40.0f }, { 50.0f, 40.0f + 0.5f * dy }, { 50.0f, 40.0f + dy } });
}
} // namespace

TEST (EditorUndo, EachKindOfEditIsOneStepThatUndoesAndRedoes)
{
    const std::vector<StepCase> cases {
        { "knob drag", nullptr,
          [] (EditorRig& rig) { rig.editor().showPanel (ui::compressPanel); dragKnob (knobSlider (rig.editor(), "cpThresh"), -30.0f); } },
        { "EQ handle drag (the low-pass switched on as it is grabbed)", nullptr,
          [] (EditorRig& rig)
          {
              // Band 6 is the low-pass. Grabbing it switches it on and the two moves of 40 px to
              // the left change its frequency; the switch and the frequency must come back
              // together with one undo.
              auto& graph = rig.editor().eqGraph();
              const auto p = handleOf (rig.editor(), rig.processor, 6);
              dragThrough (graph, { p, p + juce::Point<float> (-40.0f, 0.0f), p + juce::Point<float> (-80.0f, 0.0f) });
          } },
        { "EQ band reset by a double click", [] (EditorRig& rig)
          {
              // Moves the band away first so that the reset has something to change. Steps
              // recorded here do not matter, as the count is read after prepare.
              rig.processor.setParameterPlain ("b2Freq", 700.0f);
              rig.processor.setParameterPlain ("b2Gain", 4.0f);
              rig.processor.setParameterPlain ("b2Q", 3.0f);
          },
          [] (EditorRig& rig)
          {
              auto& graph = rig.editor().eqGraph();
              const auto p = handleOf (rig.editor(), rig.processor, 3);
              // The complete double click, with click counts 1 and then 2. The first press and
              // release on the handle must not leave a step of their own, or the count would rise
              // by more than one.
              graph.mouseDown (mouseEventAt (graph, p));
              graph.mouseUp (mouseEventAt (graph, p, 1, ModifierKeys()));
              graph.mouseDown (mouseEventAt (graph, p, 2));
              graph.mouseDoubleClick (mouseEventAt (graph, p, 2));
              graph.mouseUp (mouseEventAt (graph, p, 2, ModifierKeys()));
          } },
        { "preset load from the preset bar", [] (EditorRig& rig) { rig.processor.setParameterPlain ("cpThresh", -31.0f); },
          [] (EditorRig& rig) { rig.editor().presets().bar().step (+1); } },
        { "A/B copy", [] (EditorRig& rig) { rig.processor.setParameterPlain ("inGain", 3.0f); },
          [] (EditorRig& rig) { rig.editor().copyButton().onClick(); } },
        { "A/B selection", [] (EditorRig& rig)
          {
              // Edits slot 1 separately and goes back to slot 0, so the step starts from slot 0
              // and selects a snapshot with a range of its own.
              rig.processor.selectSlot (1);
              rig.processor.setParameterPlain ("dsRange", 9.0f);
              rig.processor.selectSlot (0);
          },
          [] (EditorRig& rig) { rig.editor().abPicker().onSelect (1); } },
        { "Apply", nullptr, [] (EditorRig& rig) { applyRecommendation (rig.processor, recommendation()); } },
        { "Remove correction", [] (EditorRig& rig) { applyRecommendation (rig.processor, recommendation()); },
          [] (EditorRig& rig) { rig.processor.clearSmartCorrection(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new processor and editor for each case, so no history or settings carry over from the
        // row before.
        EditorRig rig;
        auto& editor = rig.open();
        auto& history = rig.processor.editHistory();
        if (c.prepare)
            c.prepare (rig);
        // Read after prepare, because the edits made there may have recorded steps themselves.
        const auto stepsBefore = history.undoCount();
        const auto before = pictureOf (rig.processor);

        c.step (rig);
        const auto after = pictureOf (rig.processor);
        // Stops the case here: if the step had changed nothing, before and after would be equal
        // and the undo and redo checks below would pass without proving anything.
        ASSERT_FALSE (after == before) << "the step changed nothing";
        EXPECT_EQ (history.undoCount(), stepsBefore + 1) << "one edit, one step";

        // The return value says that the editor took the key; the picture says that the undo did
        // its work. Both are needed.
        EXPECT_TRUE (editor.keyPressed (undoKey));
        EXPECT_TRUE (pictureOf (rig.processor) == before) << differences (pictureOf (rig.processor), before);

        EXPECT_TRUE (editor.keyPressed (redoShiftKey));
        EXPECT_TRUE (pictureOf (rig.processor) == after) << differences (pictureOf (rig.processor), after);

        // The header buttons do the same, and Ctrl+Y redoes.
        editor.tick();
        // The redo above left the step ready to be undone again, and after the tick the button has
        // to show it. A disabled button would make the click below meaningless, hence the ASSERT.
        ASSERT_TRUE (editor.undoButtons().undoButton().isEnabled());
        clickAt (editor.undoButtons().undoButton(), { 5.0f, 5.0f });
        EXPECT_TRUE (pictureOf (rig.processor) == before) << differences (pictureOf (rig.processor), before);
        EXPECT_TRUE (editor.keyPressed (redoYKey));
        EXPECT_TRUE (pictureOf (rig.processor) == after) << differences (pictureOf (rig.processor), after);
        editor.tick();
        // With the step redone there is nothing left ahead in the history.
        EXPECT_FALSE (editor.undoButtons().redoButton().isEnabled());
    }
}

TEST (EditorUndo, UndoAndRedoTellTheHostThroughGestures)
{
    EditorRig rig;
    auto& editor = rig.open();
    dragKnob (knobSlider (editor, "cpThresh"), -30.0f);

    // Attached after the drag, so the drag's own gesture is not counted and the 2 below is one
    // gesture for the undo and one for the redo.
    GestureCounter gestures (rig.processor);
    editor.keyPressed (undoKey);
    editor.keyPressed (redoShiftKey);
    EXPECT_EQ (gestures.begins ("cpThresh"), 2);
    EXPECT_EQ (gestures.ends ("cpThresh"), 2);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    // Replaying the history records nothing new.
    EXPECT_EQ (rig.processor.editHistory().undoCount(), 1);
}

TEST (EditorUndo, UndoDuringADragDoesNothing)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& history = rig.processor.editHistory();
    // Gives undo something to take back. With an empty history, a key that was wrongly obeyed
    // during the drag would change nothing and go unnoticed.
    rig.processor.setParameterPlain ("cpRatio", 6.0f);  // an earlier step
    ASSERT_EQ (history.undoCount(), 1);

    auto& slider = knobSlider (editor, "cpThresh");
    slider.mouseDown (mouseEventAt (slider, { 50.0f, 40.0f }));
    // Moves 30 px up with the button still down. No mouseUp follows until later, so the gesture
    // stays open while undo is tried.
    slider.mouseDrag (mouseEventAt (slider, { 50.0f, 10.0f }, 1, ModifierKeys::leftButtonModifier, { 50.0f, 40.0f }, true));
    const auto mid = pictureOf (rig.processor);

    EXPECT_TRUE (editor.keyPressed (undoKey));  // the key is taken, and ignored
    EXPECT_TRUE (pictureOf (rig.processor) == mid) << differences (pictureOf (rig.processor), mid);
    // The header button has to hold back during the drag just as the key does.
    clickAt (editor.undoButtons().undoButton(), { 5.0f, 5.0f });
    EXPECT_TRUE (pictureOf (rig.processor) == mid);

    // Releasing the mouse ends the drag and makes it the second step, after the ratio. The
    // attempts to undo in between have neither removed the first step nor split the drag.
    slider.mouseUp (mouseEventAt (slider, { 50.0f, 10.0f }, 1, ModifierKeys(), { 50.0f, 40.0f }, true));
    EXPECT_EQ (history.undoCount(), 2);
    editor.keyPressed (undoKey);
    EXPECT_NEAR (rig.value ("cpRatio"), 6.0f, 1e-4f);  // the drag went; the ratio stays
}

TEST (EditorUndo, TheHistoryIsNotSavedAndARestoredStateStartsAFreshOne)
{
    EditorRig rig;
    auto& editor = rig.open();
    // The state before any edit, restored further down once the history has filled up.
    juce::MemoryBlock plain;
    rig.processor.getStateInformation (plain);

    dragKnob (knobSlider (editor, "cpThresh"), -30.0f);
    applyRecommendation (rig.processor, recommendation());
    juce::MemoryBlock edited;
    rig.processor.getStateInformation (edited);
    // The state is searched as text. The search is case-sensitive, so both spellings of each word
    // are tried.
    const auto text = edited.toString();
    for (const char* word : { "Undo", "undo", "History", "history", "Transaction" })
        EXPECT_FALSE (text.contains (word)) << word;

    // Restoring must empty the history: its steps describe changes from values that the restored
    // state has just replaced.
    rig.processor.setStateInformation (plain.getData(), static_cast<int> (plain.getSize()));
    EXPECT_FALSE (rig.processor.editHistory().canUndo());
    EXPECT_FALSE (editor.keyPressed (KeyPress ('x', ModifierKeys::commandModifier, 0)));  // not an undo key
    editor.keyPressed (undoKey);
    // The undo key now finds no step, so the threshold keeps the -18 dB that came with the
    // restored state.
    EXPECT_NEAR (rig.value ("cpThresh"), -18.0f, 1e-3f);
}
} // namespace lirra::test

namespace lirra::test
{
// The history is meant for edits made by the user on the message thread. setParameterPlain called
// on the test's own thread is recorded as a step in the drag test above; here the same call from
// another thread must not be.
TEST (EditorUndo, HostAutomationAndChangesOnOtherThreadsAreNotSteps)
{
    EditorRig rig;
    rig.open();
    auto& history = rig.processor.editHistory();

    struct Case
    {
        const char* name;
        std::function<void()> change;
        std::function<bool()> happened;
    };
    // The lambdas capture rig by reference, so the table must not outlive it.
    const std::vector<Case> cases {
        { "automation without a gesture", [&] { rig.set ("cpKnee", 12.0f); },
          [&] { return std::abs (rig.value ("cpKnee") - 12.0f) < 1e-3f; } },
        { "a gesture on the host's own thread", [&]
          {
              // Joined at once, so the change is complete before it is checked and the two threads
              // never touch the processor at the same time.
              std::thread host ([&] { rig.processor.setParameterPlain ("cpMix", 40.0f); });
              host.join();
          },
          [&] { return std::abs (rig.value ("cpMix") - 40.0f) < 1e-3f; } },
        { "a program the host chose on its own thread", [&]
          {
              std::thread host ([&] { rig.processor.setCurrentProgram (4); });
              host.join();
          },
          [&] { return rig.processor.getCurrentProgram() == 4; } },
    };
    // The cases share one rig, so the count has to stay at 0 across all of them, not just after
    // each one alone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change();
        // Shows that the change reached the processor; without it, an empty history could simply
        // mean that nothing happened.
        EXPECT_TRUE (c.happened());
        EXPECT_EQ (history.undoCount(), 0);
        EXPECT_FALSE (history.canUndo());
    }
}
} // namespace lirra::test
