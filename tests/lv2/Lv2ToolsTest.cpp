// The built LV2 bundle through lilv's own tools, as Linux hosts see it: lv2ls finds it
// where it is installed, lv2info describes its ports and presets, and lv2apply renders
// through it the same samples as the offline tool and the VST3 bundle. Every test
// skips with a line when lilv-utils is not installed.

#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#if ! defined (LIRRA_LV2_BUNDLE_DIR) || ! defined (LIRRA_VST3_BINARY_DIR) || ! defined (LIRRA_TOOL_PATH)
 #error "LIRRA_LV2_BUNDLE_DIR, LIRRA_VST3_BINARY_DIR and LIRRA_TOOL_PATH must name the built bundles and tool"
#endif

namespace lirra
{
namespace
{
const juce::String pluginUri = "https://quillmere.com/plugins/lirra";
const juce::File bundle (LIRRA_LV2_BUNDLE_DIR);

// The control ports follow four audio ports, the two atom ports, latency, free
// wheeling and enabled.
constexpr int firstControlPort = 9;

// Float rounding only: the renders run the same code on the same samples, in blocks
// of other lengths.
constexpr float renderTolerance = 1.0e-6f;

// lv2apply runs the plug-in one sample at a time.
constexpr int lv2applyBlockLength = 1;

juce::String findOnPath (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (name) : juce::File();
        if (candidate.existsAsFile())
            return candidate.getFullPathName();
    }
    return {};
}

struct ToolRun
{
    int exitCode = -1;
    juce::String output;  // standard output and error
};

// Runs a program to its end through env, with the environment given as NAME=VALUE
// words (or "-u NAME").
ToolRun runTool (const juce::StringArray& environment, const juce::StringArray& command)
{
    juce::StringArray args { "/usr/bin/env" };
    args.addArray (environment);
    args.addArray (command);

    ToolRun run;
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = "could not start " + args.joinIntoString (" ");
        return run;
    }
    run.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (60000))
        run.exitCode = static_cast<int> (process.getExitCode());
    else
        process.kill();
    return run;
}

juce::String lv2Path() { return "LV2_PATH=" + bundle.getParentDirectory().getFullPathName(); }

// One port of lv2info's listing: each field's values, a field's continuation lines
// appended to it.
struct PortInfo
{
    std::map<juce::String, juce::StringArray> fields;

    juce::String field (const juce::String& key) const
    {
        const auto it = fields.find (key);
        return it == fields.end() ? juce::String() : it->second.joinIntoString (" ");
    }
    bool has (const juce::String& key, const juce::String& value) const
    {
        const auto it = fields.find (key);
        return it != fields.end() && it->second.contains (value);
    }
};

struct PluginInfo
{
    std::map<int, PortInfo> ports;
    juce::StringArray presets;
};

PluginInfo parseLv2Info (const juce::String& text)
{
    PluginInfo info;
    PortInfo* port = nullptr;
    juce::StringArray* values = nullptr;
    bool inPresets = false;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        if (line.startsWith ("\tPort "))
        {
            port = &info.ports[line.fromFirstOccurrenceOf ("Port ", false, false).getIntValue()];
            values = nullptr;
            inPresets = false;
            continue;
        }
        if (line.startsWith ("\tPresets:"))
        {
            inPresets = true;
            continue;
        }
        if (inPresets)
        {
            // Preset names are indented under their heading; the next heading ends them.
            if (line.startsWith ("\t ") && line.trim().isNotEmpty())
            {
                info.presets.add (line.trim());
                continue;
            }
            inPresets = false;
        }
        if (port == nullptr || ! line.startsWith ("\t\t"))
            continue;

        const auto body = line.substring (2);
        if (body.startsWithChar (' '))
        {
            if (values != nullptr)
                values->add (body.trim());
        }
        else if (body.containsChar (':'))
        {
            values = &port->fields[body.upToFirstOccurrenceOf (":", false, false).trim()];
            values->add (body.fromFirstOccurrenceOf (":", false, false).trim());
        }
    }
    return info;
}

const juce::String lv2Core = "http://lv2plug.in/ns/lv2core#";

bool isControlInput (const PortInfo& port)
{
    return port.has ("Type", lv2Core + "ControlPort") && port.has ("Type", lv2Core + "InputPort");
}

