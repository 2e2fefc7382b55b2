/*
 * Runs the preset browser: filtered lists of categories and presets, a detail pane, and dialogs to
 * save, rename, delete and overwrite. refreshList asks the manager for the matches and keeps only
 * their indices, which entryAt resolves against the manager's entries whenever a row is needed.
 * Choosing a row loads it through selectRow. setMode switches between browsing and the dialogs,
 * which finish in confirmDialog. Selections made by the code itself run under selectingQuietly, so
 * the list callbacks do not take them for the user's choice.
 */
#include "widgets/QuillmerePresetBrowser.h"

#include "framework/presets/PresetFormat.h"
#include "widgets/DisplayFont.h"
#include "widgets/Drawing.h"
#include "widgets/Palette.h"
#include "widgets/PresetDrawing.h"
#include "widgets/SystemPresetFileChooser.h"

#include <algorithm>

namespace tvn::quill
{
using tvn::presets::PresetEntry;
using tvn::presets::PresetKind;
using tvn::presets::PresetManager;
using tvn::presets::ResultCode;
using Scope = PresetManager::Scope;

namespace
{
constexpr const char* presetPattern = "*.qmpreset";

juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

// An editable combo box keeps what is being typed in its label's editor until the
// edit is committed; the dialog reads it as it stands.
juce::String comboText (juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText (true);
    return box.getText();
}

void setUpField (juce::TextEditor& field, float fontHeight)
{
    field.setFont (displayFont (fontHeight));
    field.setIndents (8, 4);
    field.setJustification (juce::Justification::centredLeft);
}
} // namespace

//==============================================================================
// The category list: "All", then the library's categories.

class QuillmerePresetBrowser::CategoryModel : public juce::ListBoxModel
{
public:
    explicit CategoryModel (QuillmerePresetBrowser& browser) : owner (browser) {}

    // Row 0 is "All", so category i sits on row i + 1. Painting, refreshList and
    // categoryRowSelected all depend on this offset.
    int getNumRows() override { return owner.listedCategories.size() + 1; }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        // With three categories the valid rows are 0 to 3, hence a bound of > size and not >=.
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

