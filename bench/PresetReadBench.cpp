// Reading one preset file from the user library: file checks, XML parse and the
// parameter checks against the plug-in's parameters.

#include "BenchCounters.h"
#include "pluginframework/presets/PresetManager.h"
#include "pluginframework/presets/PresetFormat.h"
#include "pluginframework/presets/ProductInfo.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"

namespace
{
using namespace tvn::presets;

void readPresetFileRate (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    const auto product = ProductInfo::forProduct ("Lirra");

    // The factory preset that sets the most values, written as a user file.
    const FactoryPreset* source = nullptr;
    for (const auto& preset : lirra::factoryPresets())
        if (source == nullptr || preset.values.size() > source->values.size())
            source = &preset;

    PresetData data;
    data.info = { source->name, source->category, source->description, source->intendedUse, "Bench" };
    for (const auto& [id, value] : source->values)
        data.parameters.emplace (id, value);
    stampProduct (data, product.id, product.productName);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("lirra-preset-bench", "", false);
    folder.createDirectory();
    const auto file = folder.getChildFile (presetFileNameFor (data.info.name) + presetExtension);
    juce::String message;
    if (! writePresetFile (file, data, message))
    {
        state.SkipWithError (message.toRawUTF8());
        folder.deleteRecursively();
        return;
    }

    // What the library itself reads against: product, parameters, filter and extras checks.
    const auto expectation = processor.presetManager()->expectation();

    bool ok = true;
    for (auto _ : state)
    {
        PresetData read;
        ok = readPresetFile (file, expectation, read, message) && ok;
        benchmark::DoNotOptimize (read.parameters.size());
    }

    if (! ok)
        state.SkipWithError (message.toRawUTF8());
    folder.deleteRecursively();
    lirra::bench::setRate (state, "filesPerSecond");
}
} // namespace

BENCHMARK (readPresetFileRate)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
