/*
 * Computes the layout purely from width and height, with no stored rectangles, so painting and
 * placement can ask for the same positions at any time. The top row is built leftwards from the
 * close button and the columns rightwards from the margin. The detail pane takes the remaining
 * width, with buttons stacked up from its bottom and texts down from its top. The examples below
 * use a browser of 800 by 500.
 */
#include "quillkit/QuillmerePresetBrowser.h"

#include <algorithm>

// Where the browser's controls and texts lie.
namespace tvn::quill
{
int QuillmerePresetBrowser::Geometry::listBottom() const noexcept
{
    // Never above listTop, so list heights cannot go negative in a very low browser.
    return std::max (listTop, height - bottomMargin);
}

int QuillmerePresetBrowser::Geometry::scopeButtonWidth() const noexcept
{
    // Shares out what is left after reserving 200 pixels, within 52 to 84. A width of 496 leaves
    // 440, so raw is 60 and the button 56; at 800 raw is 136 and the result 84.
    const int remaining = width - 2 * margin - 24 - 8;
    const int raw = (remaining - 200) / 4;
    if (raw <= 55)
        return 52;
    if (raw < 89)
        return raw - 4;
    return 84;
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::closeButton() const noexcept
{
    return { width - margin - 24, controlTop, 24, controlHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::scopeButton (int scope) const noexcept
{
    // Laid out right to left from the close button: FAVOURITES, USER, FACTORY, ALL.
    const int w = scopeButtonWidth();
    // At width 800 the close button starts at 764, FAVOURITES at 654, and USER, FACTORY and ALL at
    // 566, 478 and 390.
    const int favouritesX = closeButton().getX() - 8 - (w + 18);
    if (scope >= 3)
        return { favouritesX, controlTop, w + 18, controlHeight };
    const int x = favouritesX - (3 - std::max (0, scope)) * (w + 4);
    return { x, controlTop, w, controlHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::searchField() const noexcept
{
    const int right = scopeButton (0).getX() - 8;
    // Takes the space left of ALL, here 12 to 382, and shrinks to zero width when there is none.
    return { margin, controlTop, std::max (0, right - margin), controlHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::categoryHeader() const noexcept
{
    return categoryList().withY (headerTop).withHeight (headerHeight);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::presetHeader() const noexcept
{
    return presetList().withY (headerTop).withHeight (headerHeight);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::categoryList() const noexcept
{
    // A fifth of the width within 110 to 170: 160 here, so the list ends at 172 and the preset
    // list starts at 188.
    return { margin, listTop, std::clamp (width / 5, 110, 170), listBottom() - listTop };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::presetList() const noexcept
{
    return { categoryList().getRight() + 16, listTop, std::clamp (width / 3, 200, 280), listBottom() - listTop };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::detailPane() const noexcept
{
    const int x = presetList().getRight() + 16;
    // Starts at the headers' height, above the lists. Here x is 470 and the width 318.
    return { x, headerTop, std::max (0, width - margin - x), listBottom() - headerTop };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::actionButton (int index) const noexcept
{
    const auto pane = detailPane();
    const int row = std::clamp (index / 2, 0, 2);
    const int columnWidth = std::max (0, (pane.getWidth() - 6) / 2);
    // Counts rows up from the pane's bottom. With the bottom at 490, the rows start at 406, 436
    // and 466.
    const int y = pane.getBottom() - actionHeight - (2 - row) * (actionHeight + 6);
    // The right column is aligned to the pane's right edge, so an odd leftover pixel widens the
    // gap.
    const int x = index % 2 == 0 ? pane.getX() : pane.getRight() - columnWidth;
    return { x, y, columnWidth, actionHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::restoreButton() const noexcept
{
    const auto pane = detailPane();
    return { pane.getX(), actionButton (0).getY() - 10 - actionHeight, pane.getWidth(), actionHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::confirmButton() const noexcept
{
    // Confirm and cancel reuse the bottom row, which works because setMode never shows them
    // together with import and export.
    return actionButton (4);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::cancelButton() const noexcept
{
    return actionButton (5);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::statusBand (bool browsing) const noexcept
{
    const auto pane = detailPane();
    // The band sits on top of the highest button below it: it starts at 336 while browsing and at
    // 430 in a dialog.
    const int bottom = browsing ? restoreButton().getY() : confirmButton().getY();
    return { pane.getX(), bottom - statusHeight, pane.getWidth(), statusHeight };
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::detailKind() const noexcept
{
    return detailPane().withHeight (headerHeight);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::detailName() const noexcept
{
    return detailPane().withY (detailKind().getBottom() + 2).withHeight (28);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::detailCategory() const noexcept
{
    return detailPane().withY (detailName().getBottom() + 2).withHeight (14);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::detailText() const noexcept
{
    const int top = detailCategory().getBottom() + 10;
    // Fills the gap down to 8 pixels above the status band, here 126 to 328, or nothing if the
    // pane is too low.
    return detailPane().withY (top).withHeight (std::max (0, statusBand (true).getY() - 8 - top));
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::dialogTitle() const noexcept
{
    return detailPane().withHeight (headerHeight);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::dialogText() const noexcept
{
    // Shares its top with nameField, so a dialog can show either the question or the field there,
    // not both.
    return detailPane().withY (dialogTitle().getBottom() + 8).withHeight (90);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::nameField() const noexcept
{
    return detailPane().withY (dialogTitle().getBottom() + 8).withHeight (28);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::categoryBox() const noexcept
{
    return detailPane().withY (nameField().getBottom() + 8).withHeight (26);
}

juce::Rectangle<int> QuillmerePresetBrowser::Geometry::descriptionField() const noexcept
{
    const int top = categoryBox().getBottom() + 8;
    // Measured against the dialog's lower status band, giving 148 to 422 here.
    return detailPane().withY (top).withHeight (std::max (0, statusBand (false).getY() - 8 - top));
}
} // namespace tvn::quill
