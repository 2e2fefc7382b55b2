// The built LV2 binary driven through its LV2 entry points, as a host drives it: the
// control ports set the parameters, the enabled port the bypass, the state interface
// stores and restores the processor's own state block, and blocks longer than the
// host's maximum are processed in pieces.

#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/ParameterLayout.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef LIRRA_LV2_BUNDLE_DIR
 #error "LIRRA_LV2_BUNDLE_DIR must name the built bundle"
#endif

namespace lirra
{
namespace
{
const juce::String pluginUri = "https://quillmere.com/plugins/lirra";
constexpr uint32_t numAudioPorts = 4, latencyPort = 6, enabledPort = 8, firstControlPort = 9;
constexpr int numControls = numParameters - 1;  // all but the bypass, in host order
constexpr int maxBlock = 512;

void* loadBinary()
{
    // Never closed: the plug-in's JUCE keeps threads and statics for the process.
    static void* library = dlopen (juce::File (LIRRA_LV2_BUNDLE_DIR).getChildFile ("libQuillmere Lirra.so")
                                       .getFullPathName().toRawUTF8(),
                                   RTLD_NOW | RTLD_LOCAL);
    return library;
}

const LV2_Descriptor* loadDescriptor()
{
    auto* entry = loadBinary() != nullptr ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (loadBinary(), "lv2_descriptor"))
                                          : nullptr;
    return entry != nullptr ? entry (0) : nullptr;
}

const LV2UI_Descriptor* loadUiDescriptor()
{
    auto* entry = loadBinary() != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (loadBinary(), "lv2ui_descriptor"))
                                          : nullptr;
    return entry != nullptr ? entry (0) : nullptr;
}

// The host's URID map.
struct UridMap
{
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
    {
        auto& map = static_cast<UridMap*> (handle)->urids;
        return map.emplace (uri, static_cast<LV2_URID> (map.size() + 1)).first->second;
    } };
    LV2_URID map (const char* uri) { return feature.map (this, uri); }
};

// A saved state: every property the plug-in stored.
struct SavedState
{
    struct Item
    {
        std::string value;
        uint32_t type = 0;
    };
    std::map<uint32_t, Item> items;
};

