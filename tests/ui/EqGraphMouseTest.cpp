/*
 * Sends synthetic mouse events straight to an EqGraph's handlers and checks what reaches the
 * processor's parameters. A test takes a handle's position from the graph's geometry and the
 * current settings, presses, drags, clicks or scrolls there, then reads the plain values back.
 * GestureCounter watches begins, changes and ends on the same processor, and is built or reset
 * after the parameter setup where exact counts matter.
 */
#include "support/GuiTesting.h"
#include "tests/ui/GraphsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace lirra::ui
{
namespace
{
using test::GestureCounter;
using test::mouseEventAt;
using test::plainValue;

// The sources refer to the processor and the graph to the sources, so the declaration order keeps
// both alive until the graph has gone.
struct EqGraphMouse : ::testing::Test
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };
    // On the heap so that a test can destroy the graph while the processor and its counter live
    // on.
    std::unique_ptr<EqGraph> graph = std::make_unique<EqGraph> (processorSources);
    std::vector<int> selected;

    void SetUp() override
    {
        graph->setSize (test::eqGraphWidth, test::eqGraphHeight);
        graph->onBandSelected = [this] (int band) { selected.push_back (band); };
    }

    // Worked out anew from the current parameters at each call, so a test that has moved a band
    // must keep the old point itself. Bands run 0 high pass, 1 the eqLow band, 2 to 4 bells B1 to
    // B3, 5 high, 6 low pass, 7 and 8 the dynamic D1 and D2.
    juce::Point<float> handle (int band) const
    {
        return graph->geometry().handlePosition (band, processor.manualSnapshot().eq);
    }

    void doubleClick (juce::Point<float> p)
    {
        using juce::ModifierKeys;
        graph->mouseDown (mouseEventAt (*graph, p));
        graph->mouseUp (mouseEventAt (*graph, p, 1, ModifierKeys()));
        graph->mouseDown (mouseEventAt (*graph, p, 2));
        graph->mouseDoubleClick (mouseEventAt (*graph, p, 2));
        graph->mouseUp (mouseEventAt (*graph, p, 2, ModifierKeys()));
    }

    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        graph->mouseWheelMove (mouseEventAt (*graph, p, 0, juce::ModifierKeys()), details);
    }
};

TEST_F (EqGraphMouse, DraggingDynOneDownRaisesItsRangeInOneGesturePerParameter)
{
    ASSERT_FLOAT_EQ (plainValue (processor, "d1Range"), 4.0f);
    ASSERT_FLOAT_EQ (plainValue (processor, "d1On"), 0.0f);
    GestureCounter gestures (processor);

    const auto start = handle (7);
    const auto end = start + juce::Point<float> (25.0f, 40.0f);
    test::dragThrough (*graph, { start, start + juce::Point<float> (10.0f, 15.0f), start + juce::Point<float> (20.0f, 30.0f), end });

    const auto geo = graph->geometry();
    // A cut hangs below 0 dB in the plot while its range is a positive number, so the sign is
    // turned.
    EXPECT_NEAR (plainValue (processor, "d1Range"), -geo.gainAtY (end.y), 0.051);
    EXPECT_GT (plainValue (processor, "d1Range"), 9.0f);
    EXPECT_NEAR (plainValue (processor, "d1Freq"), geo.frequencyAtX (end.x), 0.01);
    // The press switched the band on, in a gesture of its own.
    EXPECT_FLOAT_EQ (plainValue (processor, "d1On"), 1.0f);
    EXPECT_EQ (selected, std::vector<int> { 7 });

    for (const char* id : { "d1Freq", "d1Range", "d1On" })
    {
        EXPECT_EQ (gestures.begins (id), 1) << id;
        EXPECT_EQ (gestures.ends (id), 1) << id;
    }
    EXPECT_EQ (gestures.changes ("d1Freq"), 3);
    EXPECT_EQ (gestures.totalBegins(), 3);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    EXPECT_EQ (graph->draggedBand(), -1);
}

TEST_F (EqGraphMouse, ADragHoldsBothGesturesOpenFromPressToRelease)
{
    GestureCounter gestures (processor);
    const auto start = handle (2);
    graph->mouseDown (mouseEventAt (*graph, start));
    EXPECT_EQ (graph->draggedBand(), 2);
    for (int i = 1; i <= 10; ++i)
    {
        const auto p = start + juce::Point<float> (8.0f * i, -5.0f * i);
        graph->mouseDrag (mouseEventAt (*graph, p, 1, juce::ModifierKeys::leftButtonModifier, start, true));
        // A host takes begin and end as touch and release of a control, so an end between moves
        // would break one drag into several automation passes.
        EXPECT_EQ (gestures.ends ("b1Freq") + gestures.ends ("b1Gain"), 0);
    }
    // Releases exactly where the tenth move ended, at 80 and -50 from the start, so no eleventh
    // change is due.
    graph->mouseUp (mouseEventAt (*graph, start + juce::Point<float> (80.0f, -50.0f), 1, juce::ModifierKeys(), start, true));

    for (const char* id : { "b1Freq", "b1Gain" })
    {
        EXPECT_EQ (gestures.begins (id), 1) << id;
        EXPECT_EQ (gestures.ends (id), 1) << id;
        EXPECT_EQ (gestures.changes (id), 10) << id;
    }
    EXPECT_EQ (gestures.totalBegins(), 2);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    // Rounding to 0.1 dB shifts a value by 0.05 dB at most; 0.051 leaves a little for float error.
    EXPECT_NEAR (plainValue (processor, "b1Gain"), graph->geometry().gainAtY (start.y - 50.0f), 0.051); // in 0.1 dB steps
}

