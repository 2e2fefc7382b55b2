#pragma once

#include "quillkit/QuillmerePresetBrowser.h"

namespace tvn::quill
{
// The preset list: one row per listed entry, drawn by the list, with a row component
// that takes the row's clicks.
class QuillmerePresetBrowser::PresetModel : public juce::ListBoxModel
{
public:
    explicit PresetModel (QuillmerePresetBrowser& browser) : owner (browser) {}

    int getNumRows() override { return static_cast<int> (owner.listed.size()); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override;

    void selectedRowsChanged (int lastRowSelected) override { owner.rowSelectionMoved (lastRowSelected); }
    void returnKeyPressed (int) override { owner.closeBrowser(); }

    juce::String getTooltipForRow (int row) override;

private:
    QuillmerePresetBrowser& owner;
};
} // namespace tvn::quill
