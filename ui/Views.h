#pragma once

// The product's small views: chain strip, pickers, buttons, meters and scopes.
#include "ui/ActionButton.h"
#include "ui/PercentBar.h"
#include "ui/SegmentPicker.h"
