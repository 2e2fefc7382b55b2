#pragma once

#include "pluginframework/presets/FactoryPreset.h"

#include <vector>

namespace lirra
{
// The forty built-in presets in program order, built once on first use. "Default"
// lists nothing, so applying it returns every preset parameter to its default.
const std::vector<tvn::presets::FactoryPreset>& factoryPresets();
} // namespace lirra