    // Called for selections made by code as well as by the user; categoryRowSelected tells them
    // apart.
    void selectedRowsChanged (int lastRowSelected) override { owner.categoryRowSelected (lastRowSelected); }
    void returnKeyPressed (int) override { owner.closeBrowser(); }

private:
    QuillmerePresetBrowser& owner;
};

//==============================================================================
// A preset row's mouse area. The list draws the row; this takes its clicks, so a
// click on the star toggles the favourite without selecting the row.

class QuillmerePresetBrowser::PresetRow : public juce::Component,
                                          public juce::TooltipClient
{
public:
    explicit PresetRow (QuillmerePresetBrowser& browser) : owner (browser) {}

    // Updated by refreshComponentForRow each time the list reuses this component. Until then -1,
    // for which entryAt returns null.
    int row = -1;

    void mouseDown (const juce::MouseEvent& e) override { owner.rowPressed (row, e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { owner.rowDoubleClicked (row, e); }

    juce::String getTooltip() override
    {
        // Looked up on each request, so the tooltip follows the list when it is filtered anew
        // under the same component.
        const auto* entry = owner.entryAt (row);
        return entry != nullptr ? entry->info.name : juce::String();
    }

private:
    QuillmerePresetBrowser& owner;
};

//==============================================================================
// The preset list: one row per listed entry.

class QuillmerePresetBrowser::PresetModel : public juce::ListBoxModel
{
public:
    explicit PresetModel (QuillmerePresetBrowser& browser) : owner (browser) {}

    int getNumRows() override { return static_cast<int> (owner.listed.size()); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        const auto* entry = owner.entryAt (row);
        if (entry == nullptr)
            return;

        const auto w = static_cast<float> (width);
        const auto h = static_cast<float> (height);
        // The current preset is the one the manager has loaded, while the selection belongs to the
        // list box. They can differ, for instance after a load that failed, so each has its own
        // tint and the selection's is stronger.
        const bool current = entry->key == owner.manager.currentKey();
        const bool user = entry->kind == PresetKind::user;

        if (selected || current)
        {
            g.setColour (withAlphaFactor (palette::accent, selected ? 0.2f : 0.1f));
            g.fillRect (0.0f, 0.0f, w, h);
        }

        const auto star = detail::starPath ({ 11.0f, h / 2.0f }, 11.0f);
        if (owner.manager.isFavourite (entry->key))
        {
            g.setColour (palette::accent);
            g.fillPath (star);
        }
        else
        {
            g.setColour (withAlphaByte (palette::muted, 140));
            g.strokePath (star, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered));
        }

        // Right to left: the USER tag in the last 40 px, then the category column.
        float right = user ? w - 40.0f : w - 6.0f;
        // From here on, right is the edge of the space still free for text, and each column drawn
        // moves it left.
        if (user)
        {
            g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
            drawFittedLine (g, "USER", { w - 40.0f, 0.0f, 34.0f, h }, displayFont (minimumTextHeight, plainStyle, 0.3f),
                            juce::Justification::centredRight);
        }

        // The category column appears only while no category filter is set and the row is wider
        // than 300. In a user row 400 wide, right starts at 360 and the column takes 160, so the
        // category is drawn from 200 to 354 and the name gets 172 from x = 24.
        if (owner.view.category.isEmpty() && entry->info.category.isNotEmpty() && w > 300.0f)
        {
            const auto column = std::min (w * 0.4f, 220.0f);
            g.setColour (palette::textDim);
            detail::drawSqueezedText (g, entry->info.category, { right - column, 0.0f, column - 6.0f, h },
                                      displayFont (12.0f), juce::Justification::centredRight, 1, 0.8f);
            right -= column;
        }

        g.setColour (current ? palette::text : palette::textDim);
        detail::drawSqueezedText (g, entry->info.name, { 24.0f, 0.0f, std::max (0.0f, right - 4.0f - 24.0f), h },
                                  displayFont (14.0f), juce::Justification::centredLeft, 1, 0.85f);
    }

    // The list passes in the component it last used for this row and owns whatever is returned.
    // One that cannot be reused must be deleted here, because the list no longer does it; deleting
    // null is harmless.
    juce::Component* refreshComponentForRow (int row, bool, juce::Component* existing) override
    {
        auto* rowArea = dynamic_cast<PresetRow*> (existing);
        if (rowArea == nullptr)
        {
            delete existing;
            rowArea = new PresetRow (owner);
        }
        // A reused component may come from another row, so the number is set on both paths.
        rowArea->row = row;
        return rowArea;
    }

    // Arrow keys arrive here, since the row components handle only the mouse.
    void selectedRowsChanged (int lastRowSelected) override { owner.rowSelectionMoved (lastRowSelected); }
    void returnKeyPressed (int) override { owner.closeBrowser(); }

    juce::String getTooltipForRow (int row) override
    {
        const auto* entry = owner.entryAt (row);
        return entry != nullptr ? entry->info.name : juce::String();
    }

private:
    QuillmerePresetBrowser& owner;
};

//==============================================================================

QuillmerePresetBrowser::QuillmerePresetBrowser (PresetManager& presetManager, PresetView& presetView)
    : manager (presetManager),
      view (presetView),
      categoryModel (std::make_unique<CategoryModel> (*this)),
      presetModel (std::make_unique<PresetModel> (*this)),
      fileChooser (std::make_unique<SystemPresetFileChooser>())
{
    // The models were given a reference to this browser in the initialiser list and only read its
    // lists once setModel makes the list boxes call them.
    setTitle ("Preset browser");
    setWantsKeyboardFocus (true);

    setUpField (searchEditor, 14.0f);
    searchEditor.setLookAndFeel (&fieldLook);
    searchEditor.setTitle ("Search presets");
    searchEditor.setTextToShowWhenEmpty ("Search presets", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    searchEditor.onTextChange = [this]
    {
        // Kept in view, from which openBrowser refills the field, so a search survives closing and
        // reopening the browser.
        view.search = searchEditor.getText();
        refreshList (false);
    };
    searchEditor.onReturnKey = [this]
    {
        // Return loads the first match and leaves the browser open; with no match it does nothing.
        if (! listed.empty())
            selectRow (0);
    };
    searchEditor.onEscapeKey = [this] { closeBrowser(); };
    addAndMakeVisible (searchEditor);

    struct ButtonText
    {
        Button which;
        const char* text;
        float fontHeight;
    };
    // The confirm text is only a starting value: setMode replaces it with the word for the dialog
    // in hand.
    const ButtonText labels[] = {
        { Button::all, "ALL", 9.5f },
        { Button::factory, "FACTORY", 9.5f },
        { Button::user, "USER", 9.5f },
        { Button::favourites, "FAVOURITES", 9.5f },
        { Button::close, "X", 11.0f },
        { Button::save, "SAVE", 9.5f },
        { Button::saveAs, "SAVE AS", 9.5f },
        { Button::rename, "RENAME", 9.5f },
        { Button::remove, "DELETE", 9.5f },
        { Button::importPreset, "IMPORT", 9.5f },
        { Button::exportPreset, "EXPORT", 9.5f },
        { Button::restore, "RESTORE UNSAVED EDITS", 9.5f },
        { Button::confirm, "SAVE", 9.5f },
        { Button::cancel, "CANCEL", 9.5f },
    };
    for (const auto& label : labels)
    {
        auto& b = button (label.which);
        b.setText (label.text);
        b.setFontHeight (label.fontHeight);
        // Added hidden. The five buttons in the next loop stay visible in every mode, while the
        // others are shown by setMode or updateActionButtons.
        addChildComponent (b);
    }
    for (auto which : { Button::all, Button::factory, Button::user, Button::favourites, Button::close })
        button (which).setVisible (true);

    button (Button::close).setTooltip ("Close preset browser");
    button (Button::all).onClick = [this] { showScope (Scope::all); };
    button (Button::factory).onClick = [this] { showScope (Scope::factory); };
    button (Button::user).onClick = [this] { showScope (Scope::user); };
    button (Button::favourites).onClick = [this] { showScope (Scope::favourites); };
    button (Button::close).onClick = [this] { closeBrowser(); };
    button (Button::save).onClick = [this] { saveClicked(); };
    button (Button::saveAs).onClick = [this] { openDialog (BrowserMode::saveAs); };
    button (Button::rename).onClick = [this] { openDialog (BrowserMode::rename); };
    button (Button::remove).onClick = [this] { deleteClicked(); };
    button (Button::importPreset).onClick = [this] { importClicked(); };
    button (Button::exportPreset).onClick = [this] { exportClicked(); };
    button (Button::restore).onClick = [this] { restoreClicked(); };
    button (Button::confirm).onClick = [this] { confirmDialog(); };
    // Cancelling leaves the typed text in the hidden fields; openDialog fills in the ones it shows
    // before they are seen again.
    button (Button::cancel).onClick = [this] { setMode (BrowserMode::browse); };

    for (auto* list : { &categoryListView, &presetListView })
    {
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list->getViewport()->setScrollBarThickness (8);
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, withAlphaByte (palette::outline, 200));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*list);
    }
    categoryListView.setTitle ("Categories");
    categoryListView.setRowHeight (22);
    categoryListView.setModel (categoryModel.get());
    presetListView.setTitle ("Presets");
    presetListView.setRowHeight (24);
    presetListView.setModel (presetModel.get());

    setUpField (nameEditor, 14.0f);
    nameEditor.setLookAndFeel (&fieldLook);
    nameEditor.setTitle ("Preset name");
    nameEditor.setInputRestrictions (tvn::presets::maxPresetTextLength);
    nameEditor.setTextToShowWhenEmpty ("Preset name", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    nameEditor.onReturnKey = [this] { confirmDialog(); };
    nameEditor.onEscapeKey = [this] { setMode (BrowserMode::browse); };
    addChildComponent (nameEditor);

    categoryCombo.setTitle ("Category");
    categoryCombo.setEditableText (true);
    categoryCombo.setTextWhenNothingSelected ("Category");
    addChildComponent (categoryCombo);

    descriptionEditor.setTitle ("Description");
    descriptionEditor.setMultiLine (true, true);
    // Return belongs to the text here, so the save dialog is confirmed from the name field or with
    // the button.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setScrollbarsShown (true);
    descriptionEditor.setFont (displayFont (13.0f));
    descriptionEditor.setIndents (8, 6);
    descriptionEditor.setInputRestrictions (600);
    descriptionEditor.setTextToShowWhenEmpty ("Description (optional)", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    descriptionEditor.onEscapeKey = [this] { setMode (BrowserMode::browse); };
    addChildComponent (descriptionEditor);

    // Brings the buttons added hidden above into their browsing state.
    setMode (BrowserMode::browse);
}

QuillmerePresetBrowser::~QuillmerePresetBrowser()
{
    // The timer goes first, so no tick arrives during destruction. The list boxes hold plain
    // pointers to the models, and the two fields one to fieldLook, so all are detached while both
    // sides still exist, whatever the order in which the members are destroyed.
    stopTimer();
    searchEditor.setLookAndFeel (nullptr);
    nameEditor.setLookAndFeel (nullptr);
    categoryListView.setModel (nullptr);
    presetListView.setModel (nullptr);
}

void QuillmerePresetBrowser::setFileChooser (std::unique_ptr<PresetFileChooser> chooser)
{
    // Takes ownership and destroys the previous chooser. With a null chooser, import and export do
    // nothing.
    fileChooser = std::move (chooser);
}

//==============================================================================
// Lifecycle

void QuillmerePresetBrowser::openBrowser()
{
    // Rescanning comes before refreshList because the listed indices refer to the entries the scan
    // leaves behind.
    manager.rescan();
    // Set without notification: onTextChange would otherwise refresh the list too early.
    searchEditor.setText (view.search, false);
    statusText.clear();
    statusError = false;
    setMode (BrowserMode::browse);
    refreshList (true);
    setVisible (true);
    toFront (false);
    searchEditor.grabKeyboardFocus();
    // Eight times a second, and only while the browser is open, as closeBrowser stops it.
    startTimer (125);
}

void QuillmerePresetBrowser::closeBrowser()
{
    stopTimer();
    setVisible (false);
    // The callback comes last, when the timer has stopped and the browser is already hidden.
    if (onClose != nullptr)
        onClose();
}

void QuillmerePresetBrowser::tick()
{
    // While a dialog is open the lists and the selection are left as they are.
    if (currentMode != BrowserMode::browse)
        return;
    // Compares with the values refreshList noted at its end, so a change made outside the browser
    // causes one refresh and not one on every tick.
    if (manager.currentKey() != seenKey || manager.isModified() != seenModified
        || manager.hasPendingEdits() != seenPending)
        refreshList (false);
}

//==============================================================================
// Lists

const PresetEntry* QuillmerePresetBrowser::entryAt (int row)
{
    // Two lookups, both checked: with listed holding 4 and 9, row 1 gives entry 9. The pointer
    // leads into the manager's own list, so it must not be kept across a call that may rescan or
    // change that list.
    if (row < 0 || row >= static_cast<int> (listed.size()))
        return nullptr;
    const auto& entries = manager.entries();
    const auto index = listed[static_cast<size_t> (row)];
    return index >= 0 && index < static_cast<int> (entries.size()) ? &entries[static_cast<size_t> (index)] : nullptr;
}

int QuillmerePresetBrowser::rowOfKey (const juce::String& key)
{
    // An empty key stands for no current preset and must not match any row. The result is also -1
    // when the filters hide the preset.
    if (key.isEmpty())
        return -1;
    for (int row = 0; row < static_cast<int> (listed.size()); ++row)
        if (const auto* entry = entryAt (row); entry != nullptr && entry->key == key)
            return row;
    return -1;
}

const PresetEntry* QuillmerePresetBrowser::shownEntry()
{
    // The selected row wins. Without one, the current preset is used even if the filters hide it,
    // so the detail pane and the rename, delete and export actions still have a subject. Null when
    // there is neither.
    if (const auto* selected = entryAt (presetListView.getSelectedRow()))
        return selected;
    const auto key = manager.currentKey();
    return key.isNotEmpty() ? manager.findEntry (key) : nullptr;
}

void QuillmerePresetBrowser::refreshList (bool scrollToCurrent)
{
    listedCategories = manager.categories();
    // A category can vanish, for instance with its last preset. The filter then returns to "All",
    // and this has to happen before the indices are computed with it.
    if (view.category.isNotEmpty() && ! listedCategories.contains (view.category))
        view.category.clear();

    listed = manager.filteredIndices (view.search, view.category, view.scope);

    // Scopes and buttons are matched by number, so the first four Button values must keep the
    // order of the Scope values.
    for (int scope = 0; scope < 4; ++scope)
        button (static_cast<Button> (scope)).setActive (static_cast<int> (view.scope) == scope);

    {
        // Both selectRow calls below trigger the selection callbacks, which would otherwise load a
        // preset or start another refresh from inside this one.
        const juce::ScopedValueSetter<bool> quiet (selectingQuietly, true);
        categoryListView.updateContent();
        // The second argument keeps the list from scrolling to the row.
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
            // The current preset is filtered out; shownEntry then falls back to it by key.
            presetListView.deselectAllRows();
        }
    }

    // The snapshot tick compares with. It is taken at the end so that it matches what the lists
    // now show.
    seenKey = manager.currentKey();
    seenModified = manager.isModified();
    seenPending = manager.hasPendingEdits();

    updateActionButtons();
    repaint();
}

void QuillmerePresetBrowser::selectRow (int row)
{
    // Loads the row's preset, then marks the row. Clicks, keyboard moves and Return in the search
    // field all end up here.
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return;

    // A copy: a load may rescan the list the entry lives in.
    const auto key = entry->key;
    const auto result = manager.loadPreset (key);
    setStatus (result.message, ! result.ok());

    {
        // Without this guard the list would report the selection to rowSelectionMoved, which calls
        // selectRow again. The row is marked even if the load failed, so the detail pane shows the
        // preset the message is about.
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
    // A row of -1 means that the selection was cleared, which is no choice of category.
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
    // Tested before anything is selected, so marking a favourite never loads the preset.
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
    // Both presses on the star were already handled by rowPressed, so a double click there neither
    // loads nor closes.
    if (entry == nullptr || e.position.x < Geometry::starColumn)
        return;
    // The first press has normally loaded the row already. A second load is needed only if that
    // did not make it current and selected.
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
    // The wanted state is worked out before the call, so that the check afterwards can tell
    // whether the change took hold.
    const bool wanted = ! manager.isFavourite (key);
    manager.setFavourite (key, wanted);
    // The mark only changes once the favourites file is written.
    if (manager.isFavourite (key) != wanted)
        setStatus (manager.lastMessage(), true);

    // In the favourites scope the row itself may have to leave the list; elsewhere only its star
    // changes.
    if (view.scope == Scope::favourites)
        refreshList (false);
    else
        presetListView.repaintRow (row);
}

//==============================================================================
// Modes and dialogs

void QuillmerePresetBrowser::setMode (BrowserMode newMode)
{
    // Remembered before the mode is replaced, because only a return from a dialog should move the
    // focus, not a repeated switch to browsing.
    const bool wasBrowsing = currentMode == BrowserMode::browse;
    currentMode = newMode;
    const bool browsing = newMode == BrowserMode::browse;

    for (auto which : { Button::save, Button::saveAs, Button::rename, Button::remove, Button::importPreset,
                        Button::exportPreset })
        button (which).setVisible (browsing);
    button (Button::confirm).setVisible (! browsing);
    button (Button::cancel).setVisible (! browsing);
    // In overwrite mode the fields are hidden but keep their text, which confirmDialog reads again
    // for the second attempt.
    nameEditor.setVisible (newMode == BrowserMode::saveAs || newMode == BrowserMode::rename);
    categoryCombo.setVisible (newMode == BrowserMode::saveAs);
    descriptionEditor.setVisible (newMode == BrowserMode::saveAs);

    button (Button::confirm).setText (newMode == BrowserMode::remove      ? "DELETE"
                                      : newMode == BrowserMode::overwrite ? "OVERWRITE"
                                      : newMode == BrowserMode::rename    ? "RENAME"
                                                                          : "SAVE");

    updateActionButtons();
    // The focused field may just have been hidden; keys keep reaching the browser.
    if (browsing && ! wasBrowsing && isShowing())
        grabKeyboardFocus();
    repaint();
}

void QuillmerePresetBrowser::updateActionButtons()
{
    const bool browsing = currentMode == BrowserMode::browse;
    // Shown only while there are edits to bring back, and hidden in every dialog.
    button (Button::restore).setVisible (browsing && manager.hasPendingEdits());

    // The buttons follow the preset in the detail pane, which need not be the loaded one. Rename
    // and delete need a user preset, while export takes either kind.
    const auto* shown = shownEntry();
    const bool shownUser = shown != nullptr && shown->kind == PresetKind::user;
    button (Button::save).setEnabled (manager.canSave());
    button (Button::saveAs).setEnabled (true);
    button (Button::rename).setEnabled (shownUser);
    button (Button::remove).setEnabled (shownUser);
    button (Button::importPreset).setEnabled (true);
    button (Button::exportPreset).setEnabled (shown != nullptr);
}

void QuillmerePresetBrowser::openDialog (BrowserMode dialog)
{
    // Only these two dialogs have fields to fill. The delete and overwrite questions are entered
    // from deleteClicked and confirmDialog.
    if (dialog != BrowserMode::saveAs && dialog != BrowserMode::rename)
        return;

    juce::String shownName;
    if (dialog == BrowserMode::rename)
    {
        const auto* shown = shownEntry();
        if (shown == nullptr || shown->kind != PresetKind::user)
            return;
        // The list stays usable while the dialog is open, so the key is kept and the rename still
        // reaches this preset if the selection moves.
        targetKey = shown->key;
        shownName = shown->info.name;
    }

    setStatus ({}, false);

    auto names = manager.categories();
    // Offered even when no preset uses it yet, as it is the default category below.
    if (! names.contains ("User"))
        names.add ("User");
    categoryCombo.clear (juce::dontSendNotification);
    // Item ids start at 1 because a combo box reserves 0 for no selection.
    categoryCombo.addItemList (names, 1);

    if (dialog == BrowserMode::saveAs)
    {
        // The fields are filled from the loaded preset and not from the selected row, since the
        // current settings are what gets saved. A user preset passes on its name, category and
        // description; otherwise the name is empty and the category is "User".
        const auto current = manager.current();
        const PresetEntry* currentUser = nullptr;
        if (current.key.isNotEmpty() && current.kind == PresetKind::user)
            currentUser = manager.findEntry (current.key);

        nameEditor.setText (current.key.isNotEmpty() && current.kind == PresetKind::user ? current.name
                                                                                          : juce::String(),
                            false);
        categoryCombo.setText (currentUser != nullptr && currentUser->info.category.isNotEmpty()
                                   ? currentUser->info.category
                                   : juce::String ("User"),
                               juce::dontSendNotification);
        descriptionEditor.setText (currentUser != nullptr ? currentUser->info.description : juce::String(), false);
    }
    else
    {
        nameEditor.setText (shownName, false);
    }

    // The field has to be visible before it can take the focus. Selecting the text lets typing
    // replace the suggested name.
    setMode (dialog);
    nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void QuillmerePresetBrowser::confirmDialog()
{
    switch (currentMode)
    {
        case BrowserMode::saveAs:
        case BrowserMode::overwrite:
        {
            tvn::presets::PresetInfo info;
            info.name = nameEditor.getText();
            info.category = comboText (categoryCombo);
            info.description = descriptionEditor.getText();
            // The first attempt never overwrites. If the name is taken, the result is nameExists
            // and the dialog turns into the overwrite question; confirming that runs this case
            // again with the same fields and the flag set to true.
            const auto result = manager.saveAs (info, currentMode == BrowserMode::overwrite);

            if (result.code == ResultCode::nameExists)
            {
                dialogMessage = result.message + " Overwrite it with the current settings?";
                setMode (BrowserMode::overwrite);
            }
            else if (! result.ok())
            {
                setStatus (result.message, true);
                // Goes back to the fields, hidden during the question, so the entry can be changed
                // and tried again.
                if (currentMode == BrowserMode::overwrite)
                    setMode (BrowserMode::saveAs);
            }
            else
            {
                // The mode changes before the message is set, because setStatus repaints the band
                // where the new mode places it.
                setMode (BrowserMode::browse);
                setStatus (result.message, false);
                refreshList (true);
                if (isShowing())
                    grabKeyboardFocus();
            }
            break;
        }

        case BrowserMode::rename:
        case BrowserMode::remove:
        {
            // Both act on the key stored when the dialog opened, not on the present selection.
            const auto result = currentMode == BrowserMode::rename
                                    ? manager.renamePreset (targetKey, nameEditor.getText())
                                    : manager.deletePreset (targetKey);
            if (! result.ok())
            {
                // The dialog stays open, so a rejected name can be corrected.
                setStatus (result.message, true);
            }
            else
            {
                setMode (BrowserMode::browse);
                setStatus (result.message, false);
                refreshList (true);
            }
            break;
        }

        case BrowserMode::browse:
            break;
    }
}

void QuillmerePresetBrowser::setStatus (const juce::String& message, bool isError)
{
    // An unchanged message costs no repaint.
    if (message == statusText && isError == statusError)
        return;
    statusText = message;
    statusError = isError;
    // The band lies elsewhere while browsing than in a dialog, so the area depends on the mode.
    repaint (geometry().statusBand (currentMode == BrowserMode::browse));
}

//==============================================================================
// Actions

void QuillmerePresetBrowser::saveClicked()
{
    const auto result = manager.save();
    if (result.code == ResultCode::readOnly)
    {
        // openDialog clears the status, so the explanation has to be set after it.
        openDialog (BrowserMode::saveAs);
        setStatus ("Factory presets are read-only: save your settings as a new user preset.", false);
        return;
    }
    setStatus (result.message, ! result.ok());
    refreshList (true);
}

void QuillmerePresetBrowser::deleteClicked()
{
    const auto* shown = shownEntry();
    if (shown == nullptr || shown->kind != PresetKind::user)
        return;
    // Kept for confirmDialog, since the selection may change before the user answers.
    targetKey = shown->key;
    dialogMessage = "Delete \"" + shown->info.name + "\"? The preset file is removed and this cannot be undone.";
    setStatus ({}, false);
    setMode (BrowserMode::remove);
}

void QuillmerePresetBrowser::importClicked()
{
    if (fileChooser == nullptr)
        return;
    // The answer may come after the browser is gone; the safe pointer then reads as null and the
    // callback returns. An empty path means that no file was chosen.
    juce::Component::SafePointer<QuillmerePresetBrowser> safe (this);
    fileChooser->chooseFileToOpen ("Import " + manager.product().productName + " preset", documentsFolder(),
                                   presetPattern,
                                   [safe] (const juce::File& file)
                                   {
                                       if (safe == nullptr || file.getFullPathName().isEmpty())
                                           return;
                                       const auto result = safe->manager.importPreset (file);
                                       safe->setStatus (result.message, ! result.ok());
                                       // Rebuilds the rows from the manager's entries after the
                                       // import, whether or not it succeeded.
                                       safe->refreshList (true);
                                   });
}

void QuillmerePresetBrowser::exportClicked()
{
    const auto* shown = shownEntry();
    if (shown == nullptr || fileChooser == nullptr)
        return;

    // The key is taken now: the selection may move while the dialog is open.
    const auto key = shown->key;
    const auto fileName = tvn::presets::presetFileNameFor (manager.product().folderName + " - " + shown->info.name)
                        + tvn::presets::presetExtension;
    // The callback captures the key and not the entry pointer, which a rescan could leave dangling
    // while the dialog is open.
    juce::Component::SafePointer<QuillmerePresetBrowser> safe (this);
    fileChooser->chooseFileToSave ("Export preset", documentsFolder().getChildFile (fileName), presetPattern,
                                   [safe, key] (const juce::File& file)
                                   {
                                       if (safe == nullptr || file.getFullPathName().isEmpty())
                                           return;
                                       const auto result = safe->manager.exportPreset (key, file);
                                       safe->setStatus (result.message, ! result.ok());
                                   });
}

void QuillmerePresetBrowser::restoreClicked()
{
    manager.restoreUnsavedEdits();
    setStatus (manager.lastMessage(), false);
    // Also updates the restore button, which disappears once no edits are pending.
    refreshList (true);
}

//==============================================================================
// Keyboard

bool QuillmerePresetBrowser::keyPressed (const juce::KeyPress& key)
{
    // Escape goes back one level: from a dialog to the lists, and from the lists to closing.
    // Returning true keeps the key from travelling on to the parent.
    if (key == juce::KeyPress::escapeKey)
    {
        if (currentMode == BrowserMode::browse)
            closeBrowser();
        else
            setMode (BrowserMode::browse);
        return true;
    }
    // In a dialog Return is left alone here; the name field has its own handler for it.
    if (key == juce::KeyPress::returnKey && currentMode == BrowserMode::browse)
    {
        closeBrowser();
        return true;
    }
    return false;
}

//==============================================================================
// Layout and painting

void QuillmerePresetBrowser::resized()
{
    // Every control gets its place, hidden ones included, so setMode only has to switch visibility
    // and needs no new layout.
    const auto geo = geometry();
    searchEditor.setBounds (geo.searchField());
    for (int scope = 0; scope < 4; ++scope)
        button (static_cast<Button> (scope)).setBounds (geo.scopeButton (scope));
    button (Button::close).setBounds (geo.closeButton());

    categoryListView.setBounds (geo.categoryList());
    presetListView.setBounds (geo.presetList());

    // The position in this array is the slot number passed to actionButton.
    const Button actions[] = { Button::save, Button::saveAs, Button::rename, Button::remove, Button::importPreset,
                               Button::exportPreset };
    for (int i = 0; i < 6; ++i)
        button (actions[i]).setBounds (geo.actionButton (i));
    button (Button::restore).setBounds (geo.restoreButton());
    button (Button::confirm).setBounds (geo.confirmButton());
    button (Button::cancel).setBounds (geo.cancelButton());

    nameEditor.setBounds (geo.nameField());
    categoryCombo.setBounds (geo.categoryBox());
    descriptionEditor.setBounds (geo.descriptionField());
}

void QuillmerePresetBrowser::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const auto w = static_cast<float> (getWidth());
    // The views under the browser keep repainting, and the browser over them with
    // each; only what lies in the region being painted is laid out.
    const auto clip = g.getClipBounds();

    // The body stops 3 px short of the bottom so its shadow shows below it. The shadow
    // is filled only along the bottom, where the body does not cover it, and the body's
    // flat middle as a rectangle: both are far cheaper than whole rounded fills.
    const auto body = getLocalBounds().withTrimmedBottom (3);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // For a height of 400 the body ends at 397 and the clip starts at 389. That is above the 6
        // px corners, so the shadow also shows where they curve away.
        g.reduceClipRegion (getLocalBounds().withTop (std::max (0, body.getBottom() - 8)));
        g.setColour (withAlphaFactor (juce::Colours::black, 0.5f));
        g.fillRoundedRectangle (body.toFloat().translated (0.0f, 3.0f), 6.0f);
    }
    g.setColour (withAlphaByte (palette::background, 251));
    // Trimming 6 px, the corner radius, from top and bottom leaves a part with straight sides that
    // a plain rectangle fills exactly.
    const auto middle = body.reduced (0, 6);
    g.fillRect (middle);
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The fill is slightly translucent, so covering the middle twice would make it denser than
        // the strips above and below.
        g.excludeClipRegion (middle);
        g.fillRoundedRectangle (body.toFloat(), 6.0f);
    }
    g.setColour (palette::outline);
    // Half a pixel inwards puts the 1 px line on whole pixels, inside the body's edge.
    g.drawRoundedRectangle (body.toFloat().reduced (0.5f), 6.0f, 1.0f);

    g.setColour (palette::divider);
    g.fillRect (juce::Rectangle<float> (Geometry::margin, Geometry::topRowHeight,
                                        std::max (0.0f, w - 2.0f * Geometry::margin), 1.0f));
    const auto dividerHeight = static_cast<float> (geo.listBottom() - Geometry::headerTop);
    g.fillRect (juce::Rectangle<float> (static_cast<float> (geo.presetDividerX()), Geometry::headerTop, 1.0f,
                                        dividerHeight));
    g.fillRect (juce::Rectangle<float> (static_cast<float> (geo.detailDividerX()), Geometry::headerTop, 1.0f,
                                        dividerHeight));

    const auto headerFont = displayFont (9.5f, plainStyle, 0.3f);
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    if (clip.intersects (geo.categoryHeader()))
        drawFittedLine (g, "CATEGORY", geo.categoryHeader().toFloat(), headerFont, juce::Justification::centredLeft);
    if (clip.intersects (geo.presetHeader()))
    {
        const auto count = static_cast<int> (listed.size());
        drawFittedLine (g, juce::String (count) + (count == 1 ? " PRESET" : " PRESETS"),
                        geo.presetHeader().toFloat(), headerFont, juce::Justification::centredLeft);
    }

    // This also skips the status text, so statusBand has to lie inside detailPane.
    if (! clip.intersects (geo.detailPane()))
        return;

    if (currentMode == BrowserMode::browse)
        paintDetail (g, geo);
    else
        paintDialog (g, geo);

    const auto band = geo.statusBand (currentMode == BrowserMode::browse);
    if (statusText.isNotEmpty() && clip.intersects (band))
    {
        g.setColour (statusError ? palette::accentLight : palette::textDim);
        detail::drawSqueezedText (g, statusText, band.toFloat(), displayFont (12.0f),
                                  juce::Justification::centredLeft, 3, 0.9f);
    }
}

void QuillmerePresetBrowser::paintDetail (juce::Graphics& g, const Geometry& geo)
{
    const auto* entry = shownEntry();
    if (entry == nullptr)
        return;
    const bool user = entry->kind == PresetKind::user;
    const auto& info = entry->info;

    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    drawFittedLine (g, user ? "USER PRESET" : "FACTORY PRESET", geo.detailKind().toFloat(),
                    displayFont (9.5f, plainStyle, 0.3f), juce::Justification::centredLeft);

    g.setColour (palette::text);
    detail::drawSqueezedText (g, info.name, geo.detailName().toFloat(), displayFont (19.0f),
                              juce::Justification::centredLeft, 1, 0.75f);

    if (info.category.isNotEmpty())
    {
        g.setColour (palette::accent);
        drawFittedLine (g, info.category.toUpperCase(), geo.detailCategory().toFloat(),
                        displayFont (9.5f, plainStyle, 0.25f), juce::Justification::centredLeft);
    }

    // Laying out wrapped text is the costly part of this pane, so it is skipped when its area is
    // not being painted.
    if (! g.getClipBounds().intersects (geo.detailText()))
        return;

    juce::AttributedString block;
    block.setWordWrap (juce::AttributedString::byWord);
    block.setJustification (juce::Justification::topLeft);
    if (info.description.isEmpty() && info.intendedUse.isEmpty())
    {
        // Stands in when both texts are missing, so the block is never empty and the author line
        // below can always begin with a line break.
        block.append (user ? "Your preset." : "Starting point with the default settings.", displayFont (13.0f),
                      palette::textDim);
    }
    else
    {
        if (info.description.isNotEmpty())
            block.append (info.description, displayFont (13.0f), palette::textDim);
        // The line break is added only after a description; otherwise the block would begin with
        // an empty line.
        if (info.intendedUse.isNotEmpty())
            block.append ((info.description.isNotEmpty() ? "\nUse: " : "Use: ") + info.intendedUse,
                          displayFont (12.5f), palette::textDim);
    }
    if (user && info.author.isNotEmpty())
        block.append ("\nBy " + info.author, displayFont (12.0f), palette::textDim);

    detail::drawTextBlock (g, block, geo.detailText().toFloat());
}

void QuillmerePresetBrowser::paintDialog (juce::Graphics& g, const Geometry& geo)
{
    // Only the title and the question are painted here, as the fields and buttons are child
    // components that draw themselves.
    const char* title = currentMode == BrowserMode::rename      ? "RENAME USER PRESET"
                        : currentMode == BrowserMode::remove    ? "DELETE USER PRESET"
                        : currentMode == BrowserMode::overwrite ? "OVERWRITE USER PRESET"
                                                                : "SAVE AS NEW USER PRESET";
    g.setColour (withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    drawFittedLine (g, title, geo.dialogTitle().toFloat(), displayFont (9.5f, plainStyle, 0.3f),
                    juce::Justification::centredLeft);

    // Only these two modes ask a question, and dialogMessage is written just before either is
    // entered.
    if ((currentMode == BrowserMode::remove || currentMode == BrowserMode::overwrite)
        && g.getClipBounds().intersects (geo.dialogText()))
    {
        juce::AttributedString question;
        question.setWordWrap (juce::AttributedString::byWord);
        question.append (dialogMessage, displayFont (14.0f), palette::text);
        detail::drawTextBlock (g, question, geo.dialogText().toFloat());
    }
}
} // namespace tvn::quill
