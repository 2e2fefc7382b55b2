// Reads arbitrary bytes as a preset file, then loads it through the preset manager
// into a real processor. A read either fails with a message and leaves the record
// untouched, or gives values within their parameters' ranges that survive writing
// and reading again; a loaded preset leaves the processor processing safely.

#include "FuzzSupport.h"

#include "framework/presets/Presets.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

namespace
{
using lirra::fuzz::require;

struct Rig
{
    Rig()
    {
        processor.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor),
                                     scratch.get());
        processor.prepareToPlay (48000.0, 512);
        processor.getStateInformation (baseline);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    lirra::fuzz::ScratchFolder scratch;
    lirra::LirraProcessor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

void checkRecord (const tvn::presets::PresetData& data, lirra::LirraProcessor& processor)
{
    require (data.info.name.isNotEmpty() && data.info.name.length() <= 64, "a read name is 1..64 characters");
    require (data.info.category.length() <= 64 && data.info.author.length() <= 64, "read texts are cleaned");
    require (! data.parameters.empty(), "a read preset holds parameters");
    for (const auto& [id, value] : data.parameters)
    {
        auto* p = processor.parameterState().getParameter (id);
        require (p != nullptr, "only known parameters are read");
        require (id != "bypass" && id != "monitor", "bypass and monitor are never read");
        const auto& range = p->getNormalisableRange();
        require (std::isfinite (value) && value >= range.start && value <= range.end, "read values are within range");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace tvn::presets;
    auto& r = rig();
    auto& manager = *r.processor.presetManager();

    r.processor.setStateInformation (r.baseline.getData(), static_cast<int> (r.baseline.getSize()));

    const auto file = r.scratch.get().getChildFile (juce::String ("fuzz") + presetExtension);
    require (file.replaceWithData (data, size), "the scratch file is written");

    const auto expectation = manager.expectation();
    PresetData record;
    record.info.name = "untouched";
    juce::String message;
    const bool read = readPresetFile (file, expectation, record, message);
    if (! read)
    {
        require (message.isNotEmpty(), "a failed read says why");
        require (record.info.name == "untouched" && record.parameters.empty(), "a failed read leaves the record");
        return 0;
    }
    checkRecord (record, r.processor);

    // Written and read again, the record is the same.
    const auto reparsed = juce::parseXML (presetFileText (record));
    require (reparsed != nullptr, "a written preset parses");
    PresetData again;
    require (parsePreset (*reparsed, expectation, again, message), "a written preset reads");
    require (again.parameters == record.parameters && again.info.name == record.info.name,
             "a written preset reads back the same");

    // Loaded into the processor (parameters and extras), audio stays safe.
    manager.rescan();
    const auto result = manager.loadPreset (juce::String (userKeyPrefix) + file.getFileName());
    require (result.ok(), "a preset that reads also loads");
    lirra::fuzz::fillSignal (r.buffer);
    r.processor.processBlock (r.buffer, r.midi);
    require (lirra::fuzz::isSafeOutput (r.buffer), "output after a preset load is finite and within +-8");
    return 0;
}
