#pragma once

// The maker's shared look and feel, drawing functions and widgets.
#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/FieldLook.h"
#include "widgets/Palette.h"
#include "widgets/ParameterValue.h"
#include "widgets/QuillmereCaption.h"
#include "widgets/QuillmereLookAndFeel.h"
#include "widgets/QuillmereParameterDisplay.h"
#include "widgets/QuillmereTextButton.h"
