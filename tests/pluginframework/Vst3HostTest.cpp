// Loads the built VST3 bundle through JUCE's own VST3 hosting, as a host would.

#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

#ifndef LIRRA_VST3_BINARY_DIR
 #error "LIRRA_VST3_BINARY_DIR must name the folder of the built bundle's binary"
#endif

namespace lirra
{
namespace
{
using test::stateOf;

// The bundle is <bundle>.vst3/Contents/<architecture>/<binary>. JUCE 7 hosts the bundle
// folder on Linux, and on Windows the binary inside it, as Windows hosts list it.
#if JUCE_WINDOWS
const juce::String bundlePath = juce::File (LIRRA_VST3_BINARY_DIR).getChildFile ("Quillmere Lirra.vst3").getFullPathName();
#else
const juce::String bundlePath = juce::File (LIRRA_VST3_BINARY_DIR).getParentDirectory()
                                    .getParentDirectory().getFullPathName();
#endif

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
    }
    return instance;
}

// The processor's own state block inside the host's state (the "IComponent" part):
// what the plug-in really holds, whatever the host-side parameter objects say.
std::unique_ptr<juce::XmlElement> pluginStateOf (juce::AudioPluginInstance& plugin)
{
    const auto hostState = stateOf (plugin);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    if (hostXml == nullptr)
        return nullptr;
    auto* component = hostXml->getChildByName ("IComponent");
    if (component == nullptr)
        return nullptr;
    juce::MemoryBlock componentState;
    if (! componentState.fromBase64Encoding (component->getAllSubText()))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
}

// The plain value stored for each parameter in the plug-in's state block.
std::map<juce::String, double> storedValues (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, double> values;
    if (const auto state = pluginStateOf (plugin))
        for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

void runSilentBlocks (juce::AudioPluginInstance& plugin, int count)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
    }
}

// The host sets a parameter by plain value, as a user edit in the host would.
void hostSets (juce::AudioPluginInstance& plugin, int index, float plain)
{
    static const LirraProcessor reference;
    auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (reference.getParameters()[index]);
    plugin.getParameters()[index]->setValueNotifyingHost (ranged->convertTo0to1 (plain));
}
} // namespace

TEST (Vst3Host, DescriptionOfTheBundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Quillmere Lirra");
    EXPECT_EQ (d.manufacturerName, "Quillmere");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx"));
}

// The bundle registers the product's editor: its view opens in the canvas's shape (1024
// x 600 at a scale of 1; a host's display scale may enlarge it), which the framework's
// generic editor, the processor's fallback, does not have.
TEST (Vst3Host, OpensTheProductsEditor)
{
#if JUCE_WINDOWS
    // JUCE's Windows host wraps the view in a desktop window of its own, whose teardown
    // faults under Wine without a display; the formats register the editor alike.
    GTEST_SKIP() << "the hosted editor's window is not torn down safely under Wine";
#endif
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    ASSERT_GT (editor->getHeight(), 0);
    EXPECT_GE (editor->getWidth(), 1024);
    EXPECT_NEAR (editor->getWidth() / static_cast<double> (editor->getHeight()), 1024.0 / 600.0, 0.01)
        << editor->getWidth() << " x " << editor->getHeight();
    plugin->editorBeingDeleted (editor.get());
}

