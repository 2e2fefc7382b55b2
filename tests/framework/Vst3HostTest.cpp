// Loads the built VST3 bundle through JUCE's own VST3 hosting, as a host would.

#include "plugin/ParameterLayout.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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
// Climbs two folders from the binary's folder: from <architecture> to Contents, then from Contents
// to the <bundle>.vst3 folder itself.
const juce::String bundlePath = juce::File (LIRRA_VST3_BINARY_DIR).getParentDirectory()
                                    .getParentDirectory().getFullPathName();
#endif

// Scans the bundle and creates the first plug-in type found in it; the caller owns the instance.
// The result is null both when the scan finds no type and when the creation fails, so each test
// asserts on it before use. An instance that is returned is already prepared for 48 kHz and blocks
// of up to 512 samples, which the 256-sample blocks below rely on.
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
        // Buses are enabled before prepareToPlay, so that the plug-in is prepared with the channel
        // layout it will process.
        instance->enableAllBuses();
        instance->prepareToPlay (48000.0, 512);
    }
    return instance;
}

} // namespace

TEST (Vst3Host, DescriptionOfTheBundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath);
    // Fatal on purpose: with an empty list types[0] would be null, and the reference taken on the
    // next line would be invalid.
    ASSERT_EQ (types.size(), 1);
    const auto& d = *types[0];
    EXPECT_EQ (d.name, "Quillmere Lirra");
    EXPECT_EQ (d.manufacturerName, "Quillmere");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_TRUE (d.category.contains ("Fx"));
}

TEST (Vst3Host, ParametersDefaultsAndBypass)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The sixty parameters in host order; JUCE may append its program parameter.
    const auto& params = plugin->getParameters();
    // The param:: values below index straight into the host's list, so a shorter list has to end
    // the test here.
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
    // No value has been set on this instance, so the texts are those of the defaults. getValue
    // gives the normalised 0..1 value, which getText turns into the display text.
    for (const auto& [index, text] : texts)
        EXPECT_EQ (params[index]->getText (params[index]->getValue(), 64), juce::String (text)) << index;

    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Compares pointers: the bypass the host finds must be the very parameter at our bypass index,
    // not merely one with the same name.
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
    // These values are normalised, 0..1, whatever the parameter's unit; 1.0 switches bypass on,
    // and the stored value is checked further down.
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
    // Instance b has had no parameter set directly, so equal bytes mean that the whole state came
    // through the restore.
    EXPECT_EQ (restored, saved);

    // The host keeps the processor's own block as the component state; read it
    // there rather than trusting host-side parameter values after a restore.
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (restored.getData(), static_cast<int> (restored.getSize()));
    ASSERT_NE (hostXml, nullptr);
    auto* component = hostXml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);
    juce::MemoryBlock componentState;
    // The component state is in the text form of juce::MemoryBlock, which puts the byte count
    // before the data, so it has to be decoded by the matching JUCE call.
    ASSERT_TRUE (componentState.fromBase64Encoding (component->getAllSubText()));
    const auto ours = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (componentState.getSize()));
    ASSERT_NE (ours, nullptr);
    EXPECT_TRUE (ours->hasTagName ("TVNState"));
    const auto* bypassParam = ours->getChildByAttribute ("id", "bypass");
    ASSERT_NE (bypassParam, nullptr);
    // A missing attribute reads as 0.0, so this fails both when bypass is off and when no value
    // was stored.
    EXPECT_EQ (bypassParam->getDoubleAttribute ("value"), 1.0);

    // Processing after the restore is valid audio.
    buffer.clear();
    // Only channel 0 gets the tone, 0.05 radians a sample or about 382 Hz at 48 kHz; channel 1
    // goes in silent and is the one checked afterwards.
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));
    b->processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (1, i)));
}
} // namespace lirra
