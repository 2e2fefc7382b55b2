/*
 * Runs the plugin's views without an editor and writes pictures of them for inspection. The first
 * test pushes a synthetic voice through a real processor block by block, and after each block
 * FedViews::tick() moves the meter values into the views, so the pictures depend on that
 * alternation. The second test poses single controls in fixed states and needs no audio.
 */
#include "plugin/LirraProcessor.h"
#include "ui/ProcessorSources.h"
#include "support/AnalysisSignals.h"
#include "ui/ViewTesting.h"
#include "ui/Views.h"
#include "quillkit/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace lirra::test;
namespace ui = lirra::ui;

namespace
{
void save (juce::Component& view, const juce::String& name)
{
    for (float scale : scales)
        EXPECT_TRUE (savePng (renderComponent (view, scale, tvn::quill::palette::background),
                              testImageFolder().getChildFile ("views").getChildFile (
                                  name + (scale > 1.0f ? "@2x.png" : ".png"))));
}

// Uses the level meter's own conversion, so the scope histories and the meters agree on decibels.
float dbOf (float x) { return ui::LevelMeter::levelDb (x); }

// The views at the editor's sizes, fed from a real processor once per 33 ms of
// audio the way the editor's timer feeds them.
struct FedViews
{
    explicit FedViews (lirra::LirraProcessor& p) : processor (p), sources (p), bandView (sources)
    {
        inputScope.setSize (560, 408);
        inputMeter.setSize (26, 408);
        outputMeter.setSize (36, 392);
        deEssScope.setSize (560, 236);
        bandView.setSize (560, 128);
        deEssMeter.setSize (12, 390);
        compMeter.setSize (12, 390);
        strip.setSize (552, 50);
    }

    // Expects to be called once after each processed block, since every call pushes one more entry
    // into the histories.
    void tick()
    {
        auto& m = processor.engine().meters();
        using lirra::MeterBlock;
        // Each peak is taken once and kept, because the meter and the scope both need the same
        // value.
        const auto inL = MeterBlock::take (m.inPeakL), inR = MeterBlock::take (m.inPeakR);
        const auto inRms = MeterBlock::take (m.inRms);
        inputMeter.setLevel (0, inL);
        inputMeter.setLevel (1, inR);
        inputScope.peakHistory().push (dbOf (std::max (inL, inR)));
        inputScope.rmsHistory().push (dbOf (inRms));
        outputMeter.setLevel (0, MeterBlock::take (m.outPeakL));
        outputMeter.setLevel (1, MeterBlock::take (m.outPeakR));

        const auto reduction = MeterBlock::take (m.deEssReduction);
        deEssScope.reductionHistory().push (reduction);
        // Held to -60..30 before it enters the history: a level of -75 is stored as -60.
        deEssScope.levelHistory().push (std::clamp (m.deEssLevel.load(), -60.0f, 30.0f));
        deEssScope.thresholdHistory().push (std::clamp (m.deEssThreshold.load(), -60.0f, 30.0f));
        deEssMeter.setReduction (reduction);
        // The band view follows the meter's displayed value, not the raw one, and is left alone
        // for small changes: 3.00 against 2.97 does nothing, 3.00 against 2.90 updates it.
        if (std::abs (deEssMeter.displayedReduction() - bandView.liveReduction()) > 0.05f)
            bandView.setLiveReduction (deEssMeter.displayedReduction());
        compMeter.setReduction (MeterBlock::take (m.compGr));
        // Read and dropped, as no view here displays these two.
        MeterBlock::take (m.compInPeak);
        MeterBlock::take (m.compOutPeak);

        // Comes last because the strip shows the values the meters display, which the calls above
        // have just updated.
        ui::refreshChainStrip (strip, processor.effectiveParamsForDisplay(), processor.parameterState(),
                               { inputMeter.largestDisplayedLevel(), outputMeter.largestDisplayedLevel(),
                                 deEssMeter.displayedReduction(), compMeter.displayedReduction() },
                               ui::deEssPanel);
    }

    // Held by reference, so the processor must outlive this struct.
    lirra::LirraProcessor& processor;
    // Must stay declared before bandView, which receives it in its constructor; members are built
    // in declaration order.
    ui::ProcessorSources sources;
    ui::InputScope inputScope;
    ui::LevelMeter inputMeter, outputMeter;
    ui::DeEssScope deEssScope;
    ui::DeEssBandView bandView;
    ui::ReductionMeter deEssMeter { 12.0f }, compMeter { 12.0f };
    ui::ChainStrip strip;
};
} // namespace