class Lv2Tools : public ::testing::Test
{
protected:
    void SetUp() override
    {
       #if LIRRA_INSTRUMENTED_BUILD
        GTEST_SKIP() << "the bundle is built with sanitizers, which lilv's tools cannot load";
       #endif
        for (const auto* tool : { "lv2ls", "lv2info", "lv2apply" })
            if (findOnPath (tool).isEmpty())
                GTEST_SKIP() << "lilv-utils is not installed (no " << tool << " on PATH); scripts/setup.sh installs it";
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << "no built bundle at " << bundle.getFullPathName();
    }

    test::ScratchFolder scratch { "lirra-lv2-test-" };
};

TEST_F (Lv2Tools, InstalledInTheUserFolderTheListFindsIt)
{
    // As the README installs it: the bundle copied into ~/.lv2, no LV2_PATH set.
    const auto home = scratch.child ("home");
    const auto installed = home.getChildFile (".lv2").getChildFile (bundle.getFileName());
    ASSERT_TRUE (installed.createDirectory());
    ASSERT_TRUE (bundle.copyDirectoryTo (installed));

    const auto run = runTool ({ "-u", "LV2_PATH", "HOME=" + home.getFullPathName() }, { "lv2ls" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (juce::StringArray::fromLines (run.output).contains (pluginUri)) << run.output;

    // And only there: an empty home lists nothing of it.
    const auto empty = runTool ({ "-u", "LV2_PATH", "HOME=" + scratch.child ("nobody").getFullPathName() }, { "lv2ls" });
    EXPECT_FALSE (empty.output.contains (pluginUri)) << empty.output;
}

TEST_F (Lv2Tools, DescriptionListsSixtyControlsAndTheFactoryPresets)
{
    const auto run = runTool ({ lv2Path() }, { "lv2info", pluginUri });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.containsIgnoreCase ("error")) << run.output;
    // The maker has no homepage or e-mail: none is listed (an empty one would read as
    // the description file's own address).
    EXPECT_FALSE (run.output.contains ("Author Email") || run.output.contains ("Author Homepage")) << run.output;
    const auto info = parseLv2Info (run.output);

    const LirraProcessor reference;
    const auto& parameters = reference.getParameters();
    ASSERT_EQ (parameters.size(), numParameters);

    // Every parameter but the bypass is a control input in host order, with the
    // parameter's name, range and default as plain values; switches are toggles and
    // choices enumerations.
    int controls = 0;
    for (int index = 0; index < numParameters; ++index)
    {
        const auto& parameter = dynamic_cast<const juce::RangedAudioParameter&> (*parameters[index]);
        if (&parameter == reference.getBypassParameter())
            continue;
        SCOPED_TRACE (parameter.getParameterID());

        const auto found = info.ports.find (firstControlPort + controls++);
        ASSERT_NE (found, info.ports.end());
        const auto& port = found->second;
        EXPECT_TRUE (isControlInput (port));
        EXPECT_EQ (port.field ("Symbol"), parameter.getParameterID());
        EXPECT_EQ (port.field ("Name"), parameter.getName (1024));

        const auto& range = parameter.getNormalisableRange();
        const auto near = [] (const juce::String& printed, float expected)
        { return std::abs (printed.getFloatValue() - expected) <= 1.0e-5f * std::max (1.0f, std::abs (expected)); };
        EXPECT_TRUE (near (port.field ("Minimum"), range.start)) << port.field ("Minimum");
        EXPECT_TRUE (near (port.field ("Maximum"), range.end)) << port.field ("Maximum");
        EXPECT_TRUE (near (port.field ("Default"), parameter.convertFrom0to1 (parameter.getDefaultValue())))
            << port.field ("Default");

        const bool isChoice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
        EXPECT_EQ (port.has ("Properties", lv2Core + "toggled"), parameter.isBoolean());
        EXPECT_EQ (port.has ("Properties", lv2Core + "enumeration"), isChoice);
    }
    EXPECT_EQ (controls, numParameters - 1);
    EXPECT_FALSE (info.ports.count (firstControlPort + controls)) << "a port after the last parameter";

    // The bypass is the enabled port, so the host's own bypass drives it; latency is
    // reported by a port.
    int enabledPorts = 0, latencyPorts = 0;
    for (const auto& [index, port] : info.ports)
    {
        if (port.has ("Designation", lv2Core + "enabled"))
        {
            ++enabledPorts;
            EXPECT_TRUE (isControlInput (port));
            EXPECT_TRUE (port.has ("Properties", lv2Core + "toggled"));
            EXPECT_EQ (port.field ("Default").getFloatValue(), 1.0f);
        }
        if (port.has ("Designation", lv2Core + "latency"))
        {
            ++latencyPorts;
            EXPECT_TRUE (port.has ("Type", lv2Core + "OutputPort"));
        }
    }
    EXPECT_EQ (enabledPorts, 1);
    EXPECT_EQ (latencyPorts, 1);

    // The forty factory programs as presets, by name (lv2info lists them unordered).
    std::set<juce::String> expected, listed (info.presets.begin(), info.presets.end());
    for (const auto& preset : factoryPresets())
        expected.insert (preset.name);
    EXPECT_EQ (expected.size(), 40u);
    EXPECT_EQ (listed, expected);
}

TEST_F (Lv2Tools, ControlsCarryTheUnitsLv2Has)
{
    // lv2info does not print units: they are read from the bundle's description.
    const auto description = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    const auto unitOf = [&] (const juce::String& symbol)
    {
        const auto from = description.indexOf ("lv2:symbol \"" + symbol + "\"");
        if (from < 0)
            return juce::String ("(no port)");
        const auto block = description.substring (from, description.indexOf (from, "]"));
        return block.contains ("units:unit ") ? block.fromFirstOccurrenceOf ("units:unit ", false, false)
                                                    .upToFirstOccurrenceOf (" ", false, false)
                                              : juce::String();
    };

    const std::pair<const char*, const char*> cases[] = {
        { "inGain", "units:db" }, { "cpThresh", "units:db" }, { "dsRange", "units:db" },
        { "inHpf", "units:hz" }, { "b2Freq", "units:hz" }, { "eqLpf", "units:hz" },
        { "cpAttack", "units:ms" }, { "d1Release", "units:ms" },
        { "cpMix", "units:pc" }, { "intensity", "units:pc" },
        { "cpRatio", "" }, { "b1Q", "" }, { "dsMode", "" }, { "eqOn", "" },
    };
    for (const auto& [symbol, unit] : cases)
        EXPECT_EQ (unitOf (symbol), juce::String (unit)) << symbol;
}

// ---------------------------------------------------------------------------------
// Renders

using Settings = std::vector<std::pair<const char*, float>>;

struct RenderCase
{
    const char* name;
    Settings settings;  // plain values
};

const Settings everyModuleOn {
    { "inHpfOn", 1 }, { "inHpf", 90 }, { "eqOn", 1 }, { "eqHpfOn", 1 }, { "eqLpfOn", 1 }, { "eqLpf", 14000 },
    { "b1Gain", -3 }, { "b2Gain", 2 }, { "b3Gain", 3 }, { "eqLowGain", 2 }, { "eqHighGain", -2 },
    { "d1On", 1 }, { "d1Freq", 300 }, { "d1Range", 6 }, { "d2On", 1 }, { "d2Freq", 3500 }, { "d2Sens", 80 },
    { "dsOn", 1 }, { "dsMode", 2 }, { "dsRange", 9 }, { "cpOn", 1 }, { "cpMode", 2 }, { "cpThresh", -30 },
    { "cpRatio", 5 }, { "cpAuto", 1 }, { "cpMix", 80 }, { "output", -1.5f },
};

const RenderCase renderCases[] = {
    { "defaults", {} },
    { "a chosen setting", { { "inGain", -3 }, { "routing", 1 }, { "b2Gain", 4.5f }, { "dsMode", 2 },
                            { "cpRatio", 4 }, { "cpMix", 70 } } },
    // The host's bypass: the enabled port off.
    { "bypassed", { { "bypass", 1 } } },
};

juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    return audio;
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

struct Difference
{
    float largest = 0.0f;
    juce::String mismatch;  // shape differences
};

Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference d;
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        d.mismatch << a.getNumChannels() << " x " << a.getNumSamples() << " against "
                   << b.getNumChannels() << " x " << b.getNumSamples();
        return d;
    }
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d.largest = std::max (d.largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return d;
}

