#pragma once

// The product's small views: chain strip, pickers, buttons, meters and scopes,
// and the Learn bar and panel.
#include "ui/ActionButton.h"
#include "ui/ChainSlot.h"
#include "ui/ChainSlotRules.h"
#include "ui/ChainStrip.h"
#include "ui/DeEssBandView.h"
#include "ui/DeEssScope.h"
#include "ui/History.h"
#include "ui/InputScope.h"
#include "ui/LearnBar.h"
#include "ui/LearnPanel.h"
#include "ui/LevelMeter.h"
#include "ui/PanelForSlot.h"
#include "ui/Paragraph.h"
#include "ui/PercentBar.h"
#include "ui/ProposalItem.h"
#include "ui/ReductionMeter.h"
#include "ui/SegmentPicker.h"
#include "ui/SmartTag.h"
