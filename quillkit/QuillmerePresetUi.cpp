/*
 * Connects the preset bar and browser through callbacks: the bar's open request toggles the
 * browser, and the browser's close callback makes the bar refresh, so the two need no direct link
 * here.
 */
#include "quillkit/QuillmerePresetUi.h"

namespace tvn::quill
{
QuillmerePresetUi::QuillmerePresetUi (tvn::presets::PresetManager& manager)
    : presetBar (manager, presetFilter), presetBrowser (manager, presetFilter)
{
    presetBar.onOpen = [this] { toggleBrowser(); };
    presetBrowser.onClose = [this] { presetBar.refresh(); };
}

void QuillmerePresetUi::toggleBrowser()
{
    if (presetBrowser.isVisible())
        presetBrowser.closeBrowser();
    else
        presetBrowser.openBrowser();
}

void QuillmerePresetUi::addTo (juce::Component& parent)
{
    parent.addAndMakeVisible (presetBar);
    parent.addChildComponent (presetBrowser);
}
} // namespace tvn::quill
