// A program the plug-in loads itself (a preset step in the editor, an undo) reaches a
// VST3 host through its unit handler, once the change is complete; a program the host
// chose is not announced back to it.

#include "pluginframework/presets/PresetManager.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"
#include "support/ScratchFolder.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <vector>

namespace lirra
{
namespace
{
using namespace Steinberg;

// The host side: a component handler that also is a unit handler, as Ardour's is.
class FakeHost : public Vst::IComponentHandler, public Vst::IUnitHandler
{
public:
    std::vector<std::pair<Vst::ProgramListID, int32>> programs;
    bool offersUnits = true;

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IUnitHandler_iid) && offersUnits)
        {
            *obj = static_cast<Vst::IUnitHandler*> (this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler_iid) || FUnknownPrivate::iidEqual (iid, FUnknown_iid))
        {
            *obj = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }

    tresult PLUGIN_API notifyUnitSelection (Vst::UnitID) override { return kResultOk; }
    tresult PLUGIN_API notifyProgramListChange (Vst::ProgramListID list, int32 index) override
    {
        programs.push_back ({ list, index });
        return kResultOk;
    }
};

// Runs the message loop until the condition holds or the deadline passes.
bool pumpUntil (const std::function<bool()>& condition, int deadlineMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (deadlineMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
} // namespace

TEST (HostProgramReport, ProgramsThePluginLoadsReachTheHostAndTheHostsOwnDoNot)
{
    test::ScratchFolder library ("lirra-program-report-");
    LirraProcessor processor;
    processor.initialisePresets ("Lirra", factoryPresets(), presetHooks (processor), library.get());
    FakeHost host;
    processor.setIComponentHandler (static_cast<Vst::IComponentHandler*> (&host));
    auto& manager = *processor.presetManager();
    const auto listId = static_cast<Vst::ProgramListID> (HostProgramReport::programListId);

    // The editor's arrows (or browser) load program 2.
    manager.loadPreset ("factory:" + manager.factoryPresets()[2].name);
    ASSERT_EQ (host.programs.size(), 1u);
    EXPECT_EQ (host.programs.back(), std::make_pair (listId, static_cast<int32> (2)));

    // The host chooses program 5 itself: not announced back.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (host.programs.size(), 1u);

    // An undo back to program 2: announced once, after the whole step.
    processor.editHistory().undo();
    EXPECT_EQ (host.programs.size(), 1u) << "not in the middle of the step";
    ASSERT_TRUE (pumpUntil ([&] { return host.programs.size() == 2; })) << "the undo's program never reached the host";
    EXPECT_EQ (host.programs.back(), std::make_pair (listId, static_cast<int32> (2)));

    // A host without a unit handler is simply not told.
    host.offersUnits = false;
    manager.loadPreset ("factory:" + manager.factoryPresets()[3].name);
    EXPECT_FALSE (processor.hostProgramReport().report (3));
    EXPECT_EQ (host.programs.size(), 2u);
    processor.setIComponentHandler (nullptr);
}
} // namespace lirra
