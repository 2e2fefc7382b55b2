// The preset bar and the open preset browser: painting them, and the polls their
// timers run (the bar every 100 ms, the open browser every 125 ms) while nothing
// changes.

#include "BenchCounters.h"
#include "pluginframework/presets/PresetFormat.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"
#include "support/ScratchFolder.h"
#include "quillkit/Widgets.h"

#include <juce_events/juce_events.h>

namespace
{
// The product's library with a dozen user presets, four of them favourites, and the
// preset interface on it, placed as the editor places it.
struct Fixture
{
    // Creates no JUCE initialiser of its own: the main of these benchmarks holds one for the whole
    // run. The steps depend on their order: library, files, rescan, favourites and loaded preset,
    // then the interface on top.
    Fixture()
    {
        // The scratch folder is passed in as the place of the user presets, so the files written
        // below are the ones the manager finds.
        processor.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor), scratch.get());
        auto& manager = *processor.presetManager();
        const char* names[] = { "Verse Whisper", "Chorus Lift", "Bridge Intimate", "Live Room", "Ad-libs Wide",
                                "Stack Low", "Stack High", "Episode Host", "Guest Line", "Audiobook Chapter",
                                "Demo Scratch", "Final Mix Lead 2" };
        // The first seven names go to Vocals, the other five to Spoken Word, and the thresholds
        // run from -20 down to -31, so no two presets hold the same value.
        for (int i = 0; i < 12; ++i)
        {
            tvn::presets::PresetData data;
            data.info = { names[i], i < 7 ? "Vocals" : "Spoken Word", "A user preset of the benchmark library.", {}, {} };
            data.parameters = { { "cpThresh", -20.0f - static_cast<float> (i) } };
            tvn::presets::stampProduct (data, manager.product().id, manager.product().productName);
            juce::String message;
            tvn::presets::writePresetFile (scratch.child (data.info.name + tvn::presets::presetExtension), data, message);
        }
        // The files were written straight to the folder, not through the manager, so it has to
        // scan again before the keys below can refer to them.
        manager.rescan();
        // Takes names 0, 3, 6 and 9: Verse Whisper, Live Room, Stack High and Audiobook Chapter. A
        // key is the user prefix plus the file name, so the extension spelled out here must agree
        // with presetExtension.
        for (int i = 0; i < 4; ++i)
            manager.setFavourite (tvn::presets::userKeyPrefix + juce::String (names[i * 3]) + ".qmpreset", true);
        manager.loadPreset (tvn::presets::userKeyPrefix + juce::String ("Episode Host.qmpreset"));

        ui = std::make_unique<tvn::quill::QuillmerePresetUi> (manager);
        host.setLookAndFeel (&look);
        ui->addTo (host);
        ui->bar().setBounds (604, 38, 186, 42);
        ui->browser().setBounds (14, 82, 996, 484);
        host.setSize (1024, 600);
    }

    ~Fixture()
    {
        // The interface goes before the host it was added to, and the host lets go of the look and
        // feel before that is destroyed.
        ui.reset();
        host.setLookAndFeel (nullptr);
    }

    // Members are destroyed in reverse order, so the folder outlives the processor whose library
    // uses it, and the look outlives the host.
    lirra::test::ScratchFolder scratch { "lirra-preset-ui-bench-" };
    lirra::LirraProcessor processor;
    tvn::quill::QuillmereLookAndFeel look;
    juce::Component host;
    std::unique_ptr<tvn::quill::QuillmerePresetUi> ui;
};

void paint (benchmark::State& state, juce::Component& component, float scale)
{
    // The image grows with the scale, so the whole component is drawn: the bar of 186 x 42 fills
    // 372 x 84 pixels at scale 2.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (component.getWidth() * scale),
                       juce::roundToInt (component.getHeight() * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

void presetBarPaint (benchmark::State& state)
{
    Fixture f;
    paint (state, f.ui->bar(), static_cast<float> (state.range (0)));
}

void presetBrowserPaint (benchmark::State& state)
{
    Fixture f;
    // Opened before the timing starts, so only painting the open browser is measured.
    f.ui->browser().openBrowser();
    paint (state, f.ui->browser(), static_cast<float> (state.range (0)));
}

// What a meter under the open browser costs it 30 times a second: the browser
// repaints the meter's strip, 26 x 408 at the editor's (602, 152).
void presetBrowserOverMeter (benchmark::State& state)
{
    Fixture f;
    auto& browser = f.ui->browser();
    browser.openBrowser();
    const auto scale = static_cast<float> (state.range (0));
    // Moves the strip from the editor's coordinates to the browser's: with the browser at (14, 82)
    // it starts at (588, 70) and ends at y 478, inside the height of 484.
    const juce::Rectangle<int> strip (602 - browser.getX(), 152 - browser.getY(), 26, 408);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (browser.getWidth() * scale),
                       juce::roundToInt (browser.getHeight() * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        // Set after the transform, so the strip stays in unscaled units and covers 52 x 816 pixels
        // at scale 2. The clip limits the drawing to what the meter's repaint would touch.
        g.reduceClipRegion (strip);
        browser.paintEntireComponent (g, true);
    }
    lirra::bench::setMillisecondsPerPaint (state);
}

void presetBarPoll (benchmark::State& state)
{
    Fixture f;
    // Called directly in place of the timer, so the rate shows the cost of a poll and not the
    // timer's interval.
    for (auto _ : state)
        f.ui->bar().refresh();
    lirra::bench::setRate (state, "callsPerSecond");
}

void presetBrowserPoll (benchmark::State& state)
{
    Fixture f;
    f.ui->browser().openBrowser();
    for (auto _ : state)
        f.ui->browser().tick();
    lirra::bench::setRate (state, "callsPerSecond");
}
} // namespace

// For the three paint benchmarks the argument is the display scale.
BENCHMARK (presetBarPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetBrowserPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetBrowserOverMeter)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetBarPoll);
BENCHMARK (presetBrowserPoll);
