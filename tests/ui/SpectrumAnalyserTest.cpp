#include "support/Signals.h"
#include "tests/ui/GraphsTestSupport.h"
#include "tests/ui/RenderChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace lirra::ui
{
namespace
{
constexpr double rate = 48000.0;

std::array<float, SpectrumAnalyser::numBins> binsOf (const SpectrumAnalyser& a)
{
    std::array<float, SpectrumAnalyser::numBins> bins {};
    for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
        bins[static_cast<size_t> (k)] = a.binDb (k);
    return bins;
}

void push (SampleFifo& fifo, const std::vector<float>& x)
{
    fifo.push (x.data(), static_cast<int> (x.size()));
}

// A full-scale sine centred on bin 64 reads 0 dB; a quieter one its level. A bin
// rises to a louder frame at once, moves a quarter of the way to a quieter one, and
// without samples falls 1.5 dB per pull down to -120.
TEST (SpectrumAnalyser, RisesAtOnceFallsAQuarterOfTheWayAndDecaysWithoutSamples)
{
    SampleFifo fifo (4096);
    SpectrumAnalyser analyser (fifo);
    const double onBin = 64.0 * rate / SpectrumAnalyser::size;

    EXPECT_FLOAT_EQ (analyser.binDb (64), -120.0f);
    push (fifo, test::sine (onBin, rate, 4096, 1.0f));
    ASSERT_TRUE (analyser.pull());
    EXPECT_NEAR (analyser.binDb (64), 0.0f, 0.01f);
    EXPECT_NEAR (analyser.binDb (65), 20.0f * std::log10 (0.5f), 0.01f); // the Hann window's neighbour
    EXPECT_LT (analyser.binDb (80), -100.0f);

    push (fifo, test::sine (onBin, rate, 4096, 0.1f));
    ASSERT_TRUE (analyser.pull());
    EXPECT_NEAR (analyser.binDb (64), 0.75f * 0.0f + 0.25f * -20.0f, 0.02f);

    push (fifo, test::sine (onBin, rate, 4096, 1.0f));
    ASSERT_TRUE (analyser.pull());
    EXPECT_NEAR (analyser.binDb (64), 0.0f, 0.01f);

    const auto before = binsOf (analyser);
    for (int tick = 1; tick <= 4; ++tick)
    {
        EXPECT_FALSE (analyser.pull());
        for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
            ASSERT_FLOAT_EQ (analyser.binDb (k), std::max (before[static_cast<size_t> (k)] - 1.5f * tick, -120.0f)) << k;
    }
    for (int tick = 0; tick < 100; ++tick)
        analyser.pull();
    EXPECT_FLOAT_EQ (analyser.binDb (64), -120.0f);
}

// Ticks on which the spectrum is not drawn only take in the samples; the next pull
// makes the frame from them and moves the bins as far as a pull per tick would have.
TEST (SpectrumAnalyser, APullAfterDrainsStandsForTheirTicksToo)
{
    SampleFifo fifo (4096);
    SpectrumAnalyser analyser (fifo);
    const double onBin = 64.0 * rate / SpectrumAnalyser::size;

    push (fifo, test::sine (onBin, rate, 4096, 1.0f));
    analyser.drain();
    EXPECT_EQ (fifo.available(), 0);
    EXPECT_FLOAT_EQ (analyser.binDb (64), -120.0f) << "no frame yet";
    ASSERT_TRUE (analyser.pull()) << "the drained samples make the frame";
    EXPECT_NEAR (analyser.binDb (64), 0.0f, 0.01f);

    // Two ticks of a quieter tone: the bin moves as two quarter steps would move it.
    push (fifo, test::sine (onBin, rate, 4096, 0.1f));
    analyser.drain();
    ASSERT_TRUE (analyser.pull());
    EXPECT_NEAR (analyser.binDb (64), -20.0f * (1.0f - 0.75f * 0.75f), 0.02f);

    // Silence: 1.5 dB for every tick, drained or pulled.
    const auto before = binsOf (analyser);
    for (int tick = 0; tick < 3; ++tick)
        analyser.drain();
    EXPECT_EQ (binsOf (analyser), before);
    EXPECT_FALSE (analyser.pull());
    for (int k : { 1, 64, 65, 400, 2048 })
        EXPECT_FLOAT_EQ (analyser.binDb (k), std::max (before[static_cast<size_t> (k)] - 6.0f, -120.0f)) << k;
    EXPECT_FALSE (analyser.pull());
    EXPECT_FLOAT_EQ (analyser.binDb (64), std::max (before[64] - 7.5f, -120.0f)) << "counted from the last pull";
}

// An impulse in the middle of the newest 4096 samples meets the window's peak of
// 1: every bin reads 20 log10 (1 / 1024). Elsewhere the window would weaken it.
TEST (SpectrumAnalyser, WindowsTheNewestSamplesOldestFirst)
{
    SampleFifo fifo (4096);
    SpectrumAnalyser analyser (fifo);
    push (fifo, std::vector<float> (1000, 0.0f));
    analyser.pull();

    std::vector<float> impulse (4096, 0.0f);
    impulse[2048] = 1.0f;
    push (fifo, impulse); // arrives in four chunks
    ASSERT_TRUE (analyser.pull());
    EXPECT_EQ (fifo.available(), 0);
    for (int k : { 1, 100, 1000, 2048 })
        EXPECT_NEAR (analyser.binDb (k), -60.206f, 0.01f) << k;
}

TEST (SpectrumAnalyser, PeakTakesTheHighestBinOverThreePercentUpwards)
{
    SampleFifo fifo (4096);
    SpectrumAnalyser analyser (fifo);
    push (fifo, test::sine (400.0 * rate / 4096.0, rate, 4096, 1.0f)); // bin 400
    analyser.pull();

    const double hzPerBin = rate / 4096.0;
    EXPECT_NEAR (analyser.peakDb (400.0 * hzPerBin, rate), 0.0f, 0.01f);
    EXPECT_NEAR (analyser.peakDb (389.0 * hzPerBin, rate), 0.0f, 0.01f);  // 389 .. 401 covers 400
    EXPECT_LT (analyser.peakDb (380.0 * hzPerBin, rate), -40.0f);         // 380 .. 392 does not

    // Outside the bins the window stays on the first or last bins; nonsense rates too.
    for (double hz : { 0.0, -50.0, 1.0e9 })
        EXPECT_TRUE (std::isfinite (analyser.peakDb (hz, rate))) << hz;
    EXPECT_TRUE (std::isfinite (analyser.peakDb (1000.0, 0.0)));
    EXPECT_TRUE (std::isfinite (analyser.peakDb (1000.0, std::numeric_limits<double>::quiet_NaN())));
}

TEST (SpectrumAnalyser, NotANumberFromTheTapIsSilence)
{
    SampleFifo fifo (4096);
    SpectrumAnalyser analyser (fifo);
    auto x = test::sine (1000.0, rate, 4096, 0.5f);
    for (size_t i = 0; i < x.size(); i += 7)
        x[i] = std::numeric_limits<float>::quiet_NaN();
    x[100] = std::numeric_limits<float>::infinity();
    push (fifo, x);
    ASSERT_TRUE (analyser.pull());
    for (int k = 0; k < SpectrumAnalyser::numBins; ++k)
        ASSERT_TRUE (std::isfinite (analyser.binDb (k)) && analyser.binDb (k) >= -120.0f) << k;
    EXPECT_GT (analyser.peakDb (1000.0, rate), -10.0f);
}

struct GraphSpectrum : ::testing::Test
{
    LirraProcessor processor;
    ui::ProcessorSources processorSources { processor };

    void SetUp() override { test::prepare (processor, rate); }

    // Plays the signal, ticking the graph every 1536 samples as its timer would.
    void playTicking (EqGraph& graph, const std::vector<float>& signal)
    {
        test::playThrough (processor, signal, 512, [&graph] (int played)
        {
            if (played % 1536 == 0)
                graph.tick();
        });
    }
};

TEST_F (GraphSpectrum, AKilohertzSineThroughTheEnginePeaksAroundOneKilohertz)
{
    test::ShownEqGraph graph (processorSources);
    graph.tick();
    EXPECT_FALSE (graph.isSpectrumAvailable());
    playTicking (graph, test::sine (1000.0, rate, 6144, 0.5f));
    ASSERT_TRUE (graph.isSpectrumAvailable());

    // 1 kHz lies a third of a bin above bin 85, where the Hann window reads its
    // level 0.63 dB low: 20 log10 (0.5) - 0.63.
    const float expected = 20.0f * std::log10 (0.5f) - 0.63f;
    for (const auto* analyser : { &graph.analyserBefore(), &graph.analyserAfter() })
    {
        EXPECT_NEAR (analyser->binDb (85), expected, 0.1f);
        EXPECT_NEAR (analyser->peakDb (1000.0, rate), expected, 0.1f);
        EXPECT_LT (analyser->peakDb (500.0, rate), expected - 60.0f);
        EXPECT_LT (analyser->peakDb (2000.0, rate), expected - 60.0f);
    }
}

TEST_F (GraphSpectrum, TheEqualiserShapesTheSecondSpectrumOnly)
{
    processor.setParameterPlain ("b2Freq", 1000.0f);
    processor.setParameterPlain ("b2Gain", -9.0f);
    test::ShownEqGraph graph (processorSources);
    graph.tick();
    playTicking (graph, test::sine (1000.0, rate, 48000, 0.5f));

    const float before = graph.analyserBefore().peakDb (1000.0, rate);
    const float after = graph.analyserAfter().peakDb (1000.0, rate);
    EXPECT_NEAR (before - after, 9.0f, 0.3f);
}

// The graph makes a frame on the ticks that draw the spectra, every second one, so
// the bins are up to date to the last such tick: 1.5 dB for every tick until then.
TEST_F (GraphSpectrum, SilentTapsFallOnePointFiveDecibelsPerTick)
{
    test::ShownEqGraph graph (processorSources);
    graph.tick();
    playTicking (graph, test::sine (1000.0, rate, 6144, 0.5f));
    const auto before = binsOf (graph.analyserBefore());

    for (int tick = 1; tick <= 6; ++tick)
        graph.tick();
    const float fell = before[85] - graph.analyserBefore().binDb (85);
    EXPECT_GE (fell, 6.0f - 1e-3f);  // the last tick's samples still made a frame, or not
    EXPECT_LE (fell, 9.0f + 1e-3f);
    const auto six = binsOf (graph.analyserBefore());
    graph.tick();
    graph.tick();
    for (int k : { 1, 85, 86, 400, 2048 })
        EXPECT_FLOAT_EQ (graph.analyserBefore().binDb (k), std::max (six[static_cast<size_t> (k)] - 3.0f, -120.0f)) << k;
    EXPECT_TRUE (graph.isSpectrumAvailable());
}

TEST_F (GraphSpectrum, AHiddenGraphStopsTheEngineFeedingTheTaps)
{
    auto& pre = processor.engine().preEqQueue();
    auto& post = processor.engine().postEqQueue();
    const auto tone = test::sine (1000.0, rate, 1024, 0.5f);

    {
        test::ShownEqGraph shown (processorSources);
        shown.tick();
        EXPECT_TRUE (processor.engine().meters().analyserEnabled.load());
        test::playThrough (processor, tone);
        EXPECT_EQ (pre.available(), 1024);
        EXPECT_EQ (post.available(), 1024);
        shown.tick();
        EXPECT_EQ (pre.available(), 0);
    }
    // The graph going away clears the flag.
    EXPECT_FALSE (processor.engine().meters().analyserEnabled.load());

    // A graph that is not on screen (as a hidden panel's) clears it, and leaves
    // the taps alone.
    processor.engine().meters().analyserEnabled = true;
    EqGraph hidden (processorSources);
    hidden.tick();
    EXPECT_FALSE (processor.engine().meters().analyserEnabled.load());
    test::playThrough (processor, tone);
    EXPECT_EQ (pre.available(), 0);
    EXPECT_EQ (post.available(), 0);
    EXPECT_FALSE (hidden.isSpectrumAvailable());
}

TEST_F (GraphSpectrum, AnUnknownSampleRateIsTakenAsFortyEightKilohertz)
{
    LirraProcessor unprepared;
    ui::ProcessorSources unpreparedSources { unprepared };
    EXPECT_DOUBLE_EQ (EqGraph (unpreparedSources).displaySampleRate(), 48000.0);

    LirraProcessor at44;
    ui::ProcessorSources at44Sources { at44 };
    test::prepare (at44, 44100.0);
    EXPECT_DOUBLE_EQ (EqGraph (at44Sources).displaySampleRate(), 44100.0);
}
} // namespace
} // namespace lirra::ui

