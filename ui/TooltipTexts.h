#pragma once

#include <juce_core/juce_core.h>

namespace lirra::ui
{
// The one table of what the editor's controls are called and what they do, keyed by
// parameter identifier for the controls bound to a parameter and by a short name for
// the others ("button:" and the button's text for action buttons). Empty for an
// unknown key. The preset bar and browser keep the tooltips they set themselves.
juce::String tooltipText (const juce::String& key);

// Every key of the table.
juce::StringArray tooltipKeys();
} // namespace lirra::ui