TEST (Vst3Host, ParametersDefaultsAndBypass)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The sixty parameters in host order; JUCE may append its program parameter.
    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), numParameters);
    for (int i = numParameters; i < params.size(); ++i)
        EXPECT_TRUE (params[i]->isMetaParameter() || params[i]->getName (64) == "Program") << i;

    const std::pair<int, const char*> expected[] = {
        { param::inGain, "Input Gain" }, { param::inHpf, "Input HPF" }, { param::b2Freq, "Bell 2 Freq" },
        { param::d1Sens, "Dyn 1 Sensitivity" }, { param::dsMode, "De-ess Mode" },
        { param::cpRatio, "Ratio" }, { param::intensity, "Intensity" }, { param::bypass, "Bypass" },
    };
    for (const auto& [index, name] : expected)
        EXPECT_EQ (params[index]->getName (64), juce::String (name)) << index;

    const std::pair<int, const char*> texts[] = {
        { param::inGain, "0.0 dB" }, { param::inHpf, "80 Hz" }, { param::b2Freq, "1.50 kHz" },
        { param::dsMode, "Natural" }, { param::cpRatio, "2.0:1" }, { param::cpThresh, "-18.0 dB" },
        { param::d2Release, "120 ms" }, { param::intensity, "100 %" }, { param::routing, "EQ > De-ess > Comp" },
    };
    for (const auto& [index, text] : texts)
        EXPECT_EQ (params[index]->getText (params[index]->getValue(), 64), juce::String (text)) << index;

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, params[param::bypass]);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST (Vst3Host, StateRoundTripIsByteIdenticalAndKeepsBypass)
{
    auto a = loadPlugin();
    auto b = loadPlugin();
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    auto& params = a->getParameters();
    params[param::inGain]->setValueNotifyingHost (0.75f);
    params[param::b1Freq]->setValueNotifyingHost (0.3f);
    params[param::cpMode]->setValueNotifyingHost (1.0f);
    params[param::bypass]->setValueNotifyingHost (1.0f);

    // Run a block so that the parameter changes reach the processor side.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    a->processBlock (buffer, midi);

    const auto saved = stateOf (*a);
    b->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    const auto restored = stateOf (*b);
    EXPECT_EQ (restored, saved);

    // The host keeps the processor's own block as the component state; read it
    // there rather than trusting host-side parameter values after a restore.
    const auto ours = pluginStateOf (*b);
    ASSERT_NE (ours, nullptr);
    EXPECT_TRUE (ours->hasTagName ("TVNState"));
    EXPECT_EQ (storedValues (*b)["bypass"], 1.0);

    // Processing after the restore is valid audio.
    buffer.clear();
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
    b->processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (1, i)));
}
} // namespace lirra

namespace lirra
{
// A host that chooses a program from a thread other than the plug-in's message thread
// (a headless host, or any host before the editor was opened) gets the program's values
// from the wrapper only after the next audio block, and hands them back to the plug-in.
// Values the host set in between, or restored, must not be replaced by them.
TEST (Vst3HostPrograms, EditsRightAfterAProgramChangeAreKept)
{
    for (int program : { 3, 17 })
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        plugin->setCurrentProgram (program);
        hostSets (*plugin, param::cpRatio, 6.55f);
        hostSets (*plugin, param::cpThresh, -27.0f);
        runSilentBlocks (*plugin, 3);

        auto values = storedValues (*plugin);
        EXPECT_NEAR (values["cpRatio"], 6.55, 0.01) << program;
        EXPECT_NEAR (values["cpThresh"], -27.0, 0.01) << program;
        EXPECT_EQ (plugin->getCurrentProgram(), program);
    }
}

TEST (Vst3HostPrograms, AReopenedSessionHoldsTheEditsMadeOnAProgram)
{
    juce::MemoryBlock session;
    std::map<juce::String, double> saved;
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->setCurrentProgram (3);
        runSilentBlocks (*plugin, 2);
        hostSets (*plugin, param::cpRatio, 6.55f);
        hostSets (*plugin, param::cpThresh, -27.0f);
        runSilentBlocks (*plugin, 2);
        plugin->getStateInformation (session);
        saved = storedValues (*plugin);
        ASSERT_NEAR (saved["cpRatio"], 6.55, 0.01);
    }

    // On reopening, a host may choose the saved program before restoring the state
    // (Ardour 7 does) or after it.
    for (const bool programFirst : { true, false })
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        if (programFirst)
            plugin->setCurrentProgram (3);
        plugin->setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        if (! programFirst)
            plugin->setCurrentProgram (3);
        runSilentBlocks (*plugin, 3);

        EXPECT_EQ (storedValues (*plugin), saved) << (programFirst ? "program first" : "state first");
        EXPECT_EQ (plugin->getCurrentProgram(), 3);
    }
}
} // namespace lirra
