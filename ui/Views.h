#pragma once

// The product's small views: chain strip, pickers, buttons, meters and scopes,
// and the Learn bar and panel.
#include "ui/ActionButton.h"
#include "ui/LearnBar.h"
#include "ui/LearnPanel.h"
#include "ui/Paragraph.h"
#include "ui/PercentBar.h"
#include "ui/ProposalItem.h"
#include "ui/SegmentPicker.h"
