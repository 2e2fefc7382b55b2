// Fine control: Shift makes knob drags, EQ handle drags and the wheel move a tenth as
// far, from where Shift went down; while a knob or handle is dragged its value shows
// beside the pointer.

#include "support/GuiTesting.h"
#include "ui/EditorTesting.h"
#include "ui/PanelForSlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace lirra::test
{
namespace
{
using juce::ModifierKeys;
using juce::Point;

// The left button counts as held either way, since a drag without it would not look like one;
// Shift is only added to it.
ModifierKeys held (bool shift)
{
    return shift ? ModifierKeys (ModifierKeys::leftButtonModifier | ModifierKeys::shiftModifier)
                 : ModifierKeys (ModifierKeys::leftButtonModifier);
}

// Presses at the start, then drags in steps to each point, Shift held per step as given.
void drag (juce::Component& c, Point<float> start, const std::vector<std::pair<Point<float>, bool>>& steps)
{
    // The press itself never carries Shift, so every gesture begins as a plain one. A path marked
    // with Shift turns fine at its first drag step.
    c.mouseDown (mouseEventAt (c, start, 1, held (false)));
    for (const auto& [p, shift] : steps)
        c.mouseDrag (mouseEventAt (c, p, 1, held (shift), start, true));
    // With no steps the release lands on the start point, because back() on an empty vector is
    // undefined.
    const auto end = steps.empty() ? start : steps.back().first;
    c.mouseUp (mouseEventAt (c, end, 1, ModifierKeys(), start, true));
}

// Even steps from a to b, so the fine drag follows the pointer's path.
std::vector<std::pair<Point<float>, bool>> path (Point<float> a, Point<float> b, bool shift, int n = 8)
{
    // Counting from 1 leaves out the start, where the button already went down, and i = n lands
    // exactly on b. From y 60 to y 20 with 8 steps, the drags go to 55, 50 and so on down to 20.
    std::vector<std::pair<Point<float>, bool>> steps;
    for (int i = 1; i <= n; ++i)
        steps.push_back ({ a + (b - a) * (static_cast<float> (i) / static_cast<float> (n)), shift });
    return steps;
}

Point<float> handleOf (EditorRig& rig, int band)
{
    // The position follows from the EQ settings of the moment, so it has to be read before the
    // drag that changes them.
    return rig.editor().eqGraph().geometry().handlePosition (band, rig.processor.manualSnapshot().eq);
}

void wheel (juce::Component& c, Point<float> at, float deltaY, bool shift)
{
    // The empty braces zero the remaining fields, so the event is a purely vertical wheel move.
    juce::MouseWheelDetails details {};
    details.deltaY = deltaY;
    // No mouse button is held and the click count is 0; Shift is the one modifier a wheel event
    // can carry here.
    c.mouseWheelMove (mouseEventAt (c, at, 0, shift ? ModifierKeys (ModifierKeys::shiftModifier) : ModifierKeys()),
                      details);
}

// One gesture and the parameter it is expected to move. The same gesture is run with and without
// Shift, so it must depend on nothing but the rig and the flag.
struct FineCase
{
    const char* name;
    const char* id;
    bool logarithmic;  // compared as the ratio of values (frequencies, Q)
    std::function<void (EditorRig&, bool shift)> move;
};
} // namespace

// Each gesture runs twice, plain and with Shift, and the two distances the parameter travelled are
// divided. The result should be a tenth, whatever unit the parameter has.
TEST (FineControl, ShiftMovesATenthAsFar)
{
    const std::vector<FineCase> cases {
        { "knob drag", "cpThresh", false, [] (EditorRig& rig, bool shift)
          {
              auto& slider = rig.editor().knobFor ("cpThresh")->getSlider();
              drag (slider, { 50.0f, 60.0f }, path ({ 50.0f, 60.0f }, { 50.0f, 20.0f }, shift));
          } },
        { "EQ handle drag, frequency", "b2Freq", true, [] (EditorRig& rig, bool shift)
          {
              const auto h = handleOf (rig, 3);
              drag (rig.editor().eqGraph(), h, path (h, h + Point<float> (120.0f, 0.0f), shift));
          } },
        { "EQ handle drag, gain", "b2Gain", false, [] (EditorRig& rig, bool shift)
          {
              const auto h = handleOf (rig, 3);
              drag (rig.editor().eqGraph(), h, path (h, h + Point<float> (0.0f, -60.0f), shift));
          } },
        { "knob wheel", "cpThresh", false, [] (EditorRig& rig, bool shift)
          { wheel (rig.editor().knobFor ("cpThresh")->getSlider(), { 50.0f, 40.0f }, 0.5f, shift); } },
        { "EQ wheel over a handle, Q", "b2Q", true, [] (EditorRig& rig, bool shift)
          { wheel (rig.editor().eqGraph(), handleOf (rig, 3), 1.0f, shift); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Index 0 holds the plain move, index 1 the one with Shift.
        double moved[2] {};
        for (const bool shift : { false, true })
        {
            // A new rig for each pass makes both start from the same value. On a shared rig the
            // second pass would start where the first ended, perhaps near the end of the range.
            EditorRig rig;
            auto& editor = rig.open();
            editor.showPanel (ui::compressPanel);
            const auto before = rig.value (c.id);
            c.move (rig, shift);
            const auto after = rig.value (c.id);
            // On a logarithmic scale equal distances are equal ratios. A plain move from 1000 to
            // 2000 gives ln 2 = 0.693, so a tenth of it is 0.069, which ends near 1072 and not at
            // 1100.
            moved[shift ? 1 : 0] = c.logarithmic ? std::log (after / before) : after - before;
        }
        // Guards the division below: a gesture that misses its target moves nothing, and the ratio
        // would then say nothing about Shift.
        ASSERT_GT (std::abs (moved[0]), 1e-3) << "the plain move does something";
        // Accepts ratios from 0.08 to 0.12. A fine move in the opposite direction gives a negative
        // ratio and fails too.
        EXPECT_NEAR (moved[1] / moved[0], 0.1, 0.02) << "plain " << moved[0] << ", with Shift " << moved[1];
    }
}

TEST (FineControl, ShiftPressedOrLetGoMidDragDoesNotJump)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& slider = editor.knobFor ("cpThresh")->getSlider();
    const auto start = rig.value ("cpThresh");

    // 30 px plain, then 30 px with Shift: as far as 33 px plain would go.
    auto steps = path ({ 50.0f, 70.0f }, { 50.0f, 40.0f }, false);
    // The fine part begins at y 40, where the plain part ended, so the pointer's path has no gap
    // and any jump in the value comes from the change of modifier.
    const auto fine = path ({ 50.0f, 40.0f }, { 50.0f, 10.0f }, true);
    steps.insert (steps.end(), fine.begin(), fine.end());
    drag (slider, { 50.0f, 70.0f }, steps);
    const auto mixed = rig.value ("cpThresh") - start;

    // A second rig makes the plain 33 px drag from the same opening value; start is read from the
    // first rig and subtracted from both results.
    EditorRig plain;
    auto& slider2 = plain.open().knobFor ("cpThresh")->getSlider();
    drag (slider2, { 50.0f, 70.0f }, path ({ 50.0f, 70.0f }, { 50.0f, 37.0f }, false));
    EXPECT_NEAR (mixed, plain.value ("cpThresh") - start, 0.25f);
}

// Each case is pressed and dragged but not released until the readout has been checked, since the
// release hides it again.
TEST (FineControl, TheDraggedValueShowsBesideThePointer)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& readout = editor.dragReadout();
    EXPECT_FALSE (readout.isVisible());

    struct Case
    {
        const char* name;
        juce::Component* component;
        Point<float> start, end;
        // A function, not a string, because the text has to be worked out after the drag, from the
        // value the drag has set.
        std::function<juce::String()> expected;
    };
    editor.showPanel (ui::compressPanel);
    auto* knob = editor.knobFor ("cpRatio");
    auto& slider = knob->getSlider();
    editor.showPanel (ui::eqPanel);
    const auto h = handleOf (rig, 3);
    const std::vector<Case> cases {
        { "knob", &slider, { 50.0f, 60.0f }, { 50.0f, 30.0f },
          [&] { return "RATIO  " + slider.getTextFromValue (slider.getValue()); } },
        { "EQ handle", &editor.eqGraph(), h, h + Point<float> (40.0f, -20.0f),
          [&] { return editor.eqGraph().readoutText(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& comp = *c.component;
        // The drag helper is not used here, as it ends with a release and the readout would be
        // gone before it could be looked at.
        comp.mouseDown (mouseEventAt (comp, c.start, 1, held (false)));
        comp.mouseDrag (mouseEventAt (comp, c.end, 1, held (false), c.start, true));

        ASSERT_TRUE (readout.isVisible());
        EXPECT_EQ (readout.text(), c.expected());
        EXPECT_TRUE (readout.text().isNotEmpty());
        // The end point is in the component's own coordinates and has to be brought into the
        // editor's before it is compared with the readout's box.
        const auto pointer = editor.getLocalPoint (&comp, c.end);
        const auto box = readout.getBounds().toFloat();
        // The constrained point is the spot in the box nearest to the pointer, so the distance is
        // 0 when the pointer is inside. That is why the next check is needed as well.
        EXPECT_LT (box.getConstrainedPoint (pointer).getDistanceFrom (pointer), 40.0f) << "beside the pointer";
        EXPECT_FALSE (box.contains (pointer)) << "not under it";
        if (juce::String (c.name) == "EQ handle")
            saveEditorImage (editor, "drag-readout-eq");

        comp.mouseUp (mouseEventAt (comp, c.end, 1, ModifierKeys(), c.start, true));
        EXPECT_FALSE (readout.isVisible());
    }
}
} // namespace lirra::test