class Lv2Renders : public Lv2Tools
{
protected:
    void SetUp() override
    {
        Lv2Tools::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        // The example vocal, as scripts/run.sh makes it, in 32-bit float so that every
        // render reads and writes the same float samples.
        const auto synth = scratch.child ("example-in.wav");
        const auto made = runTool ({}, { LIRRA_TOOL_PATH, "synth", synth.getFullPathName(), "--seconds", "12" });
        ASSERT_EQ (made.exitCode, 0) << made.output;
        input = readAudio (synth, &sampleRate);
        ASSERT_EQ (input.getNumChannels(), 1);
        ASSERT_GT (input.getNumSamples(), 0);
        ASSERT_TRUE (writeFloatWav (inputFile, input, sampleRate));
    }

    juce::AudioBuffer<float> renderWithLv2apply (const Settings& settings, const juce::String& name)
    {
        juce::StringArray command { "lv2apply", "-i", inputFile.getFullPathName() };
        for (const auto& [id, value] : settings)
        {
            // The bypass parameter is the enabled port, the other way round.
            const bool isBypass = juce::String (id) == "bypass";
            command.addArray ({ "-c", isBypass ? "enabled" : id, juce::String (isBypass ? 1.0f - value : value) });
        }
        const auto output = scratch.child ("lv2-" + name + ".wav");
        command.addArray ({ "-o", output.getFullPathName(), pluginUri });
        const auto run = runTool ({ lv2Path() }, command);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (output);
    }

