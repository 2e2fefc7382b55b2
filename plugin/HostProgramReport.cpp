/*
 * Asks the host's component handler for its unit handler and notifies that of the program now
 * loaded in the program list.
 */
#include "plugin/HostProgramReport.h"

#include <pluginterfaces/vst/ivstunits.h>

namespace lirra
{
bool HostProgramReport::report (int programIndex) const
{
    auto* handler = host.load();
    if (handler == nullptr || programIndex < 0)
        return false;

    void* unitHandler = nullptr;
    if (handler->queryInterface (Steinberg::Vst::IUnitHandler_iid, &unitHandler) != Steinberg::kResultOk
        || unitHandler == nullptr)
        return false;

    auto* units = static_cast<Steinberg::Vst::IUnitHandler*> (unitHandler);
    const auto result = units->notifyProgramListChange (static_cast<Steinberg::Vst::ProgramListID> (programListId),
                                                        static_cast<Steinberg::int32> (programIndex));
    // A successful queryInterface handed over a reference of its own, so it is given back whatever
    // the host answered.
    units->release();
    return result == Steinberg::kResultOk;
}
} // namespace lirra
