/*
 * Builds the browser's controls, connects each to its action, and runs the cycle of opening,
 * polling and closing. The search text lives in the shared filter, not just in the field: typing
 * writes it there and opening copies it back, so a search outlasts a close. Dialogs are modes of
 * the same component, entered through openDialog and left for browse mode by cancelling. The list
 * views and text fields borrow models and a look that the browser owns, so the destructor has to
 * detach them first.
 */
#include "quillkit/QuillmerePresetBrowser.h"

#include "pluginframework/presets/PresetFormat.h"
#include "quillkit/DisplayFont.h"
#include "quillkit/Drawing.h"
#include "quillkit/Palette.h"
#include "quillkit/QuillmerePresetBrowserCategoryModel.h"
#include "quillkit/QuillmerePresetBrowserPresetModel.h"
#include "quillkit/SystemPresetFileChooser.h"

// The browser's assembly: its controls set up and wired, and its open and close cycle.
namespace tvn::quill
{
using tvn::presets::PresetManager;
using Scope = PresetManager::Scope;

namespace
{
// Shared by the two single-line fields; the description sets its own font and indents because it
// holds several lines.
void setUpField (juce::TextEditor& field, float fontHeight)
{
    field.setFont (displayFont (fontHeight));
    field.setIndents (8, 4);
    field.setJustification (juce::Justification::centredLeft);
}
} // namespace

QuillmerePresetBrowser::QuillmerePresetBrowser (PresetManager& presetManager, PresetFilter& presetFilter)
    : manager (presetManager),
      view (presetFilter),
      categoryModel (std::make_unique<CategoryModel> (*this)),
      presetModel (std::make_unique<PresetModel> (*this)),
      fileChooser (std::make_unique<SystemPresetFileChooser>())
{
    setTitle ("Preset browser");
    setWantsKeyboardFocus (true);

    setUpField (searchEditor, 14.0f);
    // The field keeps only a reference to this look, so the destructor must take it off again.
    searchEditor.setLookAndFeel (&fieldLook);
    searchEditor.setTitle ("Search presets");
    searchEditor.setTextToShowWhenEmpty ("Search presets", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    searchEditor.onTextChange = [this]
    {
        // The filter is updated before the rebuild, so the list reflects the text just typed.
        view.search = searchEditor.getText();
        refreshList (false);
    };
    searchEditor.onReturnKey = [this]
    {
        // Return picks the top match; with no matches there is no row 0 to select.
        if (! listed.empty())
            selectRow (0);
    };
    // Escape here closes the whole browser, whereas in the dialog's fields it only goes back to
    // browse mode.
    searchEditor.onEscapeKey = [this] { closeBrowser(); };
    addAndMakeVisible (searchEditor);

    struct ButtonText
    {
        Button which;
        const char* text;
        float fontHeight;
    };
    // A button has to be listed here to get its text and become a child. Save and confirm carry
    // the same text but act differently: one calls saveClicked, the other confirms the open
    // dialog.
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
        // Added hidden, so that buttons which depend on the mode don't show before they apply; the
        // five that are shown from the start are turned on below.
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
    // Save as and rename share one dialog and one confirm button; the mode passed here tells them
    // apart.
    button (Button::saveAs).onClick = [this] { openDialog (BrowserMode::saveAs); };
    button (Button::rename).onClick = [this] { openDialog (BrowserMode::rename); };
    button (Button::remove).onClick = [this] { deleteClicked(); };
    button (Button::importPreset).onClick = [this] { importClicked(); };
    button (Button::exportPreset).onClick = [this] { exportClicked(); };
    button (Button::restore).onClick = [this] { restoreClicked(); };
    button (Button::confirm).onClick = [this] { confirmDialog(); };
    button (Button::cancel).onClick = [this] { setMode (BrowserMode::browse); };

    for (auto* list : { &categoryListView, &presetListView })
    {
        // With no background or outline of their own, the lists let whatever the browser paints
        // behind them show through.
        list->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
        list->getViewport()->setScrollBarThickness (8);
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, withAlphaByte (palette::outline, 200));
        list->getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*list);
    }
    categoryListView.setTitle ("Categories");
    categoryListView.setRowHeight (22);
    // The list box stores a plain pointer and does not own the model.
    categoryListView.setModel (categoryModel.get());
    presetListView.setTitle ("Presets");
    presetListView.setRowHeight (24);
    presetListView.setModel (presetModel.get());

