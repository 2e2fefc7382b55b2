#pragma once

// The maker's preset framework: file format, library folder and preset manager.
#include "framework/presets/CurrentPreset.h"
#include "framework/presets/Expectation.h"
#include "framework/presets/FactoryPreset.h"
#include "framework/presets/Favourites.h"
#include "framework/presets/PresetData.h"
#include "framework/presets/PresetEntry.h"
#include "framework/presets/PresetFiles.h"
#include "framework/presets/PresetFormat.h"
#include "framework/presets/PresetHooks.h"
#include "framework/presets/PresetHost.h"
#include "framework/presets/PresetInfo.h"
#include "framework/presets/PresetManager.h"
#include "framework/presets/PresetResources.h"
#include "framework/presets/PresetResult.h"
#include "framework/presets/ProductInfo.h"