// The plug-in as a host holds it: its ports' buffers and the features it was given.
class HostedLv2
{
public:
    HostedLv2()
        : controls (static_cast<size_t> (numControls)),
          audio (numAudioPorts, std::vector<float> (8192, 0.0f))
    {
        const LirraProcessor reference;
        for (int i = 0; i < numControls; ++i)
        {
            const auto& p = dynamic_cast<const juce::RangedAudioParameter&> (*reference.getParameters()[i]);
            controls[static_cast<size_t> (i)] = p.convertFrom0to1 (p.getDefaultValue());
        }

        descriptor = loadDescriptor();
        if (descriptor == nullptr)
            return;
        instance = descriptor->instantiate (descriptor, 48000.0, LIRRA_LV2_BUNDLE_DIR, features);
        if (instance == nullptr)
            return;
        for (uint32_t port = 0; port < numAudioPorts; ++port)
            descriptor->connect_port (instance, port, audio[port].data());
        descriptor->connect_port (instance, latencyPort, &latency);
        descriptor->connect_port (instance, enabledPort, &enabled);
        for (int i = 0; i < numControls; ++i)
            descriptor->connect_port (instance, firstControlPort + static_cast<uint32_t> (i), &controls[static_cast<size_t> (i)]);
        descriptor->activate (instance);
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    ~HostedLv2()
    {
        if (instance != nullptr)
        {
            descriptor->deactivate (instance);
            descriptor->cleanup (instance);
        }
    }

    bool loaded() const { return instance != nullptr && state != nullptr; }

    float& control (const char* id)
    {
        // Without building strings: the allocation test sets controls between blocks.
        for (int i = 0; i < numParameters; ++i)
            if (std::strcmp (parameterIds[static_cast<size_t> (i)], id) == 0)
                return controls[static_cast<size_t> (i)];
        ADD_FAILURE() << "no control " << id;
        static float none = 0.0f;
        return none;
    }

    void run (uint32_t samples) { descriptor->run (instance, samples); }
    LV2_Handle handle() const { return instance; }
    const LV2_Feature* const* hostFeatures() const { return features; }

    SavedState save()
    {
        SavedState saved;
        state->save (instance, [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size,
                                   uint32_t type, uint32_t) -> LV2_State_Status
        {
            static_cast<SavedState*> (handle)->items[key] = { std::string (static_cast<const char*> (value), size), type };
            return LV2_STATE_SUCCESS;
        }, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);
        return saved;
    }

    LV2_State_Status restore (const SavedState& saved)
    {
        return state->restore (instance, [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                             uint32_t* flags) -> const void*
        {
            const auto& items = static_cast<const SavedState*> (handle)->items;
            const auto it = items.find (key);
            if (it == items.end())
                return nullptr;
            *size = it->second.value.size();
            *type = it->second.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return it->second.value.data();
        }, const_cast<SavedState*> (&saved), 0, features);
    }

    // The processor's state block inside a saved state, as XML.
    std::unique_ptr<juce::XmlElement> block (const SavedState& saved)
    {
        const auto it = saved.items.find (urids.map ((pluginUri + ":StateString").toRawUTF8()));
        if (it == saved.items.end() || it->second.type != urids.map ("http://lv2plug.in/ns/ext/atom#String"))
            return nullptr;
        juce::MemoryBlock data;
        if (! data.fromBase64Encoding (juce::String::fromUTF8 (it->second.value.c_str())))
            return nullptr;
        return juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
    }

    // One parameter's plain value in the current state block.
    double stored (const char* id)
    {
        if (const auto xml = block (save()))
            for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
                if (param->getStringAttribute ("id") == id)
                    return param->getDoubleAttribute ("value");
        ADD_FAILURE() << "no stored value for " << id;
        return std::nan ("");
    }

    std::vector<float> controls;
    float enabled = 1.0f;
    float latency = -1.0f;  // written by the plug-in
    std::vector<std::vector<float>> audio;  // in left, in right, out left, out right
    UridMap urids;

private:
    LV2_URID intType = urids.map ("http://lv2plug.in/ns/ext/atom#Int");
    LV2_Options_Option options[2] {
        { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlockLength32 },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    int32_t maxBlockLength32 = maxBlock;
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
};

TEST (Lv2Instance, ControlPortsSetTheParametersAndTheStateIsTheProcessorsBlock)
{
    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());

    const std::pair<const char*, float> settings[] = {
        { "inGain", -3.5f }, { "routing", 2.0f }, { "cpRatio", 4.0f }, { "eqLpfOn", 1.0f },
        { "b2Freq", 2200.0f }, { "intensity", 40.0f }, { "output", 1.5f },
    };
    for (const auto& [id, value] : settings)
        plugin.control (id) = value;
    plugin.run (256);
    EXPECT_EQ (plugin.latency, 0.0f);

    const auto saved = plugin.save();
    const auto xml = plugin.block (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TVNState"));
    for (const auto& [id, value] : settings)
        EXPECT_NEAR (plugin.stored (id), value, 1.0e-4) << id;

    // Restored into another instance, the state saves the same block again.
    HostedLv2 other;
    ASSERT_TRUE (other.loaded());
    ASSERT_EQ (other.restore (saved), LV2_STATE_SUCCESS);
    other.run (256);
    EXPECT_EQ (other.block (other.save())->toString(), xml->toString());
}

// The block a VST3 host saves (the processor's own) restores through LV2 state with
// everything it carries: parameters, the applied smart correction and the editor's view.
TEST (Lv2Instance, TheProcessorsBlockWithACorrectionAndTheViewRestoresThroughLv2State)
{
    LirraProcessor processor;
    smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 110.0f;
    correction.bandCount = 1;
    correction.bands[0] = { 0, 320.0f, -3.0f, 2.0f };
    correction.cpUsed = true;
    correction.cpThresh = -4.0f;
    smart::CorrectionReport report;
    report.titles = { "Clean the lows" };
    report.details = { "320 Hz, Q 2.0, -3.0 dB" };
    report.reasons = { "Resonance 5 dB above its neighbours" };
    report.summary = "Peak -6 dBFS";
    processor.setSmartCorrection (correction, report);
    processor.parameterState().getParameter ("cpRatio")->setValueNotifyingHost (0.6f);
    {
        const juce::ScopedLock lock (processor.stateLock());
        processor.parameterState().state.setProperty ("uiPanel", 3, nullptr);
        processor.parameterState().state.setProperty ("uiBand", 2, nullptr);
    }
    const auto written = test::stateOf (processor);
    const auto expected = juce::AudioProcessor::getXmlFromBinary (written.getData(), static_cast<int> (written.getSize()));
    ASSERT_NE (expected, nullptr);
    ASSERT_NE (expected->getChildByName ("SmartCorrection"), nullptr);

    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());
    SavedState saved;
    const auto text = written.toBase64Encoding();
    saved.items[plugin.urids.map ((pluginUri + ":StateString").toRawUTF8())] = {
        std::string (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1),
        plugin.urids.map ("http://lv2plug.in/ns/ext/atom#String") };
    ASSERT_EQ (plugin.restore (saved), LV2_STATE_SUCCESS);
    plugin.run (64);

    const auto restored = plugin.block (plugin.save());
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->toString(), expected->toString());
}

