/*
 * Plays generated voice passages through the processor, feeds its meters to the EQ graph,
 * compressor curve and history, and checks what the EQ graph draws. The fixture's learn() runs one
 * Learn pass and returns its result; the test applies the first result and leaves the second
 * waiting, so a correction and a recommendation are on show together. Both passes have to finish
 * before the manual settings go in and the graphs are fed. The last part works out where the
 * dotted curve should lie and looks for its ink in the rendered image.
 */
#include "dsp/EqResponse.h"
#include "plugin/ApplyRecommendation.h"
#include "support/AnalysisSignals.h"
#include "support/GuiTesting.h"
#include "support/Waiting.h"
#include "tests/ui/GraphsTestSupport.h"
#include "tests/ui/RenderChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lirra::ui
{
namespace
{
using namespace tvn::quill;
constexpr double rate = 48000.0;

float dbOf (float linear)
{
    // Zero or a negative level has no usable logarithm, so it goes straight to the floor. 1.0
    // gives 0 dB, 0.1 gives -20 dB, and 0.0001 would give -80 dB but is raised to -60 dB.
    return linear > 0.0f ? std::max (20.0f * std::log10 (linear), -60.0f) : -60.0f;
}

// A sung passage through the processor with an applied smart correction and a
// second Learn result waiting, the graphs fed as the editor's timer feeds them.
struct VocalThroughTheGraphs : ::testing::Test
{
    LirraProcessor processor;
    // Built from processor, so it has to be declared after it: members are constructed in the
    // order of their declaration.
    ui::ProcessorSources processorSources { processor };

    void SetUp() override { test::prepare (processor, rate); }

    // Runs one Learn pass over the passage of the plan. A wait that times out gives a null
    // pointer, which the test asserts on before it reads the result.
    std::shared_ptr<const learn::Recommendation> learn (const test::VoicePlan& plan)
    {
        processor.setLearnSeconds (10.0);
        processor.startLearn();
        // Capturing has to be under way before the first sample is played, or the start of the
        // passage would be missed.
        if (! test::waitFor ([this] { return processor.learn().capturingFlag().load(); }))
            return {};
        test::playThrough (processor, test::vocalPassage (plan));
        if (! test::waitFor ([this] { return processor.learnStatus() == learn::LearnStatus::ResultReady; }))
            return {};
        return processor.learnResult();
    }
};

TEST_F (VocalThroughTheGraphs, ShowsSpectraCorrectionAndRecommendation)
{
    test::VoicePlan first;
    // One second more than the 10 seconds learn() asks for, so the passage does not run out before
    // the capture is full.
    first.seconds = 11.0;
    first.resonanceHz = 3150.0; // a ringing microphone the correction cuts
    first.resonanceDb = 12.0f;
    first.noiseFloorDb = -62.0f;
    const auto applied = learn (first);
    // An assertion, not an expectation: the next lines dereference the pointer.
    ASSERT_NE (applied, nullptr);
    ASSERT_TRUE (applied->ok) << applied->note;
    applyRecommendation (processor, *applied);
    ASSERT_TRUE (processor.currentCorrection().active);
    processor.setParameterPlain ("intensity", 40.0f);

    // The copy keeps the length, the noise floor and the 12 dB ring of the first plan; a new seed,
    // ring frequency and pitch range make it a different voice.
    test::VoicePlan second = first;
    second.seed = 11;
    second.resonanceHz = 2000.0; // another ring: a cut of its own in the recommendation
    second.pitchLowHz = 110.0;
    second.pitchHighHz = 190.0;
    const auto waiting = learn (second);
    ASSERT_NE (waiting, nullptr);
    ASSERT_TRUE (waiting->ok) << waiting->note;

    // Manual moves of their own, and a dynamic band catching the lower harmonics.
    const std::pair<const char*, float> manual[] = { { "b1Freq", 320.0f }, { "b1Gain", -2.5f }, { "b1Q", 1.4f },
                                                     { "eqHighGain", 3.0f }, { "d1On", 1.0f }, { "d1Freq", 300.0f },
                                                     { "d1Q", 2.0f }, { "d1Range", 6.0f }, { "d1Sens", 90.0f } };
    // Set after both Learn passes, so neither passage was learned with these settings in place.
    for (const auto& [id, value] : manual)
        processor.setParameterPlain (id, value);

    test::ShownEqGraph graph (processorSources);
    CompCurve curve (processorSources);
    CompHistory history (processorSources);
    graph.setSize (test::eqGraphWidth, test::eqGraphHeight);
    curve.setSize (300, 372);
    history.setSize (290, 372);
    graph.setHighlightedBand (3);

    auto& meters = processor.engine().meters();
    test::VoicePlan sung = first;
    sung.seconds = 6.0;
    sung.seed = 3;
    graph.tick();
    test::playThrough (processor, test::vocalPassage (sung), 512, [&] (int played)
    {
        // Lets one block in three through: 1536 samples are three blocks of 512, or 32 ms at 48
        // kHz, which makes about 31 updates a second.
        if (played % 1536 != 0)
            return;
        graph.tick();
        graph.holdDynamicActivity (MeterBlock::take (meters.dynGr1), MeterBlock::take (meters.dynGr2));
        // The two peaks are linear and go through dbOf(); the gain reduction is handed on as it
        // is.
        history.push (dbOf (MeterBlock::take (meters.compInPeak)), dbOf (MeterBlock::take (meters.compOutPeak)),
                      MeterBlock::take (meters.compGr));
        curve.setLiveInputLevel (meters.compLevel.load());
    });

    ASSERT_TRUE (graph.isSpectrumAvailable());
    EXPECT_EQ (graph.titleText(), "Smart EQ  /  dashed = smart correction (x intensity)"
                                  "  /  dotted = recommendation (not applied)");

    // The voice lives in its harmonics, far above the top octave.
    const auto& before = graph.analyserBefore();
    // The voice must stand more than 30 dB above the level at 17 kHz; an analyser with a flat or
    // empty spectrum would fail here.
    EXPECT_GT (before.peakDb (200.0, rate), before.peakDb (17000.0, rate) + 30.0f);

    const auto folder = test::testImageFolder();
    test::savePng (test::renderComponent (graph, 1.0f, test::renderBase), folder.getChildFile ("eq-graph-vocal@1x.png"));
    // The 2x picture is kept, as the search for the dots below reads its pixels.
    const auto image = test::renderComponent (graph, 2.0f, test::renderBase);
    test::savePng (image, folder.getChildFile ("eq-graph-vocal@2x.png"));

    // The dotted recommendation shows wherever it stands apart from the other curves.
    const auto geo = graph.geometry();
    // Puts the waiting recommendation into EQ settings of its own, so that its curve comes from
    // the same response function as the applied correction. A high-pass at or below the floor goes
    // in as 0.
    EqSettings proposed;
    proposed.smartHpfHz = waiting->hpfHz > smartHpfFloorHz ? waiting->hpfHz : 0.0f;
    proposed.smartBandCount = static_cast<int> (waiting->eqBands.size());
    for (size_t i = 0; i < waiting->eqBands.size(); ++i)
        proposed.smartBands[i] = waiting->eqBands[i];
    const auto effective = processor.effectiveParamsForDisplay().eq;
    // The colour a dot has once it is blended over the inside of the frame: alpha 217 of 255 is
    // about 85 % opaque.
    const auto dot = test::over (test::insideFrame, withAlphaByte (palette::accentLight, 217));
    int checked = 0, dotted = 0;
    // Tries 154 columns, from x = 24 to x = 942 in steps of 6.
    for (float x = 24.0f; x < 944.0f; x += 6.0f)
    {
        const double hz = geo.frequencyAtX (x);
        const double manual = manualEqResponseDb (effective, hz, rate);
        const double smart = smartEqResponseDb (effective, hz, rate);
        const float yRec = geo.yOfGain (smartEqResponseDb (proposed, hz, rate));
        bool apart = true;
        // The zero line and the manual, smart and summed curves must each be at least 8 units
        // away. With yRec at 100 and the smart curve at 105 the column is skipped, since ink found
        // there might belong to the other curve.
        for (double other : { 0.0, manual, smart, manual + smart })
            apart = apart && std::abs (yRec - geo.yOfGain (other)) >= 8.0f;
        if (! apart)
            continue;
        ++checked;
        // The position is in graph units; the last argument is the scale the image was rendered
        // at.
        if (test::inkNear (image, { x, yRec }, dot, 3.0f, 20, 2.0f))
            ++dotted;
    }
    // Without this the next check would pass on nothing, as 0 >= 0 holds when no column was tried.
    ASSERT_GT (checked, 5) << "the recommendation should stand apart somewhere";
    // A quarter of the columns may miss, since a dotted line has gaps. The division rounds down:
    // 50 columns need 37 hits.
    EXPECT_GE (dotted, checked * 3 / 4) << checked;

    // The longest readout, a dynamic band that is off, beside the longest title.
    graph.setHighlightedBand (8);
    test::savePng (test::renderComponent (graph, 2.0f, test::renderBase), folder.getChildFile ("eq-graph-vocal-d2@2x.png"));
    // The curve and the history are rendered for viewing; no pixel of theirs is checked.
    test::savePng (test::renderComponent (curve, 2.0f, test::renderBase), folder.getChildFile ("comp-curve-vocal@2x.png"));
    test::savePng (test::renderComponent (history, 2.0f, test::renderBase), folder.getChildFile ("comp-history-vocal@2x.png"));
}
} // namespace
} // namespace lirra::ui
