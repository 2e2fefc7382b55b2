#pragma once

#include "pluginframework/presets/PresetManager.h"
#include "quillkit/PresetFilter.h"
#include "quillkit/QuillmerePresetBar.h"
#include "quillkit/QuillmerePresetBrowser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tvn::quill
{
// The preset interface of an editor: one view state shared by a preset bar and a
// preset browser on the same manager. A click on the bar's name opens or closes the
// browser; closing the browser refreshes the bar. The editor adds the two components
// and gives them their bounds.
class QuillmerePresetUi
{
public:
    explicit QuillmerePresetUi (tvn::presets::PresetManager& manager);

    PresetFilter& view() noexcept { return presetFilter; }
    QuillmerePresetBar& bar() noexcept { return presetBar; }
    QuillmerePresetBrowser& browser() noexcept { return presetBrowser; }

    // Opens the browser when it is hidden, closes it when it is shown.
    void toggleBrowser();

    // Adds the bar (visible) and then the browser (hidden), so that the browser lies
    // above every child added before it.
    void addTo (juce::Component& parent);

private:
    PresetFilter presetFilter;
    QuillmerePresetBar presetBar;
    QuillmerePresetBrowser presetBrowser;

    JUCE_DECLARE_NON_COPYABLE (QuillmerePresetUi)
};
} // namespace tvn::quill