TEST_F (EqGraphMouse, DragsBeyondThePlotStopAtTheParameterRanges)
{
    struct Case
    {
        int band;
        juce::Point<float> to;
        const char* frequency;
        // 0 means the frequency is not checked, as for D1, whose target x of 500 lies inside the
        // plot.
        float frequencyEnd;
        const char* gain;
        float gainEnd;
    };
    // y grows downwards: -300 asks for the highest gain and 900 for the lowest. For the dynamic
    // bands that turns round, since their range counts downwards from 0 dB: 900 gives D1 its full
    // 12 dB and -300 leaves D2 at 0.
    const Case cases[] = {
        { 2, { 2000.0f, -300.0f }, "b1Freq", 20000.0f, "b1Gain", 12.0f },
        { 1, { -500.0f, 900.0f }, "eqLowFreq", 30.0f, "eqLowGain", -12.0f },
        { 0, { -500.0f, -300.0f }, "eqHpf", 20.0f, nullptr, 0.0f },
        { 8, { 3000.0f, -300.0f }, "d2Freq", 12000.0f, "d2Range", 0.0f },  // above 0 dB: no cut
        { 7, { 500.0f, 900.0f }, "d1Freq", 0.0f, "d1Range", 12.0f },
    };
    for (const auto& c : cases)
    {
        test::dragThrough (*graph, { handle (c.band), c.to });
        if (c.frequencyEnd > 0.0f)
            EXPECT_FLOAT_EQ (plainValue (processor, c.frequency), c.frequencyEnd) << c.band;
        if (c.gain != nullptr)
            EXPECT_FLOAT_EQ (plainValue (processor, c.gain), c.gainEnd) << c.band;
        // Wherever the pointer went, the handle stays in the plot.
        EXPECT_TRUE (graph->geometry().plot().expanded (0.01f).contains (handle (c.band))) << c.band;
    }
}

TEST_F (EqGraphMouse, ClickingTheLowPassWhileOffSwitchesItOnAndSelectsIt)
{
    ASSERT_FLOAT_EQ (plainValue (processor, "eqLpfOn"), 0.0f);
    const float frequency = plainValue (processor, "eqLpf");
    GestureCounter gestures (processor);

    // Off centre by 2 and 3 px but still on the handle: a graph that jumped to the pointer on
    // press would change eqLpf.
    test::clickAt (*graph, handle (6) + juce::Point<float> (2.0f, -3.0f));

    EXPECT_FLOAT_EQ (plainValue (processor, "eqLpfOn"), 1.0f);
    EXPECT_EQ (selected, std::vector<int> { 6 });
    EXPECT_EQ (graph->highlightedBand(), 6);
    EXPECT_FLOAT_EQ (plainValue (processor, "eqLpf"), frequency); // a click does not move it
    EXPECT_EQ (gestures.begins ("eqLpfOn"), 1);
    EXPECT_EQ (gestures.ends ("eqLpfOn"), 1);
    EXPECT_EQ (gestures.changes ("eqLpf"), 0);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
    EXPECT_TRUE (gestures.everyChangeInsideGesture());

    // A band already on is not switched again.
    gestures.reset();
    test::clickAt (*graph, handle (6));
    EXPECT_EQ (gestures.begins ("eqLpfOn"), 0);
}

TEST_F (EqGraphMouse, DoubleClickingBellTwoRestoresItsDefaultsEachInItsOwnGesture)
{
    const std::pair<const char*, float> moved[] = { { "b2Freq", 3200.0f }, { "b2Gain", 7.5f }, { "b2Q", 4.0f } };
    for (const auto& [id, value] : moved)
        processor.setParameterPlain (id, value);
    GestureCounter gestures (processor);

    doubleClick (handle (3));

    for (const auto& [id, value] : moved)
    {
        EXPECT_FLOAT_EQ (plainValue (processor, id), test::defaultValue (processor, id)) << id;
        EXPECT_EQ (gestures.changes (id), 1) << id;
        // The two presses open frequency and gain gestures of their own, so these can have more
        // than one begin. Q is touched by the reset alone, hence the exact 1 below.
        EXPECT_EQ (gestures.begins (id), gestures.ends (id)) << id;
    }
    EXPECT_EQ (gestures.begins ("b2Q"), 1);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    EXPECT_EQ (graph->draggedBand(), -1);
    EXPECT_EQ (selected.back(), 3);

    // A dynamic band's switch goes back to off with the rest of it.
    gestures.reset();
    processor.setParameterPlain ("d2Q", 8.0f);
    doubleClick (handle (8));
    // The press on a band that is off switches it on, so 0 here comes from the reset.
    EXPECT_FLOAT_EQ (plainValue (processor, "d2On"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "d2Q"), 3.0f);
    EXPECT_EQ (gestures.totalBegins(), gestures.totalEnds());
}

