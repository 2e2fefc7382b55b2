// Reads arbitrary bytes as a preset file, then imports it (embedded files included)
// into the library of one processor, as the browser's Import does. A read either fails
// with a message and leaves the record untouched, or gives values within their
// parameters' ranges; an import either fails with a message or writes the preset
// into the library and loads it, so that the processor holds the values the file
// stores and keeps processing safely. The library is emptied after every input, so
// a finding replays on its own.

#include "FuzzSupport.h"

#include "pluginframework/presets/Presets.h"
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
        library.createDirectory();
        processor.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor), library);
        processor.prepareToPlay (48000.0, 512);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    lirra::fuzz::ScratchFolder scratch;
    juce::File library = scratch.get().getChildFile ("Library");
    juce::File incoming = scratch.get().getChildFile (juce::String ("incoming") + tvn::presets::presetExtension);
    lirra::LirraProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 256 };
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

// The imported preset is the current one and set every value its file stores.
void checkImported (const tvn::presets::PresetData& record, const tvn::presets::PresetResult& result,
                    lirra::LirraProcessor& processor)
{
    auto& manager = *processor.presetManager();
    require (manager.currentKey() == result.key, "an imported preset is loaded");
    const auto* entry = manager.findEntry (result.key);
    require (entry != nullptr && entry->info.name == record.info.name, "an imported preset is listed by its name");

    for (const auto& [id, value] : record.parameters)
    {
        auto* p = processor.parameterState().getParameter (id);
        const auto& range = p->getNormalisableRange();
        const float expected = range.snapToLegalValue (value);
        const float loaded = p->convertFrom0to1 (p->getValue());
        require (std::abs (loaded - expected) <= 1.0e-4f * (range.end - range.start), "an imported preset sets what it stores");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace tvn::presets;
    auto& r = rig();
    auto& manager = *r.processor.presetManager();

    require (r.incoming.replaceWithData (data, size), "the scratch file is written");

    PresetData record;
    record.info.name = "untouched";
    juce::String message;
    if (! readPresetFile (r.incoming, manager.expectation(), record, message))
    {
        require (message.isNotEmpty(), "a failed read says why");
        require (record.info.name == "untouched" && record.parameters.empty(), "a failed read leaves the record");
        return 0;
    }
    checkRecord (record, r.processor);

    const auto result = manager.importPreset (r.incoming);
    if (result.ok())
    {
        checkImported (record, result, r.processor);
        lirra::fuzz::fillSignal (r.buffer);
        r.processor.processBlock (r.buffer, r.midi);
        require (lirra::fuzz::isSafeOutput (r.buffer), "output after an import is finite and within +-8");
    }
    else
    {
        require (result.message.isNotEmpty(), "a failed import says why");
        require (result.code == ResultCode::invalidInput || result.code == ResultCode::writeFailed,
                 "an import of a readable file fails only on its embedded files");
    }

    require (r.library.deleteRecursively() && r.library.createDirectory(), "the library is emptied");
    manager.rescan();
    return 0;
}
