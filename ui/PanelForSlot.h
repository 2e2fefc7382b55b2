#pragma once

#include <algorithm>

namespace lirra::ui
{
// Panels of the editor's content area.
enum Panel : int
{
    inputPanel = 0,
    eqPanel = 1,
    deEssPanel = 2,
    compressPanel = 3,
    outputPanel = 4,
    learnPanel = 5
};

// The panel a chain slot opens: Input and Output at the ends, the three modules
// in the order of the "routing" choice (its index, rounded by the caller; below
// 0 is taken as 0, above 2 as 2). -1 for a slot outside 0..4.
inline int panelForSlot (int slot, int routingChoice) noexcept
{
    static constexpr int modules[3][3] = {
        { eqPanel, deEssPanel, compressPanel },  // "EQ > De-ess > Comp"
        { deEssPanel, eqPanel, compressPanel },  // "De-ess > EQ > Comp"
        { eqPanel, compressPanel, deEssPanel },  // "EQ > Comp > De-ess"
    };
    if (slot == 0)
        return inputPanel;
    if (slot == 4)
        return outputPanel;
    if (slot < 0 || slot > 4)
        return -1;
    return modules[std::clamp (routingChoice, 0, 2)][slot - 1];
}

// The slot whose panel is the given one (the last such slot), or -1 when no slot
// shows it, as for the Learn panel.
inline int slotForPanel (int panel, int routingChoice) noexcept
{
    int found = -1;
    for (int slot = 0; slot < 5; ++slot)
        if (panelForSlot (slot, routingChoice) == panel)
            found = slot;
    return found;
}
} // namespace lirra::ui
