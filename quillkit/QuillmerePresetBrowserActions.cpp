/*
 * Turns clicks on the library buttons into preset manager calls and shows the outcome in the
 * status line. Save and restore act at once on the manager's own state, while delete only puts a
 * question that confirmDialog later answers. Import and export do their work in the callback
 * handed to the file chooser, and they look up the browser again there before touching it.
 */
#include "quillkit/QuillmerePresetBrowser.h"

#include "pluginframework/presets/PresetFormat.h"

// The library actions of the detail pane: save, delete, import, export and restore.
namespace tvn::quill
{
using tvn::presets::PresetKind;
using tvn::presets::ResultCode;

namespace
{
// Filters both file dialogs. Exported names get presetExtension instead, so the two must agree or
// exported files would not be offered for import.
constexpr const char* presetPattern = "*.qmpreset";

juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

void QuillmerePresetBrowser::saveClicked()
{
    const auto result = manager.save();
    if (result.code == ResultCode::readOnly)
    {
        // openDialog clears the status line, so the explanation has to be set after it.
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
    // confirmDialog deletes by this key, so a selection that moves while the question is open
    // cannot change the target.
    targetKey = shown->key;
    dialogMessage = "Delete \"" + shown->info.name + "\"? The preset file is removed and this cannot be undone.";
    setStatus ({}, false);
    setMode (BrowserMode::remove);
}

void QuillmerePresetBrowser::importClicked()
{
    if (fileChooser == nullptr)
        return;
    // The callback may run after the browser is destroyed; the safe pointer is null by then.
    juce::Component::SafePointer<QuillmerePresetBrowser> safe (this);
    fileChooser->chooseFileToOpen ("Import " + manager.product().productName + " preset", documentsFolder(),
                                   presetPattern,
                                   [safe] (const juce::File& file)
                                   {
                                       // An empty path means no file was picked, and the status
                                       // and list stay as they were.
                                       if (safe == nullptr || file.getFullPathName().isEmpty())
                                           return;
                                       const auto result = safe->manager.importPreset (file);
                                       safe->setStatus (result.message, ! result.ok());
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
    // No result is taken from the restore call, so its text is read from the manager straight
    // afterwards.
    setStatus (manager.lastMessage(), false);
    refreshList (true);
}
} // namespace tvn::quill