namespace lirra::ui
{
namespace
{
TEST_F (GraphSpectrum, TicksThatMoveOnlyTheSpectraAndCutsRepaintOnlyThePlot)
{
    processor.setParameterPlain ("d1On", 1.0f);
    test::ShownEqGraph graph (processorSources);
    graph.setSize (test::eqGraphWidth, test::eqGraphHeight);
    const auto whole = graph.getLocalBounds();
    const auto plot = graph.geometry().plot().getSmallestIntegerContainer();
    const auto tone = test::sine (700.0, rate, 1536, 0.3f);

    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), whole);
    test::playThrough (processor, tone);
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), plot);

    // What such a tick leaves outside the plot is what a whole repaint would draw.
    const auto before = test::renderComponent (graph, 1.0f, test::renderBase);
    test::playThrough (processor, test::sine (3000.0, rate, 1536, 0.5f));
    graph.holdDynamicActivity (6.0f, 0.0f);
    graph.tick();
    ASSERT_EQ (graph.lastRepaintArea(), plot);
    auto partial = before.createCopy();
    {
        juce::Graphics g (partial);
        g.reduceClipRegion (plot);
        g.fillAll (test::renderBase);
        graph.paintEntireComponent (g, true);
    }
    const auto full = test::renderComponent (graph, 1.0f, test::renderBase);
    int differing = 0;
    for (int y = 0; y < full.getHeight(); ++y)
        for (int x = 0; x < full.getWidth(); ++x)
            differing += test::colourDistance (full.getPixelAt (x, y), partial.getPixelAt (x, y)) > 1 ? 1 : 0;
    EXPECT_EQ (differing, 0);
    int moved = 0;
    for (int y = plot.getY(); y < plot.getBottom(); ++y)
        for (int x = plot.getX(); x < plot.getRight(); ++x)
            moved += test::colourDistance (full.getPixelAt (x, y), before.getPixelAt (x, y)) > 1 ? 1 : 0;
    EXPECT_GT (moved, 1000); // the spectra and the cut did move

    // A parameter moved from elsewhere (a knob, the host) moves texts and handles.
    // The spectra's next repaint comes at their paced rate, two ticks after it.
    processor.setParameterPlain ("b1Gain", 4.0f);
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), whole);
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), whole);
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), plot);
    processor.setParameterPlain ("intensity", 50.0f); // nothing drawn depends on it without a correction
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), plot);
    graph.setHighlightedBand (5);
    EXPECT_EQ (graph.lastRepaintArea(), whole);
    processor.setParameterPlain ("eqHighGain", -3.0f);
    graph.tick();
    EXPECT_EQ (graph.lastRepaintArea(), whole);
}