    juce::AudioBuffer<float> renderWithTool (const Settings& settings, const juce::String& name)
    {
        const auto output = scratch.child ("tool-" + name + ".wav");
        juce::StringArray command { LIRRA_TOOL_PATH, "render", inputFile.getFullPathName(), output.getFullPathName(), "--float" };
        for (const auto& [id, value] : settings)
            command.addArray ({ "--set", juce::String (id) + "=" + juce::String (value) });
        const auto run = runTool ({}, command);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (output);
    }

    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    juce::File inputFile = scratch.child ("example-in-float.wav");
};

TEST_F (Lv2Renders, Lv2applyRendersTheSameSamplesAsTheTool)
{
    const auto plain = renderWithTool ({}, "plain");
    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (c.name);
        const auto name = juce::String (c.name).replaceCharacter (' ', '-');
        const auto lv2 = renderWithLv2apply (c.settings, name);
        const auto tool = renderWithTool (c.settings, name);
        ASSERT_EQ (lv2.getNumChannels(), 2);

        const auto d = compare (lv2, tool);
        EXPECT_TRUE (d.mismatch.isEmpty()) << d.mismatch;
        EXPECT_LE (d.largest, renderTolerance);
        // A render that ignored the settings would pass the comparison against defaults
        // only: each setting must be heard.
        if (! c.settings.empty())
            EXPECT_GT (compare (lv2, plain).largest, 1.0e-3f);
    }
}

// The VST3 bundle, hosted the way a host would, rendering the same file in blocks of
// the given length.
juce::AudioBuffer<float> renderWithVst3 (const juce::AudioBuffer<float>& mono, double sampleRate,
                                         const Settings& settings, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // The bundle is <bundle>.vst3/Contents/<architecture>/<binary>; Linux hosts the folder.
    format.findAllTypesForFile (types, juce::File (LIRRA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName());
    if (types.isEmpty())
        return {};
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        return {};
    plugin->enableAllBuses();
    plugin->prepareToPlay (sampleRate, blockSize);

    const LirraProcessor reference;
    for (const auto& [id, value] : settings)
    {
        const auto index = static_cast<int> (std::find_if (parameterIds.begin(), parameterIds.end(),
                                                           [&] (const char* p) { return juce::String (p) == id; })
                                             - parameterIds.begin());
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*reference.getParameters()[index]);
        plugin->getParameters()[index]->setValueNotifyingHost (ranged.convertTo0to1 (value));
    }

    juce::AudioBuffer<float> output (2, mono.getNumSamples());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < mono.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, mono.getNumSamples() - start);
        block.setSize (2, length, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, mono, 0, start, length);
        plugin->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }
    plugin->releaseResources();
    return output;
}

// With every module on, the engine's output depends on where the host's blocks end (by
// up to about 4e-5 between blocks of 1 and of 512 samples), so the VST3 renders in the
// blocks lv2apply uses.
TEST_F (Lv2Renders, EveryModuleOnTheLv2RendersLikeTheVst3)
{
    const auto lv2 = renderWithLv2apply (everyModuleOn, "every-module-on");
    const auto vst3 = renderWithVst3 (input, sampleRate, everyModuleOn, lv2applyBlockLength);
    ASSERT_EQ (vst3.getNumChannels(), 2) << "the VST3 bundle did not load";

    const auto d = compare (lv2, vst3);
    EXPECT_TRUE (d.mismatch.isEmpty()) << d.mismatch;
    EXPECT_LE (d.largest, renderTolerance);
}
} // namespace
} // namespace lirra
