/*
 * Draws the rows of the category list, with row 0 as "All" and the rest shifted by one against
 * listedCategories.
 */
#include "quillkit/QuillmerePresetBrowserCategoryModel.h"

#include "quillkit/DisplayFont.h"
#include "quillkit/Palette.h"
#include "quillkit/PresetDrawing.h"

#include <algorithm>

namespace tvn::quill
{
void QuillmerePresetBrowser::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                              bool selected)
{
    // The list box may ask for rows past the end. With three categories, rows 0 to 3 are valid and
    // row 3 draws listedCategories[2].
    if (row < 0 || row > owner.listedCategories.size())
        return;
    if (selected)
    {
        g.setColour (withAlphaByte (palette::accent, 41));
        g.fillRect (0, 0, width, height);
    }
    g.setColour (selected ? palette::accentLight : palette::textDim);
    // Insets the text 8 pixels on the left and 4 on the right.
    detail::drawSqueezedText (g, row == 0 ? juce::String ("All") : owner.listedCategories[row - 1],
                              { 8.0f, 0.0f, std::max (0.0f, static_cast<float> (width) - 12.0f),
                                static_cast<float> (height) },
                              displayFont (13.0f), juce::Justification::centredLeft, 1, 0.85f);
}
} // namespace tvn::quill