TEST_F (EqGraphMouse, TheWheelScalesQByOnePointOneTwo)
{
    processor.setParameterPlain ("b3Q", 2.0f);
    GestureCounter gestures (processor);

    // 2.0 times 1.12 is 2.24; the two steps down then divide twice, 2.24 / 1.12 / 1.12 = 1.786,
    // which is 2.0 / 1.12.
    wheel (handle (4), 0.25f);
    EXPECT_NEAR (plainValue (processor, "b3Q"), 2.24f, 0.001f);
    wheel (handle (4), -0.25f);
    wheel (handle (4), -0.25f);
    EXPECT_NEAR (plainValue (processor, "b3Q"), 2.0f / 1.12f, 0.001f);
    EXPECT_EQ (gestures.begins ("b3Q"), 3);
    EXPECT_EQ (gestures.ends ("b3Q"), 3);

    // Clamped at the range's end; a band without a Q, empty space and a sideways
    // scroll change nothing.
    processor.setParameterPlain ("d1Q", 11.5f);
    // 11.5 times 1.12 would be 12.88, past the end at 12.
    wheel (handle (7), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "d1Q"), 12.0f);
    gestures.reset();
    wheel (handle (1), 1.0f);
    wheel ({ 500.0f, 40.0f }, 1.0f);
    wheel (handle (4), 0.0f);
    EXPECT_EQ (gestures.totalChanges(), 0);
}

TEST_F (EqGraphMouse, HoverRepaintsOnlyWhenTheBandChanges)
{
    using juce::ModifierKeys;
    const int before = graph->repaintCount();
    graph->mouseMove (mouseEventAt (*graph, handle (5), 0, ModifierKeys()));
    EXPECT_EQ (graph->hoveredBand(), 5);
    graph->mouseMove (mouseEventAt (*graph, handle (5) + juce::Point<float> (3.0f, 2.0f), 0, ModifierKeys()));
    // The second move stays on the same handle, so two moves cost one repaint.
    EXPECT_EQ (graph->repaintCount(), before + 1);
    EXPECT_TRUE (graph->readoutText().startsWith ("HIGH   10.0 kHz   0.0 dB")) << graph->readoutText();

    graph->mouseExit (mouseEventAt (*graph, { -5.0f, -5.0f }, 0, ModifierKeys()));
    EXPECT_EQ (graph->hoveredBand(), -1);
    // With no band hovered the readout falls back to the highlighted one, B1 in a new graph.
    EXPECT_EQ (graph->readoutText(), "B1   250 Hz   0.0 dB   Q 1.00");
}

TEST_F (EqGraphMouse, ReadoutNamesTheRangeAndAnOffSwitch)
{
    graph->setHighlightedBand (7);
    EXPECT_EQ (graph->readoutText(), "D1   450 Hz   range 4.0 dB   Q 3.00   (off)");
    graph->setHighlightedBand (0);
    processor.setParameterPlain ("eqHpfOn", 1.0f);
    EXPECT_EQ (graph->readoutText(), "HP   80 Hz");
    // Out of range numbers are clamped: 42 becomes 8, the last band.
    graph->setHighlightedBand (42);
    EXPECT_EQ (graph->highlightedBand(), 8);
}

TEST_F (EqGraphMouse, PressingEmptySpaceDoesNothingAndADroppedReleaseClosesItsGestures)
{
    GestureCounter gestures (processor);
    test::dragThrough (*graph, { { 600.0f, 40.0f }, { 700.0f, 80.0f } });
    EXPECT_EQ (gestures.totalBegins(), 0);
    EXPECT_TRUE (selected.empty());

    // A press whose release never comes: the next press, or the graph going away,
    // closes the open gestures.
    graph->mouseDown (mouseEventAt (*graph, handle (3)));
    graph->mouseDown (mouseEventAt (*graph, handle (4)));
    EXPECT_EQ (gestures.ends ("b2Freq"), 1);
    graph.reset();
    // Two presses open two gestures each, frequency and gain. The second press closed the first
    // pair and the graph's destruction the other, which makes 4 and 4.
    EXPECT_EQ (gestures.totalBegins(), 4);
    EXPECT_EQ (gestures.totalEnds(), 4);
}
} // namespace
} // namespace lirra::ui
