#pragma once

#include "pluginframework/presets/Presets.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace lirra::testing
{
using test::ScratchFolder;

// The product processor with its preset library in a scratch folder.
class ProductLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override { install (processor); }

    // The hooks a library is built with: the product's own unless a test says otherwise.
    virtual tvn::presets::Hooks hooksFor (LirraProcessor& p) { return presetHooks (p); }

    void install (LirraProcessor& p) { install (p, hooksFor (p)); }

    void install (LirraProcessor& p, tvn::presets::Hooks hooks)
    {
        p.initialisePresets ("Lirra", factoryPresets(), std::move (hooks), scratch.get());
        ASSERT_NE (p.presetManager(), nullptr);
    }

    tvn::presets::PresetManager& manager() { return *processor.presetManager(); }

    ScratchFolder scratch;  // declared first: outlives the processor
    LirraProcessor processor;
};

// The product's filter: Bypass and Monitor never, Intensity only in user presets.
inline tvn::presets::Hooks productFilterHooks()
{
    tvn::presets::Hooks hooks;
    hooks.isPresetParameter = [] (const juce::String& id, bool factory)
    {
        if (id == "bypass" || id == "monitor")
            return false;
        return ! (factory && id == "intensity");
    };
    return hooks;
}

inline juce::RangedAudioParameter& parameter (LirraProcessor& processor, const char* id)
{
    auto* p = processor.parameterState().getParameter (id);
    EXPECT_NE (p, nullptr) << id;
    return *p;
}

inline float plainValue (LirraProcessor& processor, const char* id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline void setPlain (LirraProcessor& processor, const char* id, float plain)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

inline float defaultPlain (LirraProcessor& processor, const char* id)
{
    auto& p = parameter (processor, id);
    return p.convertFrom0to1 (p.getDefaultValue());
}

// Writes the data as a preset file stamped for the manager's product, as another
// instance (or another machine) would leave it.
inline juce::File writeStampedPreset (tvn::presets::PresetManager& manager, const juce::File& file,
                                      tvn::presets::PresetData data)
{
    tvn::presets::stampProduct (data, manager.product().id, manager.product().productName);
    juce::String message;
    EXPECT_TRUE (tvn::presets::writePresetFile (file, data, message)) << message;
    return file;
}

// Writes a user preset of category "User" into the manager's library, rescans and
// returns its key.
inline juce::String writeUserPreset (tvn::presets::PresetManager& manager, const juce::String& name,
                                     std::map<juce::String, float> values,
                                     juce::ValueTree extras = juce::ValueTree ("Extras"))
{
    tvn::presets::PresetData data;
    data.info.name = name;
    data.info.category = "User";
    data.parameters = std::move (values);
    data.extras = extras;
    const auto file = manager.presetsFolder().getChildFile (tvn::presets::presetFileNameFor (name)
                                                            + tvn::presets::presetExtension);
    writeStampedPreset (manager, file, std::move (data));
    manager.rescan();
    return tvn::presets::userKeyPrefix + file.getFileName();
}
} // namespace lirra::testing