// A host restores a state into an instance whose ports it set before, or never: the
// restored values stand until a port moves.
TEST (Lv2Instance, ARestoredStateWinsOverPortsThatDoNotMove)
{
    HostedLv2 source;
    ASSERT_TRUE (source.loaded());
    source.control ("cpRatio") = 4.0f;
    source.control ("dsMode") = 0.0f;
    source.run (64);
    const auto saved = source.save();

    struct Case
    {
        const char* name;
        float portBefore;    // cpRatio's port before the restore (2 is the default)
        bool runBefore;      // whether a block ran between setting the port and restoring
    };
    const Case cases[] = {
        { "ports at their defaults", 2.0f, true },
        { "a port moved and run before the restore", 8.0f, true },
        { "a port set just before the restore, as a session's ports are", 8.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedLv2 plugin;
        ASSERT_TRUE (plugin.loaded());
        plugin.control ("cpRatio") = c.portBefore;
        if (c.runBefore)
            plugin.run (64);
        ASSERT_EQ (plugin.restore (saved), LV2_STATE_SUCCESS);
        plugin.run (64);
        EXPECT_NEAR (plugin.stored ("cpRatio"), 4.0, 1.0e-4);
        EXPECT_NEAR (plugin.stored ("dsMode"), 0.0, 1.0e-4);

        plugin.control ("cpRatio") = 6.0f;
        plugin.run (64);
        EXPECT_NEAR (plugin.stored ("cpRatio"), 6.0, 1.0e-4);
        EXPECT_NEAR (plugin.stored ("dsMode"), 0.0, 1.0e-4) << "a port that did not move";
    }
}

TEST (Lv2Instance, TheEnabledPortIsTheBypassAndOnlyItsMovesCount)
{
    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());
    plugin.run (64);
    EXPECT_EQ (plugin.stored ("bypass"), 0.0);

    plugin.enabled = 0.0f;
    plugin.run (64);
    EXPECT_EQ (plugin.stored ("bypass"), 1.0);
    plugin.enabled = 1.0f;
    plugin.run (64);
    EXPECT_EQ (plugin.stored ("bypass"), 0.0);

    // A state with the bypass on, restored while the port stays at "enabled".
    HostedLv2 bypassed;
    ASSERT_TRUE (bypassed.loaded());
    bypassed.enabled = 0.0f;
    bypassed.run (64);
    ASSERT_EQ (plugin.restore (bypassed.save()), LV2_STATE_SUCCESS);
    plugin.run (64);
    EXPECT_EQ (plugin.stored ("bypass"), 1.0);
}

TEST (Lv2Instance, AFactoryPresetLoadsItsProgram)
{
    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());

    // The presets of the manifest hold only the program's index.
    for (const int program : { 3, 39 })
    {
        SavedState preset;
        const int32_t index = program;
        preset.items[plugin.urids.map ((pluginUri + ":Program").toRawUTF8())] = {
            std::string (reinterpret_cast<const char*> (&index), sizeof (index)),
            plugin.urids.map ("http://lv2plug.in/ns/ext/atom#Int") };
        ASSERT_EQ (plugin.restore (preset), LV2_STATE_SUCCESS);
        plugin.run (64);
        const auto xml = plugin.block (plugin.save());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("presetName"), factoryPresets()[static_cast<size_t> (program)].name);
        EXPECT_EQ (xml->getIntAttribute ("program"), program);
    }
}

// The host's audio thread: blocks with moving controls, a moving enabled port and
// blocks longer than the maximum allocate nothing once the plug-in has run.
TEST (Lv2Instance, RunAllocatesNothing)
{
    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());
    for (uint32_t i = 0; i < 4096; ++i)
        plugin.audio[0][i] = plugin.audio[1][i] = 0.3f * std::sin (0.02f * static_cast<float> (i));
    // Warmed up as a host's first blocks do, with a control moved: first uses of
    // thread-local storage on this thread allocate once.
    plugin.control ("cpRatio") = 3.0f;
    plugin.run (maxBlock);

    const auto before = test::allocationsOnThisThread();
    for (int block = 0; block < 40; ++block)
    {
        plugin.control ("cpRatio") = 2.0f + 0.1f * static_cast<float> (block);
        plugin.control ("b2Freq") = 1000.0f + 50.0f * static_cast<float> (block);
        plugin.control ("dsMode") = static_cast<float> (block % 3);
        plugin.enabled = block % 10 < 5 ? 1.0f : 0.0f;
        plugin.run (block % 4 == 0 ? 3 * maxBlock + 17 : static_cast<uint32_t> (1 + block * 7));
    }
    EXPECT_EQ (test::allocationsOnThisThread() - before, 0);
}

// ---------------------------------------------------------------------------------
// The editor, embedded in a window of the test's own under an X display

struct PortWrite
{
    uint32_t port;
    float value;
};