TEST_F (GraphSpectrum, OnceTheSpectraHaveFadedTicksThatChangeNothingRepaintNothing)
{
    test::ShownEqGraph graph (processorSources);
    graph.setSize (test::eqGraphWidth, test::eqGraphHeight);
    graph.tick();
    test::playThrough (processor, test::sine (1000.0, rate, 6144, 0.5f));
    graph.tick();

    // The playback stops: the spectra fall 1.5 dB per tick and are repainted on
    // every second tick until they lie on the floor (-90 dB) of the plot, once more
    // to draw them there, then not again.
    int ticks = 0;
    const int fadeStart = graph.repaintCount();
    while (std::max (graph.analyserBefore().maxDb(), graph.analyserAfter().maxDb()) > -90.0f && ticks < 200)
    {
        const int before = graph.repaintCount();
        graph.tick();
        EXPECT_EQ (graph.repaintCount(), before + (ticks % 2 == 0 ? 0 : 1)) << ticks;
        ++ticks;
    }
    EXPECT_GT (ticks, 40);
    graph.tick();
    graph.tick();
    EXPECT_EQ (graph.repaintCount() - fadeStart, (ticks + 1) / 2);
    int count = graph.repaintCount();
    for (int i = 0; i < 5; ++i)
        graph.tick();
    EXPECT_EQ (graph.repaintCount(), count);

    // Anything the plot is drawn from repaints it: a band that is not selected, a
    // correction, a dynamic band's cut.
    processor.setParameterPlain ("b3Q", 5.0f);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), ++count);
    EXPECT_EQ (graph.lastRepaintArea(), graph.geometry().plot().getSmallestIntegerContainer());
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count);

    smart::SmartCorrection correction;
    correction.active = true;
    correction.bandCount = 1;
    correction.bands[0] = { 0, 5000.0f, -6.0f, 2.0f };
    processor.setSmartCorrection (correction, {});
    graph.tick();
    EXPECT_GT (graph.repaintCount(), count);
    count = graph.repaintCount();
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count);

    // A cut is a moving layer: drawn at the paced rate, the second tick after the
    // repaint that switched its band on.
    processor.setParameterPlain ("d2On", 1.0f);
    graph.tick();
    count = graph.repaintCount();
    graph.holdDynamicActivity (0.0f, 3.0f);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count);
    graph.holdDynamicActivity (0.0f, 0.0f);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 1);

    // New samples bring the spectra back.
    count = graph.repaintCount();
    test::playThrough (processor, test::sine (1000.0, rate, 1536, 0.5f));
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 1);
}
TEST_F (GraphSpectrum, WhileAVoicePlaysTheSpectraRepaintOnEverySecondTickAndAChangeAtOnce)
{
    test::ShownEqGraph graph (processorSources);
    graph.setSize (test::eqGraphWidth, test::eqGraphHeight);
    graph.tick();
    const auto tick = test::sine (700.0, rate, 1536, 0.3f);  // a little more than a tick of audio
    test::playThrough (processor, tick);
    int count = graph.repaintCount();
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 1) << "the spectra come up at once";

    count = graph.repaintCount();
    for (int i = 0; i < 30; ++i)
    {
        test::playThrough (processor, tick);
        graph.tick();
    }
    EXPECT_EQ (graph.repaintCount() - count, 15);

    // The last of those ticks repainted. A setting changed on the next one is drawn
    // on that tick, and the spectra's next frame counts from it.
    count = graph.repaintCount();
    processor.setParameterPlain ("b2Q", 3.0f);
    test::playThrough (processor, tick);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 1);
    test::playThrough (processor, tick);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 1);
    test::playThrough (processor, tick);
    graph.tick();
    EXPECT_EQ (graph.repaintCount(), count + 2);
}
} // namespace
} // namespace lirra::ui
