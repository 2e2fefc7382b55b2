/*
 * Supplies a list box with its rows straight from the browser's listedCategories and hands
 * selection changes and the return key back to the browser, keeping no state but that reference.
 */
#pragma once

#include "widgets/QuillmerePresetBrowser.h"
#include "widgets/DisplayFont.h"
#include "widgets/Palette.h"
#include "widgets/PresetDrawing.h"

#include <algorithm>

namespace tvn::quill
{
// The category list: "All", then the library's categories.

class QuillmerePresetBrowser::CategoryModel : public juce::ListBoxModel
{
public:
    explicit CategoryModel (QuillmerePresetBrowser& browser) : owner (browser) {}

    // The extra row is "All" at row 0, so category i sits at row i + 1.
    int getNumRows() override { return owner.listedCategories.size() + 1; }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // JUCE may ask to paint rows past the end. With 3 categories, row 3 is valid and reads
        // index 2, while row 4 stops here.
        if (row < 0 || row > owner.listedCategories.size())
            return;
        if (selected)
        {
            g.setColour (withAlphaByte (palette::accent, 41));
            g.fillRect (0, 0, width, height);
        }
        g.setColour (selected ? palette::accentLight : palette::textDim);
        detail::drawSqueezedText (g, row == 0 ? juce::String ("All") : owner.listedCategories[row - 1],
                                  { 8.0f, 0.0f, std::max (0.0f, static_cast<float> (width) - 12.0f),
                                    static_cast<float> (height) },
                                  displayFont (13.0f), juce::Justification::centredLeft, 1, 0.85f);
    }

    // The row goes on unshifted, with "All" as 0, and JUCE may pass -1 when nothing is selected.
    void selectedRowsChanged (int lastRowSelected) override { owner.categoryRowSelected (lastRowSelected); }
    void returnKeyPressed (int) override { owner.closeBrowser(); }

private:
    // Not owned; the browser must outlive this model.
    QuillmerePresetBrowser& owner;
};
} // namespace tvn::quill
