#pragma once

#include <atomic>

namespace Steinberg
{
class FUnknown;
}

namespace lirra
{
// Tells a VST3 host which factory program is loaded when the plug-in loaded it itself
// (the editor's preset arrows or browser, an undo). The framework reports such a change
// only as a move of its program parameter, which hosts like Ardour do not follow for
// their preset menu; they follow the unit handler's program-list notification, sent
// here for the framework's one program list.
class HostProgramReport
{
public:
    // The host's component handler (kept while the host holds the controller), or null.
    void setComponentHandler (Steinberg::FUnknown* handler) noexcept { host.store (handler); }
    bool hasHost() const noexcept { return host.load() != nullptr; }

    // Reports the program; false when there is no host, or it has no unit handler.
    bool report (int programIndex) const;

    // The framework's program list and program parameter identifier ('prst').
    static constexpr int programListId = 0x70727374;

private:
    std::atomic<Steinberg::FUnknown*> host { nullptr };
};
} // namespace lirra
