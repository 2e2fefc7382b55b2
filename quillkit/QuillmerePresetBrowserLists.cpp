/*
 * Resolves the shared view (search text, category and scope) into the rows of the two list boxes,
 * and turns selections and clicks on those rows into filter changes, preset loads and favourite
 * marks. The rows are indices into the manager's entries, so handlers look an entry up by row when
 * they need it. A change of filter ends in refreshList, which rebuilds the rows first and restores
 * the selection after. The selectingQuietly flag is up while code moves a selection, so the list
 * callbacks do not act on it as if the user had.
 */
#include "quillkit/QuillmerePresetBrowser.h"

// The category and preset lists: what they show, and what selecting, clicking and
// starring their rows does.
namespace tvn::quill
{
using tvn::presets::PresetEntry;
using tvn::presets::PresetManager;
using Scope = PresetManager::Scope;

// Both the row and the index stored for it are checked, because the index dates from the last
// refreshList and the manager's entries may differ by now. A row of -1, as for no selection, also
// gives null.
const PresetEntry* QuillmerePresetBrowser::entryAt (int row)
{
    if (row < 0 || row >= static_cast<int> (listed.size()))
        return nullptr;
    const auto& entries = manager.entries();
    const auto index = listed[static_cast<size_t> (row)];
    return index >= 0 && index < static_cast<int> (entries.size()) ? &entries[static_cast<size_t> (index)] : nullptr;
}

int QuillmerePresetBrowser::rowOfKey (const juce::String& key)
{
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < static_cast<int> (listed.size()); ++row)
        if (const auto* entry = entryAt (row); entry != nullptr && entry->key == key)
            return row;
    return -1;
}

// The selected row wins; without one, the loaded preset is shown even when the filter keeps it out
// of the list.
const PresetEntry* QuillmerePresetBrowser::shownEntry()
{
    if (const auto* selected = entryAt (presetListView.getSelectedRow()))
        return selected;
    const auto key = manager.currentKey();
    return key.isNotEmpty() ? manager.findEntry (key) : nullptr;
}

void QuillmerePresetBrowser::refreshList (bool scrollToCurrent)
{
    listedCategories = manager.categories();
    // A category that no longer exists falls back to all categories. This comes before the
    // filtering, which would otherwise still use the missing name.
    if (view.category.isNotEmpty() && ! listedCategories.contains (view.category))
        view.category.clear();

    listed = manager.filteredIndices (view.search, view.category, view.scope);

    // The cast relies on the first four Button values being the scope buttons, in the order of
    // Scope.
    for (int scope = 0; scope < 4; ++scope)
        button (static_cast<Button> (scope)).setActive (static_cast<int> (view.scope) == scope);

    {
        const juce::ScopedValueSetter<bool> quiet (selectingQuietly, true);
        categoryListView.updateContent();
        // Row 0 stands for all categories, so each category sits one row below its index: index 2
        // is row 3.
        categoryListView.selectRow (view.category.isEmpty() ? 0 : listedCategories.indexOf (view.category) + 1, true);

        presetListView.updateContent();
        if (const int row = rowOfKey (manager.currentKey()); row >= 0)
        {
            presetListView.selectRow (row, true);
            if (scrollToCurrent)
                presetListView.scrollToEnsureRowIsOnscreen (row);
        }
        else
        {
            presetListView.deselectAllRows();
        }
    }

    seenKey = manager.currentKey();
    seenModified = manager.isModified();
    seenPending = manager.hasPendingEdits();

    updateActionButtons();
    repaint();
}

void QuillmerePresetBrowser::selectRow (int row)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    // A copy: a load may rescan the list the entry lives in.
    const auto key = entry->key;
    const auto result = manager.loadPreset (key);
    setStatus (result.message, ! result.ok());

    {
        // Without the flag, this selection could come back through rowSelectionMoved and load the
        // preset again.
        const juce::ScopedValueSetter<bool> quiet (selectingQuietly, true);
        presetListView.selectRow (row);
        presetListView.scrollToEnsureRowIsOnscreen (row);
    }

    updateActionButtons();
    repaint();
}

void QuillmerePresetBrowser::showScope (Scope scope)
{
    view.scope = scope;
    refreshList (false);
}

void QuillmerePresetBrowser::categoryRowSelected (int row)
{
    // The upper bound is inclusive because of the extra row 0: with five categories, rows 0 to 5
    // are valid.
    if (selectingQuietly || row < 0 || row > listedCategories.size())
        return;
    view.category = row == 0 ? juce::String() : listedCategories[row - 1];
    refreshList (false);
}

void QuillmerePresetBrowser::rowSelectionMoved (int row)
{
    // The keyboard moved the selection: load what it landed on.
    if (! selectingQuietly && row >= 0)
        selectRow (row);
}

void QuillmerePresetBrowser::rowPressed (int row, const juce::MouseEvent& e)
{
    if (entryAt (row) == nullptr)
        return;
    if (e.position.x < Geometry::starColumn)
    {
        toggleFavourite (row);
        return;
    }
    // The second press of a double click leaves the row to the double click.
    if (e.getNumberOfClicks() < 2)
        selectRow (row);
}

void QuillmerePresetBrowser::rowDoubleClicked (int row, const juce::MouseEvent& e)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr || e.position.x < Geometry::starColumn)
        return;
    // The first press has normally loaded the preset already; it is loaded here only when it is
    // not the current one or its row is not selected.
    if (entry->key != manager.currentKey() || presetListView.getSelectedRow() != row)
        selectRow (row);
    closeBrowser();
}

void QuillmerePresetBrowser::toggleFavourite (int row)
{
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    const auto key = entry->key;
    const bool wanted = ! manager.isFavourite (key);
    manager.setFavourite (key, wanted);
    // The mark only changes once the favourites file is written.
    if (manager.isFavourite (key) != wanted)
        setStatus (manager.lastMessage(), true);

    // Under the favourites scope the row may have to leave the list, so the rows are rebuilt;
    // elsewhere only its star changes.
    if (view.scope == Scope::favourites)
        refreshList (false);
    else
        presetListView.repaintRow (row);
}
} // namespace tvn::quill