    setUpField (nameEditor, 14.0f);
    nameEditor.setLookAndFeel (&fieldLook);
    nameEditor.setTitle ("Preset name");
    // The same limit as the preset code's own, so a longer name can't be typed in the first place.
    nameEditor.setInputRestrictions (tvn::presets::maxPresetTextLength);
    nameEditor.setTextToShowWhenEmpty ("Preset name", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    nameEditor.onReturnKey = [this] { confirmDialog(); };
    nameEditor.onEscapeKey = [this] { setMode (BrowserMode::browse); };
    addChildComponent (nameEditor);

    categoryCombo.setTitle ("Category");
    // Editable, so a category that is not on the list can be typed in.
    categoryCombo.setEditableText (true);
    categoryCombo.setTextWhenNothingSelected ("Category");
    addChildComponent (categoryCombo);

    descriptionEditor.setTitle ("Description");
    descriptionEditor.setMultiLine (true, true);
    // Return has to make a new line here, so unlike the name field this one has no Return shortcut
    // for confirming.
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setScrollbarsShown (true);
    descriptionEditor.setFont (displayFont (13.0f));
    descriptionEditor.setIndents (8, 6);
    descriptionEditor.setInputRestrictions (600);
    descriptionEditor.setTextToShowWhenEmpty ("Description (optional)", withAlphaFactor (palette::textDim, legibleAlpha (0.5f)));
    descriptionEditor.onEscapeKey = [this] { setMode (BrowserMode::browse); };
    addChildComponent (descriptionEditor);

    // Comes last because it works on controls that must already be children and wired.
    setMode (BrowserMode::browse);
}

QuillmerePresetBrowser::~QuillmerePresetBrowser()
{
    stopTimer();
    // The framework asserts if a look and feel is destroyed while a component still uses it.
    searchEditor.setLookAndFeel (nullptr);
    nameEditor.setLookAndFeel (nullptr);
    // The views would otherwise hold pointers to models that may be destroyed before them.
    categoryListView.setModel (nullptr);
    presetListView.setModel (nullptr);
}

void QuillmerePresetBrowser::setFileChooser (std::unique_ptr<PresetFileChooser> chooser)
{
    // Takes ownership; the chooser held until now is destroyed by the assignment.
    fileChooser = std::move (chooser);
}

//==============================================================================
// Lifecycle

void QuillmerePresetBrowser::openBrowser()
{
    // The rescan comes before the list is rebuilt, so presets added or removed on disk since the
    // last opening are taken into account.
    manager.rescan();
    // The false suppresses the change message; otherwise onTextChange would rebuild the list here,
    // ahead of the mode and status being reset.
    searchEditor.setText (view.search, false);
    statusText.clear();
    statusError = false;
    setMode (BrowserMode::browse);
    refreshList (true);
    setVisible (true);
    toFront (false);
    // A component can take the keyboard focus only while it is showing, so this has to follow
    // setVisible.
    searchEditor.grabKeyboardFocus();
    startTimer (125);
}

void QuillmerePresetBrowser::closeBrowser()
{
    // A hidden browser does no polling. The filter is left as it is, so it stays in force after
    // closing.
    stopTimer();
    setVisible (false);
    if (onClose != nullptr)
        onClose();
}

void QuillmerePresetBrowser::tick()
{
    // Outside browse mode nothing is compared, so a change in the manager does not rebuild the
    // list under an open dialog.
    if (currentMode != BrowserMode::browse)
        return;
    // The key alone is not enough: editing a loaded preset leaves its key the same and changes
    // only the modified flag.
    if (manager.currentKey() != seenKey || manager.isModified() != seenModified
        || manager.hasPendingEdits() != seenPending)
        refreshList (false);
}
} // namespace tvn::quill
