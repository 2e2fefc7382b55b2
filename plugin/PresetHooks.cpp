#include "plugin/PresetHooks.h"

namespace lirra
{
bool isPresetParameter (const juce::String& parameterId, bool factory)
{
    if (parameterId == "bypass" || parameterId == "monitor")
        return false;
    return ! (factory && parameterId == "intensity");
}

tvn::presets::Hooks presetHooks (LirraProcessor&)
{
    tvn::presets::Hooks hooks;
    hooks.isPresetParameter = isPresetParameter;
    return hooks;
}
} // namespace lirra