// A sung passage with sibilants through the real processor, shown in every view.
// Writes PNG files for looking at them, and checks that the feed moved the views.
TEST (ViewImages, ASungPassageThroughTheProcessor)
{
    lirra::LirraProcessor processor;
    constexpr double fs = 48000.0;
    constexpr int tickSamples = 1584;  // 33 ms
    // The announced block size equals the size of every block passed below, so one block is one
    // tick.
    processor.prepareToPlay (fs, tickSamples);

    const auto set = [&] (const char* id, float v) { tvn::quill::setParameterValue (processor.parameterState(), id, v); };
    set ("inHpfOn", 1.0f);
    set ("inHpf", 90.0f);
    set ("inGain", 2.0f);
    set ("b2Gain", -2.5f);
    set ("d1On", 1.0f);
    set ("cpThresh", -30.0f);
    set ("cpRatio", 3.0f);
    set ("dsSens", 70.0f);
    set ("routing", 1.0f);
    lirra::smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 95.0f;
    correction.dsUsed = true;
    correction.dsRange = 2.0f;
    processor.setSmartCorrection (correction, {});

    VoicePlan plan;
    plan.seconds = 9.0;
    plan.levelDb = -20.0f;
    plan.sibilantEvery = 0.9;
    plan.sibilantDb = -22.0f;
    const auto voice = vocalPassage (plan);

    FedViews views (processor);
    juce::AudioBuffer<float> block (2, tickSamples);
    juce::MidiBuffer midi;
    float largestReduction = 0.0f;
    // Whole blocks only. A passage of 432000 samples, 9 s at this rate, would give 272 blocks and
    // leave the last 1152 samples unused.
    for (size_t start = 0; start + tickSamples <= voice.size(); start += tickSamples)
    {
        // The same voice goes to both channels. The block is refilled on every pass because
        // processBlock() works in place.
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, voice.data() + start, tickSamples);
        processor.processBlock (block, midi);
        views.tick();
        // Once, in the middle of a de-essed sibilant.
        if (largestReduction < 3.0f && views.deEssMeter.displayedReduction() >= 3.0f)
        {
            save (views.bandView, "de-ess-band-view-sibilant");
            save (views.deEssMeter, "de-ess-reduction-meter-sibilant");
            save (views.strip, "chain-strip-sibilant");
        }
        largestReduction = std::max (largestReduction, views.deEssMeter.displayedReduction());
    }

    // Reads the meter as the last tick left it, whereas the reduction check uses the maximum over
    // the whole passage, as the voice may end between sibilants.
    EXPECT_GT (views.inputMeter.largestDisplayedLevel(), -40.0f);
    EXPECT_GT (largestReduction, 0.5f) << "the sibilants were de-essed";
    EXPECT_EQ (views.strip.slot (1).title, "DE-ESS");
    EXPECT_EQ (views.strip.highlightedSlot(), 1);

    save (views.inputScope, "input-scope");
    save (views.inputMeter, "input-meter");
    save (views.outputMeter, "output-meter");
    save (views.deEssScope, "de-ess-scope");
    save (views.bandView, "de-ess-band-view");
    save (views.deEssMeter, "de-ess-reduction-meter");
    save (views.compMeter, "comp-reduction-meter");
    save (views.strip, "chain-strip");

    // The other modes of the band view, and the strip with stages off.
    for (int mode : { 0, 2 })
    {
        set ("dsMode", static_cast<float> (mode));
        save (views.bandView, "de-ess-band-view-mode" + juce::String (mode));
    }
    set ("dsOn", 0.0f);
    set ("inHpfOn", 0.0f);
    set ("inPolarity", 1.0f);
    set ("bypass", 1.0f);
    // The strip gets its state only through tick(), so without this call it would still show the
    // stages as they were.
    views.tick();
    save (views.bandView, "de-ess-band-view-off");
    save (views.strip, "chain-strip-off");
    processor.releaseResources();
}

TEST (ViewImages, ControlsAreWrittenToPng)
{
    // Declared first so that it outlives the percent bar, which is built on its parameter state.
    lirra::LirraProcessor processor;
    ui::SegmentPicker ab ({ "A", "B" });
    ab.setSize (58, 24);
    save (ab, "ab-picker");

    ui::SegmentPicker bands ({ "HP", "Low", "B1", "B2", "B3", "High", "LP", "Dyn 1", "Dyn 2" });
    bands.setSize (640, 24);
    bands.setSelectedItem (2);
    // The handler is called directly, as no real pointer moves over the picker here. The point is
    // in the picker's own coordinates, at 500 of its 640 pixels.
    bands.mouseMove (mouseEventAt (bands, { 500.0f, 12.0f }, 0, {}));
    save (bands, "band-picker");

    ui::ActionButton copy ("A > B"), learn ("Learn");
    copy.setSize (48, 24);
    learn.setSize (90, 26);
    learn.setLit (true);
    save (copy, "copy-button");
    save (learn, "learn-button-lit");

    // Set before the bar is built, so the bar starts out with 65 and does not depend on a later
    // change reaching it.
    tvn::quill::setParameterValue (processor.parameterState(), "intensity", 65.0f);
    ui::PercentBar bar (processor.parameterState(), "intensity", "Intensity");
    bar.setSize (180, 30);
    save (bar, "percent-bar");

    ui::SmartTag tag;
    tag.setSize (164, 12);
    tag.setText ("Smart +1.5 dB  >  7.5 dB");
    save (tag, "smart-tag");
}
