/*
 * Feeds the category list box from the browser's own category names and passes selection and Enter
 * back to the browser.
 */
#pragma once

#include "quillkit/QuillmerePresetBrowser.h"

namespace tvn::quill
{
// The category list: "All", then the library's categories.
class QuillmerePresetBrowser::CategoryModel : public juce::ListBoxModel
{
public:
    explicit CategoryModel (QuillmerePresetBrowser& browser) : owner (browser) {}

    int getNumRows() override { return owner.listedCategories.size() + 1; }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    void selectedRowsChanged (int lastRowSelected) override { owner.categoryRowSelected (lastRowSelected); }
    // The focused list box handles Enter itself, so the browser's keyPressed would not see it.
    void returnKeyPressed (int) override { owner.closeBrowser(); }

private:
    QuillmerePresetBrowser& owner;
};
} // namespace tvn::quill
