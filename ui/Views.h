#pragma once

// The product's small views: chain strip, pickers, buttons, meters and scopes.
#include "ui/ActionButton.h"
#include "ui/ChainSlot.h"
#include "ui/ChainSlotRules.h"
#include "ui/ChainStrip.h"
#include "ui/DeEssBandView.h"
#include "ui/DeEssScope.h"
#include "ui/History.h"
#include "ui/InputScope.h"
#include "ui/LevelMeter.h"
#include "ui/PanelForSlot.h"
#include "ui/PercentBar.h"
#include "ui/ReductionMeter.h"
#include "ui/SegmentPicker.h"
#include "ui/SmartTag.h"
