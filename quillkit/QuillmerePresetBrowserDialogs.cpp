/*
 * Switches the right-hand pane between browsing and its dialogs, and carries out what a dialog
 * confirms. openDialog fills the fields and then calls setMode, which alone decides what is
 * visible; confirmDialog reads the fields back, calls the manager and either returns to browsing
 * or stays in a dialog with an error. A save under a taken name passes through the overwrite
 * question and is confirmed a second time. targetKey and dialogMessage carry the subject and the
 * question between these steps.
 */
#include "quillkit/QuillmerePresetBrowser.h"

// The browser's modes: browsing with the library actions, or one of the save-as,
// rename, delete and overwrite dialogs, and the status line they report in.
namespace tvn::quill
{
using tvn::presets::PresetEntry;
using tvn::presets::PresetKind;
using tvn::presets::ResultCode;

namespace
{
// An editable combo box keeps what is being typed in its label's editor until the
// edit is committed; the dialog reads it as it stands.
juce::String comboText (juce::ComboBox& box)
{
    // Passing true returns the text of an open editor, so a category typed but not yet committed
    // still counts.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText (true);
    return box.getText();
}
} // namespace

void QuillmerePresetBrowser::setMode (BrowserMode newMode)
{
    // Read before the mode changes, so that focus is taken only when a dialog is left.
    const bool wasBrowsing = currentMode == BrowserMode::browse;
    currentMode = newMode;
    const bool browsing = newMode == BrowserMode::browse;

    // Restore is left out because its visibility also depends on pending edits;
    // updateActionButtons sets it.
    for (auto which : { Button::save, Button::saveAs, Button::rename, Button::remove, Button::importPreset,
                        Button::exportPreset })
        button (which).setVisible (browsing);
    button (Button::confirm).setVisible (! browsing);
    button (Button::cancel).setVisible (! browsing);
    // Hiding a field keeps its text, which the overwrite step relies on when it saves from the
    // hidden fields.
    nameEditor.setVisible (newMode == BrowserMode::saveAs || newMode == BrowserMode::rename);
    categoryCombo.setVisible (newMode == BrowserMode::saveAs);
    descriptionEditor.setVisible (newMode == BrowserMode::saveAs);

    button (Button::confirm).setText (newMode == BrowserMode::remove      ? "DELETE"
                                      : newMode == BrowserMode::overwrite ? "OVERWRITE"
                                      : newMode == BrowserMode::rename    ? "RENAME"
                                                                          : "SAVE");

    // Reads currentMode, so it must come after the assignment above.
    updateActionButtons();
    // The focused field may just have been hidden; keys keep reaching the browser.
    if (browsing && ! wasBrowsing && isShowing())
        grabKeyboardFocus();
    repaint();
}

void QuillmerePresetBrowser::updateActionButtons()
{
    const bool browsing = currentMode == BrowserMode::browse;
    button (Button::restore).setVisible (browsing && manager.hasPendingEdits());

    const auto* shown = shownEntry();
    const bool shownUser = shown != nullptr && shown->kind == PresetKind::user;
    // Saving depends on the manager's current preset, whereas rename, delete and export follow the
    // shown entry, which may be another one.
    button (Button::save).setEnabled (manager.canSave());
    button (Button::saveAs).setEnabled (true);
    button (Button::rename).setEnabled (shownUser);
    button (Button::remove).setEnabled (shownUser);
    button (Button::importPreset).setEnabled (true);
    button (Button::exportPreset).setEnabled (shown != nullptr);
}

void QuillmerePresetBrowser::openDialog (BrowserMode dialog)
{
    // The delete and overwrite questions need dialogMessage, so deleteClicked and confirmDialog
    // enter those modes directly.
    if (dialog != BrowserMode::saveAs && dialog != BrowserMode::rename)
        return;

    juce::String shownName;
    if (dialog == BrowserMode::rename)
    {
        const auto* shown = shownEntry();
        if (shown == nullptr || shown->kind != PresetKind::user)
            return;
        // Fixes the preset to rename now, whatever is selected when the dialog is confirmed.
        targetKey = shown->key;
        shownName = shown->info.name;
    }

    setStatus ({}, false);

    auto names = manager.categories();
    if (! names.contains ("User"))
        names.add ("User");
    categoryCombo.clear (juce::dontSendNotification);
    // Item ids start at 1 because a combo box uses 0 for no selection.
    categoryCombo.addItemList (names, 1);

    if (dialog == BrowserMode::saveAs)
    {
        // A current user preset supplies its name, category and description. With a factory preset
        // or none, the name and description start empty and the category is "User"; the same
        // fallbacks serve the category and description when the key is not found.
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

    // The name field must be visible before it can take the focus.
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
            // The first attempt never overwrites. If the name exists, the mode becomes overwrite,
            // and the next confirm runs this same branch with true.
            const auto result = manager.saveAs (info, currentMode == BrowserMode::overwrite);

            if (result.code == ResultCode::nameExists)
            {
                dialogMessage = result.message + " Overwrite it with the current settings?";
                setMode (BrowserMode::overwrite);
            }
            else if (! result.ok())
            {
                setStatus (result.message, true);
                // Brings the fields back so that the entries can be changed and tried again.
                if (currentMode == BrowserMode::overwrite)
                    setMode (BrowserMode::saveAs);
            }
            else
            {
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
            // On failure the mode is kept, so the dialog stays open with the error and targetKey
            // still applies.
            const auto result = currentMode == BrowserMode::rename
                                    ? manager.renamePreset (targetKey, nameEditor.getText())
                                    : manager.deletePreset (targetKey);
            if (! result.ok())
            {
                setStatus (result.message, true);
            }
            else
            {
                setMode (BrowserMode::browse);
                // Set after the mode change, so that the repainted band is the one used while
                // browsing.
                setStatus (result.message, false);
                refreshList (true);
            }
            break;
        }

        case BrowserMode::browse:
            break;
    }
}

// Repaints only the band of the current mode, and nothing when text and error flag are unchanged.
void QuillmerePresetBrowser::setStatus (const juce::String& message, bool isError)
{
    if (message == statusText && isError == statusError)
        return;
    statusText = message;
    statusError = isError;
    repaint (geometry().statusBand (currentMode == BrowserMode::browse));
}
} // namespace tvn::quill
