#pragma once

// The maker's preset framework: file format, library folder and preset manager.
#include "pluginframework/presets/CurrentPreset.h"
#include "pluginframework/presets/Expectation.h"
#include "pluginframework/presets/FactoryPreset.h"
#include "pluginframework/presets/Favourites.h"
#include "pluginframework/presets/PresetData.h"
#include "pluginframework/presets/PresetEntry.h"
#include "pluginframework/presets/PresetFiles.h"
#include "pluginframework/presets/PresetFormat.h"
#include "pluginframework/presets/PresetHooks.h"
#include "pluginframework/presets/PresetHost.h"
#include "pluginframework/presets/PresetInfo.h"
#include "pluginframework/presets/PresetManager.h"
#include "pluginframework/presets/PresetResources.h"
#include "pluginframework/presets/PresetResult.h"
#include "pluginframework/presets/ProductInfo.h"
