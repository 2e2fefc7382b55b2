#pragma once

#include "pluginframework/presets/PresetManager.h"
#include "quillkit/FieldLook.h"
#include "quillkit/PresetFileChooser.h"
#include "quillkit/PresetFilter.h"
#include "quillkit/QuillmereTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace tvn::quill
{
// What the browser's right-hand pane shows: the detail of a preset with the library
// actions, or one of the dialogs.
enum class BrowserMode : int
{
    browse = 0,
    saveAs = 1,
    rename = 2,
    remove = 3, // delete confirmation
    overwrite = 4
};

// The preset browser, opened over the editor: search, scope and category filters, the
// preset list with favourite stars, a detail pane with the library actions, and the
// save-as, rename, delete and overwrite dialogs. Every operation goes through the
// preset manager and reports in the status line; nothing is modal. While open it
// polls the manager every 125 ms.
class QuillmerePresetBrowser : public juce::Component,
                               private juce::Timer
{
public:
    // Where every control and text lies for a browser of the given size.
    struct Geometry
    {
        int width = 0, height = 0;

        static constexpr int margin = 12;
        static constexpr int topRowHeight = 44;
        static constexpr int controlTop = 7;
        static constexpr int controlHeight = 30;
        static constexpr int headerTop = 54;
        static constexpr int headerHeight = 16;
        static constexpr int listTop = 74;
        static constexpr int bottomMargin = 10;
        static constexpr int actionHeight = 24;
        static constexpr int statusHeight = 36;
        static constexpr float starColumn = 22.0f; // clicks left of this toggle the favourite

        int listBottom() const noexcept;
        // ALL, FACTORY and USER; FAVOURITES is 18 wider.
        int scopeButtonWidth() const noexcept;
        juce::Rectangle<int> closeButton() const noexcept;
        juce::Rectangle<int> scopeButton (int scope) const noexcept;
        juce::Rectangle<int> searchField() const noexcept;

        juce::Rectangle<int> categoryHeader() const noexcept;
        juce::Rectangle<int> presetHeader() const noexcept;
        juce::Rectangle<int> categoryList() const noexcept;
        juce::Rectangle<int> presetList() const noexcept;
        juce::Rectangle<int> detailPane() const noexcept;
        int presetDividerX() const noexcept { return presetList().getX() - 8; }
        int detailDividerX() const noexcept { return detailPane().getX() - 8; }

        // 0 SAVE, 1 SAVE AS, 2 RENAME, 3 DELETE, 4 IMPORT, 5 EXPORT: three rows of two.
        juce::Rectangle<int> actionButton (int index) const noexcept;
        juce::Rectangle<int> restoreButton() const noexcept;
        juce::Rectangle<int> confirmButton() const noexcept;
        juce::Rectangle<int> cancelButton() const noexcept;
        juce::Rectangle<int> statusBand (bool browsing) const noexcept;

        juce::Rectangle<int> detailKind() const noexcept;
        juce::Rectangle<int> detailName() const noexcept;
        juce::Rectangle<int> detailCategory() const noexcept;
        juce::Rectangle<int> detailText() const noexcept;

        juce::Rectangle<int> dialogTitle() const noexcept;
        juce::Rectangle<int> dialogText() const noexcept;
        juce::Rectangle<int> nameField() const noexcept;
        juce::Rectangle<int> categoryBox() const noexcept;
        juce::Rectangle<int> descriptionField() const noexcept;
    };

    enum class Button : int
    {
        all,
        factory,
        user,
        favourites,
        close,
        save,
        saveAs,
        rename,
        remove,
        importPreset,
        exportPreset,
        restore,
        confirm,
        cancel,
        count
    };

    QuillmerePresetBrowser (tvn::presets::PresetManager& manager, PresetFilter& view);
    ~QuillmerePresetBrowser() override;

    // Called whenever the browser closes.
    std::function<void()> onClose;

    // Rescans the library, shows the browser in front and starts polling.
    void openBrowser();
    // Stops polling, hides the browser and calls onClose.
    void closeBrowser();

    // Lists what the view asks for and selects the current preset's row (without
    // loading it), scrolling it into view when asked.
    void refreshList (bool scrollToCurrent);
    // Loads the preset of a listed row and selects that row.
    void selectRow (int row);
    // Opens the save-as or rename dialog; rename needs a shown user preset.
    void openDialog (BrowserMode dialog);
    // The dialog's confirm button, or Enter in its name field.
    void confirmDialog();
    void setMode (BrowserMode newMode);
    void setStatus (const juce::String& message, bool isError);

    // What the 125 ms timer does: relists when the current preset, its modified flag
    // or the presence of unsaved edits changed and no dialog is open.
    void tick();

    // Replaces the import and export dialogs (tests answer them without a window).
    void setFileChooser (std::unique_ptr<PresetFileChooser> chooser);

    BrowserMode mode() const noexcept { return currentMode; }
    const juce::String& statusMessage() const noexcept { return statusText; }
    bool statusIsError() const noexcept { return statusError; }
    const juce::String& dialogText() const noexcept { return dialogMessage; }
    const juce::String& dialogTarget() const noexcept { return targetKey; }
    const std::vector<int>& listedIndices() const noexcept { return listed; }
    const juce::StringArray& categoryNames() const noexcept { return listedCategories; }
    bool isPolling() const noexcept { return isTimerRunning(); }
    int pollIntervalMs() const noexcept { return getTimerInterval(); }

    // The entry the detail pane shows: the selected row's, else the current preset's;
    // null when there is neither. Valid until the library is next rescanned.
    const tvn::presets::PresetEntry* shownEntry();

    QuillmereTextButton& button (Button which) noexcept { return buttons[static_cast<size_t> (which)]; }
    juce::TextEditor& searchField() noexcept { return searchEditor; }
    juce::TextEditor& nameField() noexcept { return nameEditor; }
    juce::TextEditor& descriptionField() noexcept { return descriptionEditor; }
    juce::ComboBox& categoryBox() noexcept { return categoryCombo; }
    juce::ListBox& categoryListBox() noexcept { return categoryListView; }
    juce::ListBox& presetListBox() noexcept { return presetListView; }

    Geometry geometry() const noexcept { return { getWidth(), getHeight() }; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class CategoryModel;
    class PresetModel;
    class PresetRow;

    void timerCallback() override { tick(); }

    void saveClicked();
    void deleteClicked();
    void importClicked();
    void exportClicked();
    void restoreClicked();
    void showScope (tvn::presets::PresetManager::Scope scope);

    void rowPressed (int row, const juce::MouseEvent& e);
    void rowDoubleClicked (int row, const juce::MouseEvent& e);
    void rowSelectionMoved (int row);
    void categoryRowSelected (int row);
    void toggleFavourite (int row);

    const tvn::presets::PresetEntry* entryAt (int row);
    int rowOfKey (const juce::String& key);
    void updateActionButtons();

    void paintDetail (juce::Graphics& g, const Geometry& geo);
    void paintDialog (juce::Graphics& g, const Geometry& geo);

    tvn::presets::PresetManager& manager;
    PresetFilter& view;
    FieldLook fieldLook; // outlives the fields that use it

    std::unique_ptr<CategoryModel> categoryModel;
    std::unique_ptr<PresetModel> presetModel;

    juce::TextEditor searchEditor;
    std::array<QuillmereTextButton, static_cast<size_t> (Button::count)> buttons;
    juce::ListBox categoryListView;
    juce::ListBox presetListView;
    juce::TextEditor nameEditor;
    juce::ComboBox categoryCombo;
    juce::TextEditor descriptionEditor;

    std::unique_ptr<PresetFileChooser> fileChooser;

    std::vector<int> listed;       // entry indices of the preset list's rows
    juce::StringArray listedCategories; // the category list's rows after "All"
    BrowserMode currentMode = BrowserMode::browse;
    juce::String targetKey;     // the preset a rename or delete acts on
    juce::String dialogMessage; // the question of the delete and overwrite dialogs
    juce::String statusText;
    bool statusError = false;

    // Set while the browser moves a selection itself, so that no load follows.
    bool selectingQuietly = false;

    // What the last listing saw, for the timer.
    juce::String seenKey;
    bool seenModified = false;
    bool seenPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmerePresetBrowser)
};
} // namespace tvn::quill
