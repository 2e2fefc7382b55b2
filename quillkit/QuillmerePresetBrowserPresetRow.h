#pragma once

#include "quillkit/QuillmerePresetBrowser.h"

namespace tvn::quill
{
// A preset row's mouse area. The list draws the row; this takes its clicks, so a
// click on the star toggles the favourite without selecting the row.
class QuillmerePresetBrowser::PresetRow : public juce::Component,
                                          public juce::TooltipClient
{
public:
    explicit PresetRow (QuillmerePresetBrowser& browser) : owner (browser) {}

    int row = -1;

    void mouseDown (const juce::MouseEvent& e) override { owner.rowPressed (row, e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { owner.rowDoubleClicked (row, e); }

    juce::String getTooltip() override
    {
        const auto* entry = owner.entryAt (row);
        return entry != nullptr ? entry->info.name : juce::String();
    }

private:
    QuillmerePresetBrowser& owner;
};
} // namespace tvn::quill