TEST (Lv2Editor, ParametersSetOnTheUiThreadAreWrittenToTheirPortsAndPortMovesAreNotEchoed)
{
    XInitThreads();
    // Without a window manager the editor's X calls raise harmless errors.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        GTEST_SKIP() << "no X display (the LV2 editor check runs under xvfb-run)";
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1024, 600, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    HostedLv2 plugin;
    ASSERT_TRUE (plugin.loaded());
    const auto* ui = loadUiDescriptor();
    ASSERT_NE (ui, nullptr);

    std::vector<PortWrite> writes;
    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    const LV2_Feature* features[] { plugin.hostFeatures()[0], &instanceAccess, &parentFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    auto* handle = ui->instantiate (ui, pluginUri.toRawUTF8(), LIRRA_LV2_BUNDLE_DIR,
                                    [] (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
                                    {
                                        if (protocol == 0 && size == sizeof (float))
                                            static_cast<std::vector<PortWrite>*> (controller)->push_back ({ port, *static_cast<const float*> (buffer) });
                                    },
                                    &writes, &widget, features);
    ASSERT_NE (handle, nullptr);
    EXPECT_NE (widget, nullptr);
    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (ui->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);
    idle->idle (handle);
    writes.clear();

    // A program chosen on the host's UI thread (where the editor runs): its values reach
    // the ports on the next idle call.
    SavedState preset;
    const int32_t program = 3;  // "Warm Conversation": cpThresh -22, cpRatio 2.2
    preset.items[plugin.urids.map ((pluginUri + ":Program").toRawUTF8())] = {
        std::string (reinterpret_cast<const char*> (&program), sizeof (program)),
        plugin.urids.map ("http://lv2plug.in/ns/ext/atom#Int") };
    ASSERT_EQ (plugin.restore (preset), LV2_STATE_SUCCESS);
    idle->idle (handle);

    const auto written = [&] (int parameter) -> std::optional<float>
    {
        std::optional<float> last;
        for (const auto& w : writes)
            if (w.port == firstControlPort + static_cast<uint32_t> (parameter))
                last = w.value;
        return last;
    };
    ASSERT_TRUE (written (param::cpRatio).has_value());
    EXPECT_NEAR (*written (param::cpRatio), 2.2f, 1.0e-4f);
    ASSERT_TRUE (written (param::cpThresh).has_value());
    EXPECT_NEAR (*written (param::cpThresh), -22.0f, 1.0e-4f);
    EXPECT_FALSE (written (param::intensity).has_value()) << "a parameter the program leaves alone";

    // The host moves a port; the plug-in applies it on the audio thread: not written back.
    writes.clear();
    plugin.control ("b2Gain") = 5.0f;
    std::thread audio ([&] { plugin.run (64); });
    audio.join();
    idle->idle (handle);
    EXPECT_FALSE (written (param::b2Gain).has_value());
    EXPECT_NEAR (plugin.stored ("b2Gain"), 5.0, 1.0e-4);

    ui->cleanup (handle);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}

// A block longer than the host's maximum (no bounded block length) is processed in
// pieces of that maximum, with the same output as the host running those pieces.
TEST (Lv2Instance, BlocksLongerThanTheMaximumRunInPieces)
{
    constexpr uint32_t length = 3 * maxBlock + 100;
    HostedLv2 whole, pieces;
    ASSERT_TRUE (whole.loaded() && pieces.loaded());
    for (auto* plugin : { &whole, &pieces })
    {
        plugin->control ("cpRatio") = 6.0f;
        plugin->control ("cpThresh") = -30.0f;
        for (uint32_t i = 0; i < length; ++i)
            plugin->audio[0][i] = plugin->audio[1][i] = 0.5f * std::sin (0.031f * static_cast<float> (i)) * (i % 700 < 350 ? 1.0f : 0.2f);
    }

    whole.run (length);
    std::vector<float> left, right;
    for (uint32_t start = 0; start < length; start += maxBlock)
    {
        const auto n = std::min<uint32_t> (maxBlock, length - start);
        for (uint32_t i = 0; i < n; ++i)
            pieces.audio[0][i] = pieces.audio[1][i] = whole.audio[0][start + i];
        pieces.run (n);
        left.insert (left.end(), pieces.audio[2].begin(), pieces.audio[2].begin() + n);
        right.insert (right.end(), pieces.audio[3].begin(), pieces.audio[3].begin() + n);
    }

    float largest = 0.0f, peak = 0.0f;
    for (uint32_t i = 0; i < length; ++i)
    {
        largest = std::max ({ largest, std::abs (whole.audio[2][i] - left[i]), std::abs (whole.audio[3][i] - right[i]) });
        peak = std::max (peak, std::abs (whole.audio[2][i]));
    }
    EXPECT_EQ (largest, 0.0f);
    EXPECT_GT (peak, 0.01f) << "the long block produced no output";
}
} // namespace
} // namespace lirra
