/*
 * Drives the preset browser the way a user would, with clicks, key presses and file chooser
 * answers, then checks what follows in the shared view filter, the preset manager, the live
 * parameters and the files in the scratch library. The fixture adds three user presets with
 * different thresholds before each browser test, so a loaded or stored value tells which preset it
 * came from. Changes made directly through the manager stand for the host acting behind the
 * browser, which catches up on a poll. The last two tests compare rendered pixels with blended
 * palette colours and check the layout arithmetic without a window.
 */
#include "ui/PresetUiTesting.h"
#include "quillkit/WidgetTesting.h"

using namespace lirra::testing;
using namespace tvn::quill;
using tvn::presets::PresetKind;

namespace
{
// Each test starts with "Default" loaded and the browser closed. The three presets span two
// categories, with "Narration" alone in "Spoken", so deleting it empties that category.
class PresetBrowserTest : public PresetUiTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it builds the host around the manager, and
        // addUserPreset writes through that manager and rescans it.
        PresetUiTest::SetUp();
        // The description contains the word "booth" on purpose: the search test relies on it to
        // match this preset by description while "Booth Two" matches by name.
        addUserPreset ("Airy Lead", "Vocals", { { "cpThresh", -20.0f } }, "Open top for a pop lead in the booth.");
        addUserPreset ("Booth Two", "Vocals", { { "cpThresh", -26.0f } });
        addUserPreset ("Narration", "Spoken", { { "cpThresh", -30.0f } });
    }

    // A failed ASSERT here returns from this helper alone; the calling test still runs on.
    void open()
    {
        browser().openBrowser();
        ASSERT_TRUE (browser().isVisible());
    }

    // Raw text, for comparing a file before and after an action that must not write it.
    juce::String fileText (const juce::String& name) { return fileOf (name).loadFileAsString(); }

    // The plain value a preset file stores for a parameter.
    float storedValue (const juce::String& name, const juce::String& id)
    {
        // Goes through the product's own reader, so a file that cannot be read back fails the test
        // with the reader's message. A parameter missing from the file yields -1000, which none of
        // the expected thresholds can equal.
        tvn::presets::PresetData data;
        juce::String message;
        EXPECT_TRUE (tvn::presets::readPresetFile (fileOf (name), manager().expectation(), data, message)) << message;
        const auto it = data.parameters.find (id);
        return it != data.parameters.end() ? it->second : -1000.0f;
    }
};
} // namespace

TEST_F (PresetBrowserTest, OpeningRescansSelectsTheCurrentPresetAndPolls)
{
    // The host builds the browser hidden and idle; polling must begin with opening and end with
    // closing.
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (browser().isPolling());
    EXPECT_EQ (browser().getTitle(), "Preset browser");
    EXPECT_EQ (browser().categoryListBox().getTitle(), "Categories");
    EXPECT_EQ (browser().presetListBox().getTitle(), "Presets");
    EXPECT_EQ (browser().button (Button::close).getTooltip(), "Close preset browser");

    // A file that arrives after the last scan shows up on the next open.
    addUserPreset ("Zither", "Vocals");
    // Written straight into the view while the browser is closed, so opening has to carry it over
    // into the search field and the list.
    view().search = "zither";
    // Loads a preset that the search hides, which leaves the list with no row to select.
    ASSERT_TRUE (manager().loadPreset (keyOfName ("Booth Two")).ok());
    open();

    EXPECT_EQ (browser().searchField().getText(), "zither");
    EXPECT_EQ (listedNames(), juce::StringArray ("Zither"));
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), -1); // the current preset is not listed
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_TRUE (browser().isPolling());
    // 125 ms makes eight polls a second.
    EXPECT_EQ (browser().pollIntervalMs(), 125);

    // With the filter gone "Booth Two" is listed again and must be selected without a click. The
    // expected row is looked up by name, so the number of presets listed above it does not matter.
    type (browser().searchField(), "");
    EXPECT_EQ (view().search, "");
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Booth Two"));
    EXPECT_EQ (manager().currentName(), "Booth Two"); // selecting the current row loads nothing

    // The view outlives closing; the bar is refreshed on close.
    click (Button::user);
    // The scope lives in the view rather than in the buttons, so it must survive the close and set
    // the active button again on the next open.
    click (Button::close);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_FALSE (browser().isPolling());
    open();
    EXPECT_EQ (view().scope, Scope::user);
    EXPECT_TRUE (browser().button (Button::user).isActive());
    EXPECT_FALSE (browser().button (Button::all).isActive());
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Airy Lead", "Booth Two", "Narration", "Zither" }));
}

TEST_F (PresetBrowserTest, SearchWithEnterLoadsTheFirstMatchAndNothingWithoutOne)
{
    open();
    // Created before both searches, so it covers the failed one, which must change no parameter,
    // and the successful one, whose changes must sit inside gestures.
    lirra::test::GestureCounter gestures (processor);

    type (browser().searchField(), "no such preset");
    EXPECT_TRUE (browser().listedIndices().empty());
    // Enter with an empty result must leave the loaded preset alone and the browser open, so the
    // user can correct the text.
    press (browser().searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (manager().currentName(), "Default");
    EXPECT_EQ (gestures.totalChanges(), 0);
    EXPECT_TRUE (browser().isVisible());

    type (browser().searchField(), "booth");
    // "Booth Two" matches by name and "Airy Lead" by its description. Matches keep the list order
    // instead of ranking name matches first, which is why Enter loads "Airy Lead".
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Airy Lead", "Booth Two" }));
    press (browser().searchField(), juce::KeyPress::returnKey);
    EXPECT_EQ (manager().currentName(), "Airy Lead");
    // -20 is the threshold the fixture stored for "Airy Lead", so the settings were applied and
    // not just the name.
    EXPECT_FLOAT_EQ (plainValue (processor, "cpThresh"), -20.0f);
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), 0);
    EXPECT_TRUE (gestures.everyChangeInsideGesture());
    EXPECT_TRUE (browser().isVisible()); // Enter in the search field loads without closing

    // Escape in the search field closes the browser straight away, even with search text still in
    // it.
    press (browser().searchField(), juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (PresetBrowserTest, RowsLoadOnClickAndTheStarOnlyMarksAFavourite)
{
    open();
    // Without an x the helper presses at 100, well past the star column; the presses at 10 further
    // down land on the star.
    pressRow ("Narration");
    EXPECT_EQ (manager().currentName(), "Narration");
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Narration"));
    EXPECT_EQ (browser().shownEntry()->info.name, "Narration");
    EXPECT_TRUE (browser().button (Button::rename).isEnabled());
    // The cast to a reference throws if the row component offers no tooltip, so this also checks
    // that rows are tooltip clients.
    EXPECT_EQ (dynamic_cast<juce::TooltipClient&> (rowComponent (rowOf ("Booth Two"))).getTooltip(), "Booth Two");

    // A press in the star column marks the favourite and loads nothing.
    pressRow ("Broadcast", 10.0f);
    // Factory presets are keyed by name after "factory:", user presets by file name, and both
    // kinds can be favourites.
    EXPECT_TRUE (manager().isFavourite ("factory:Broadcast"));
    EXPECT_EQ (manager().currentName(), "Narration");
    pressRow ("Airy Lead", 10.0f);
    EXPECT_TRUE (manager().isFavourite (keyOfName ("Airy Lead")));
    // The mark must reach the disk at once, not at some later save.
    EXPECT_TRUE (manager().favouritesFile().existsAsFile());

    // In the favourites scope removing a mark removes the row at once.
    click (Button::favourites);
    EXPECT_EQ (view().scope, Scope::favourites);
    // Factory presets are listed before user presets, so "Broadcast" precedes "Airy Lead" despite
    // the alphabet.
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Broadcast", "Airy Lead" }));
    // Row 0 is "Broadcast" at this point. Once its mark is gone "Airy Lead" moves up into row 0,
    // and the double click below counts on that.
    pressRow (0, 10.0f);
    EXPECT_EQ (listedNames(), juce::StringArray ("Airy Lead"));
    EXPECT_FALSE (manager().isFavourite ("factory:Broadcast"));
    EXPECT_EQ (manager().currentName(), "Narration");

    // A double click beyond the star loads and closes.
    doubleClickRow (0);
    EXPECT_EQ (manager().currentName(), "Airy Lead");
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (PresetBrowserTest, CategoriesFilterAndAVanishedCategoryIsDeselected)
{
    open();
    // Read before the delete only; the check afterwards asks the browser for its names again.
    const auto& categories = browser().categoryNames();
    ASSERT_TRUE (categories.contains ("Spoken"));
    EXPECT_EQ (browser().categoryListBox().getSelectedRow(), 0); // "All"

    // Row 0 of the category list is "All", so a category sits one row below its index in the
    // names: index 0 is row 1.
    browser().categoryListBox().selectRow (categories.indexOf ("Spoken") + 1);
    EXPECT_EQ (view().category, "Spoken");
    EXPECT_EQ (listedNames(), juce::StringArray ("Narration"));

    // Deleting the category's last user preset removes the category.
    pressRow ("Narration");
    // Delete just opens the question. The file stays until the confirm button is clicked.
    click (Button::remove);
    ASSERT_EQ (browser().mode(), Mode::remove);
    EXPECT_EQ (browser().dialogText(),
               "Delete \"Narration\"? The preset file is removed and this cannot be undone.");
    EXPECT_EQ (browser().button (Button::confirm).getText(), "DELETE");
    click (Button::confirm);

    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_FALSE (fileOf ("Narration").exists());
    // An empty category means "All". If the view kept "Spoken" it would filter by a category that
    // no longer exists and the list would stay empty.
    EXPECT_EQ (view().category, "");
    EXPECT_FALSE (browser().categoryNames().contains ("Spoken"));
    EXPECT_EQ (browser().categoryListBox().getSelectedRow(), 0);
    // Equal counts show that the whole library is listed again.
    EXPECT_EQ (browser().listedIndices().size(), manager().entries().size());

    // Deleting the current preset leaves none: the bar reads "Custom".
    bar().refresh();
    EXPECT_EQ (bar().title(), "Custom");
    EXPECT_EQ (bar().tag(), "CUSTOM");
}

TEST_F (PresetBrowserTest, DeleteCanBeCancelledAndNeedsAUserPreset)
{
    open();
    // A factory preset can be exported but neither renamed nor deleted, as there is no user file
    // behind it.
    pressRow ("Podcast Voice");
    EXPECT_FALSE (browser().button (Button::remove).isEnabled());
    EXPECT_FALSE (browser().button (Button::rename).isEnabled());
    EXPECT_TRUE (browser().button (Button::exportPreset).isEnabled());
    // A click on the disabled button must not open the dialog either.
    click (Button::remove);
    EXPECT_EQ (browser().mode(), Mode::browse);

    pressRow ("Booth Two");
    click (Button::remove);
    ASSERT_EQ (browser().mode(), Mode::remove);
    // The browse actions make way for the dialog's own buttons and return when it is cancelled.
    EXPECT_FALSE (browser().button (Button::save).isVisible());
    EXPECT_TRUE (browser().button (Button::cancel).isVisible());
    click (Button::cancel);
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_TRUE (browser().button (Button::save).isVisible());
    EXPECT_TRUE (fileOf ("Booth Two").existsAsFile());

    // Escape leaves a dialog; in browse mode it closes.
    click (Button::remove);
    // The key goes to the browser itself, not to a text field. The first Escape ends the dialog,
    // the second closes the browser.
    press (browser(), juce::KeyPress::escapeKey);
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_TRUE (browser().isVisible());
    press (browser(), juce::KeyPress::escapeKey);
    EXPECT_FALSE (browser().isVisible());
    EXPECT_TRUE (fileOf ("Booth Two").existsAsFile());
}

TEST_F (PresetBrowserTest, SaveOverwritesTheCurrentUserPreset)
{
    open();
    EXPECT_FALSE (browser().button (Button::save).isEnabled()); // "Default" is a factory preset
    click (Button::save);
    EXPECT_EQ (browser().mode(), Mode::browse);

    pressRow ("Booth Two");
    ASSERT_TRUE (browser().button (Button::save).isEnabled());
    // Moves the threshold away from the stored -26, so the preset counts as modified and a save
    // has something to write.
    setParameterValue (processor.parameterState(), "cpThresh", -12.0f);
    ASSERT_TRUE (manager().isModified());
    click (Button::save);
    EXPECT_EQ (browser().statusMessage(), "Saved \"Booth Two\"");
    EXPECT_FALSE (browser().statusIsError());
    EXPECT_FALSE (manager().isModified());
    // Reading the file back proves the new value reached the disk; the cleared modified flag alone
    // would not.
    EXPECT_FLOAT_EQ (storedValue ("Booth Two", "cpThresh"), -12.0f);
}

TEST_F (PresetBrowserTest, SaveOnAFactoryPresetOpensSaveAsWithTheReadOnlyNotice)
{
    open();
    pressRow ("Booth Two");
    ASSERT_TRUE (browser().button (Button::save).isEnabled());
    // The host picks a factory program before the browser's next poll.
    ASSERT_TRUE (manager().loadFactory (5).ok());
    click (Button::save);

    EXPECT_EQ (browser().mode(), Mode::saveAs);
    EXPECT_EQ (browser().statusMessage(), "Factory presets are read-only: save your settings as a new user preset.");
    // The notice explains the switch of mode; it is not a failure and must not be styled as one.
    EXPECT_FALSE (browser().statusIsError());
    EXPECT_TRUE (browser().nameField().isVisible());
    EXPECT_EQ (browser().nameField().getText(), ""); // the current preset is a factory preset
    EXPECT_EQ (browser().categoryBox().getText(), "User");
}

TEST_F (PresetBrowserTest, SaveAsOntoAnExistingNameAsksBeforeOverwriting)
{
    open();
    pressRow ("Airy Lead");
    click (Button::saveAs);
    ASSERT_EQ (browser().mode(), Mode::saveAs);
    // Filled from the current user preset.
    EXPECT_EQ (browser().nameField().getText(), "Airy Lead");
    EXPECT_EQ (browser().categoryBox().getText(), "Vocals");
    EXPECT_EQ (browser().descriptionField().getText(), "Open top for a pop lead in the booth.");
    EXPECT_EQ (browser().button (Button::confirm).getText(), "SAVE");
    EXPECT_TRUE (browser().categoryBox().isVisible());
    EXPECT_TRUE (browser().descriptionField().isVisible());

    // Makes the live settings differ from the stored files, so an unwanted write during the
    // cancelled attempt would show in the text.
    setParameterValue (processor.parameterState(), "cpThresh", -8.0f);
    const auto before = fileText ("Booth Two");
    // The count catches a stray extra file that comparing the text of "Booth Two" would miss.
    const auto filesBefore = scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*");

    // Names clash regardless of case, so "booth two" meets the existing "Booth Two".
    type (browser().nameField(), "booth two");
    press (browser().nameField(), juce::KeyPress::returnKey); // Enter confirms
    ASSERT_EQ (browser().mode(), Mode::overwrite);
    EXPECT_EQ (browser().dialogText(),
               "A user preset named \"booth two\" already exists. Overwrite it with the current settings?");
    EXPECT_EQ (browser().button (Button::confirm).getText(), "OVERWRITE");
    EXPECT_FALSE (browser().nameField().isVisible());

    // Cancelling writes nothing.
    click (Button::cancel);
    // Cancelling the question returns to browse mode, not to the Save As form, so the form must be
    // opened and filled again below.
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_EQ (fileText ("Booth Two"), before);
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), filesBefore);
    EXPECT_EQ (manager().currentName(), "Airy Lead");

    // Confirming writes the existing file with the current settings.
    click (Button::saveAs);
    type (browser().nameField(), "booth two");
    click (Button::confirm);
    ASSERT_EQ (browser().mode(), Mode::overwrite);
    // The same button serves both steps: the first click submits the name, the second agrees to
    // the overwrite.
    click (Button::confirm);
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_EQ (browser().statusMessage(), "Saved \"booth two\"");
    // The file is looked up under the old spelling, so the existing one was written. The -8 set
    // before the cancelled attempt was still live.
    EXPECT_FLOAT_EQ (storedValue ("Booth Two", "cpThresh"), -8.0f);
    // keyOfName compares case, so finding the key under "booth two" shows that the library took
    // over the typed spelling.
    EXPECT_EQ (manager().currentKey(), keyOfName ("booth two"));
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("booth two"));
}

TEST_F (PresetBrowserTest, SaveAsWritesANewPresetIntoTheChosenCategory)
{
    open();
    click (Button::saveAs);
    // "Default" is a factory preset, so no name is suggested.
    EXPECT_EQ (browser().nameField().getText(), "");
    EXPECT_TRUE (browser().statusMessage().isEmpty());
    // The category box offers the library's categories.
    EXPECT_GT (browser().categoryBox().getNumItems(), 3);

    type (browser().nameField(), "Late Night");
    // Set without a notification, so confirming has to read the box's text itself rather than rely
    // on a change callback.
    browser().categoryBox().setText ("Radio", juce::dontSendNotification);
    type (browser().descriptionField(), "Low and close.");
    click (Button::confirm);

    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_EQ (browser().statusMessage(), "Saved \"Late Night\"");
    ASSERT_TRUE (fileOf ("Late Night").existsAsFile());
    const auto* shown = browser().shownEntry();
    // Checked before use, since the fields below are read through this pointer.
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->info.category, "Radio");
    EXPECT_EQ (shown->info.description, "Low and close.");
    EXPECT_TRUE (browser().categoryNames().contains ("Radio"));

    // Escape in the name field leaves the dialog without saving.
    click (Button::saveAs);
    type (browser().nameField(), "Never Saved");
    // The field has the typed name when Escape arrives, and still nothing may be written.
    press (browser().nameField(), juce::KeyPress::escapeKey);
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_FALSE (fileOf ("Never Saved").exists());
}

TEST_F (PresetBrowserTest, RenameRewritesTheFileAndKeepsTheFavourite)
{
    open();
    // The star press marks without loading; the second press, past the star, makes the preset
    // current so that Rename acts on it.
    pressRow ("Booth Two", 10.0f); // favourite
    pressRow ("Booth Two");
    click (Button::rename);
    ASSERT_EQ (browser().mode(), Mode::rename);
    EXPECT_EQ (browser().nameField().getText(), "Booth Two");
    EXPECT_EQ (browser().button (Button::confirm).getText(), "RENAME");
    EXPECT_FALSE (browser().categoryBox().isVisible());

    // A name another preset has is refused and the dialog stays.
    type (browser().nameField(), "AIRY LEAD");
    click (Button::confirm);
    EXPECT_EQ (browser().mode(), Mode::rename);
    EXPECT_EQ (browser().statusMessage(), "A user preset named \"AIRY LEAD\" already exists.");
    EXPECT_TRUE (browser().statusIsError());

    // The refused dialog is still open, so a new name can be typed at once; a successful rename
    // also clears the error.
    type (browser().nameField(), "Booth Three");
    press (browser().nameField(), juce::KeyPress::returnKey);
    EXPECT_EQ (browser().mode(), Mode::browse);
    EXPECT_FALSE (browser().statusIsError());
    EXPECT_FALSE (fileOf ("Booth Two").exists());
    EXPECT_TRUE (fileOf ("Booth Three").existsAsFile());
    EXPECT_EQ (manager().currentName(), "Booth Three");
    // A user preset's key contains its file name, so a rename changes the key. The mark has to
    // move to the new key or the favourite would be lost.
    EXPECT_TRUE (manager().isFavourite (keyOfName ("Booth Three")));
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Booth Three"));

    // Rename needs a user preset.
    pressRow ("Default");
    // Calls the dialog directly, past the disabled button, to show that openDialog itself turns
    // down a factory preset.
    browser().openDialog (Mode::rename);
    EXPECT_EQ (browser().mode(), Mode::browse);
}

TEST_F (PresetBrowserTest, ExportAndImportGoThroughTheChooser)
{
    // Lies outside the library folder, so the exported copy does not become a library preset until
    // it is imported.
    ScratchFolder elsewhere ("lirra-presets-export-");
    open();
    pressRow ("Airy Lead");
    click (Button::exportPreset);
    // The scripted chooser shows no window; it just stores the request until the test answers it.
    ASSERT_TRUE (request.has_value());
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_TRUE (request->save);
    EXPECT_EQ (request->title, "Export preset");
    EXPECT_EQ (request->pattern, "*.qmpreset");
    EXPECT_EQ (request->start, documents.getChildFile ("Lirra - Airy Lead.qmpreset"));

    // The key was taken when the chooser opened, whatever is selected meanwhile.
    pressRow ("Booth Two");
    // Given without an extension; the export must add ".qmpreset" itself.
    const auto destination = elsewhere.child ("shared copy");
    answerChooser (destination);
    const auto written = elsewhere.child ("shared copy.qmpreset");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_EQ (browser().statusMessage(), "Exported to " + written.getFullPathName());
    EXPECT_FALSE (browser().statusIsError());
    // The file names the preset that was current when the chooser opened, not "Booth Two", which
    // was loaded in between.
    EXPECT_TRUE (written.loadFileAsString().contains ("Airy Lead"));

    click (Button::importPreset);
    // Answering the export emptied the slot, so a value here proves that the import made a request
    // of its own.
    ASSERT_TRUE (request.has_value());
    EXPECT_FALSE (request->save);
    EXPECT_EQ (request->title, "Import Quillmere Lirra preset");
    EXPECT_EQ (request->start, documents);
    EXPECT_EQ (request->pattern, "*.qmpreset");
    answerChooser (written);
    // "Airy Lead" is still in the library, so the import must take a free name instead of
    // replacing it: the second of that name becomes "Airy Lead (2)". It is also loaded and
    // selected.
    EXPECT_EQ (browser().statusMessage(), "Imported \"Airy Lead (2)\"");
    EXPECT_EQ (manager().currentName(), "Airy Lead (2)");
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Airy Lead (2)"));

    // Cancelling does nothing; an unreadable file is reported.
    click (Button::importPreset);
    // An empty file is how the chooser reports a cancel.
    answerChooser ({});
    EXPECT_EQ (manager().currentName(), "Airy Lead (2)");
    const auto junk = elsewhere.child ("junk.qmpreset");
    ASSERT_TRUE (junk.replaceWithText ("not a preset"));
    click (Button::importPreset);
    answerChooser (junk);
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_TRUE (browser().statusMessage().contains ("not a preset")) << browser().statusMessage();
    // A failed import must leave the loaded preset in place.
    EXPECT_EQ (manager().currentName(), "Airy Lead (2)");
}

TEST_F (PresetBrowserTest, RestoreUnsavedEditsBringsBackTheAbandonedSettings)
{
    open();
    pressRow ("Airy Lead");
    EXPECT_FALSE (browser().button (Button::restore).isVisible());
    // The stored value is -20. Leaving "Airy Lead" with -5 unsaved is what puts the edits aside
    // for restoring.
    setParameterValue (processor.parameterState(), "cpThresh", -5.0f);
    pressRow ("Narration");
    EXPECT_TRUE (browser().button (Button::restore).isVisible());

    click (Button::restore);
    // Restoring brings back the preset's identity as well as its values, so it counts as modified
    // again: -5 live against -20 stored.
    EXPECT_EQ (manager().currentName(), "Airy Lead");
    EXPECT_TRUE (manager().isModified());
    EXPECT_FLOAT_EQ (plainValue (processor, "cpThresh"), -5.0f);
    EXPECT_EQ (browser().statusMessage(), "Unsaved edits restored.");
    EXPECT_FALSE (browser().statusIsError());
    EXPECT_FALSE (browser().button (Button::restore).isVisible());
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Airy Lead"));

    // Hidden in the dialogs even while edits wait.
    pressRow ("Narration");
    ASSERT_TRUE (browser().button (Button::restore).isVisible());
    click (Button::saveAs);
    EXPECT_FALSE (browser().button (Button::restore).isVisible());
}

TEST_F (PresetBrowserTest, KeyboardMovesLoadAndEnterOrEscapeClose)
{
    open();
    auto& list = browser().presetListBox();
    pressRow ("Airy Lead");
    // Arrow keys load as they move, following the list order "Airy Lead", "Booth Two",
    // "Narration".
    press (list, juce::KeyPress::downKey);
    EXPECT_EQ (manager().currentName(), "Booth Two");
    press (list, juce::KeyPress::downKey);
    EXPECT_EQ (manager().currentName(), "Narration");
    press (list, juce::KeyPress::upKey);
    EXPECT_EQ (manager().currentName(), "Booth Two");
    // Home goes to the top row, which holds the factory preset "Default".
    press (list, juce::KeyPress::homeKey);
    EXPECT_EQ (manager().currentName(), "Default");

    // The category list moves the filter, loading nothing.
    press (browser().categoryListBox(), juce::KeyPress::downKey);
    EXPECT_EQ (view().category, browser().categoryNames()[0]);
    EXPECT_EQ (manager().currentName(), "Default");
    press (browser().categoryListBox(), juce::KeyPress::upKey);
    EXPECT_EQ (view().category, "");

    press (list, juce::KeyPress::returnKey);
    EXPECT_FALSE (browser().isVisible());

    open();
    // Enter closes the browser when the browser itself gets the key, not just from the list.
    press (browser(), juce::KeyPress::returnKey);
    EXPECT_FALSE (browser().isVisible());
}

TEST_F (PresetBrowserTest, ThePollRelistsOnlyOnChangeAndNotInADialog)
{
    open();
    pressRow ("Airy Lead");
    // The host loads another preset behind the browser.
    ASSERT_TRUE (manager().loadPreset (keyOfName ("Narration")).ok());
    // The list lags behind on purpose until a poll. Calling tick() by hand spares the test from
    // waiting for the timer.
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Airy Lead"));
    browser().tick();
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Narration"));

    // A knob move makes the restore available at the next poll.
    pressRow ("Booth Two");
    // "Booth Two" is left with this -3 unsaved when the manager loads "Airy Lead", so there are
    // edits to offer for restoring.
    setParameterValue (processor.parameterState(), "cpThresh", -3.0f);
    ASSERT_TRUE (manager().loadPreset (keyOfName ("Airy Lead")).ok());
    click (Button::saveAs);
    // A relisting here would move the selection under the open form, so the poll must hold still
    // until the dialog is gone.
    browser().tick();
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Booth Two")); // no relisting in a dialog
    click (Button::cancel);
    browser().tick();
    EXPECT_EQ (browser().presetListBox().getSelectedRow(), rowOf ("Airy Lead"));
    EXPECT_TRUE (browser().button (Button::restore).isVisible());
}

TEST_F (PresetBrowserTest, PaintsRowsDividersAndStatusInTheirColours)
{
    using namespace palette;
    using lirra::test::colourAt;
    using lirra::test::colourDistance;
    using lirra::test::over;

    // Gives one row a filled star, to be compared with the hollow one of "Airy Lead".
    manager().setFavourite (keyOfName ("Booth Two"), true);
    open();
    click (Button::user); // three rows, none scrolled away
    pressRow ("Narration");
    browser().setStatus ("Something went wrong.", true);

    const auto geo = browser().geometry();
    const auto list = geo.presetList();
    const auto& listBox = browser().presetListBox();
    const float rowHeight = static_cast<float> (listBox.getRowHeight());
    // Gives the top edge of a row in browser coordinates. It ignores scrolling, which is why the
    // scope was narrowed to three rows.
    const auto rowY = [&] (const juce::String& name)
    {
        return static_cast<float> (list.getY()) + static_cast<float> (rowOf (name)) * rowHeight;
    };

    for (float scale : { 1.0f, 2.0f })
    {
        const auto image = lirra::test::renderComponent (browser(), scale, juce::Colours::black);
        // The browser's background is slightly transparent, so the expected colour is that
        // background at alpha 251 blended over the black canvas. The other expected colours are
        // blended onto this one.
        const auto body = over (juce::Colours::black, withAlphaByte (background, 251));

        // Background, the top divider and the two column dividers.
        EXPECT_LE (colourDistance (colourAt (image, 300.0f, 48.0f, scale), body), 2) << scale;
        EXPECT_LE (colourDistance (colourAt (image, 300.0f, 44.2f, scale), over (body, divider)), 2);
        // The half pixel puts the sample inside the line instead of on its left edge.
        EXPECT_LE (colourDistance (colourAt (image, geo.presetDividerX() + 0.5f, 200.0f, scale), over (body, divider)), 2);
        EXPECT_LE (colourDistance (colourAt (image, geo.detailDividerX() + 0.5f, 200.0f, scale), over (body, divider)), 2);

        // The selected row is filled at 0.2, other rows not at all.
        const auto selected = over (body, withAlphaFactor (accent, 0.2f));
        // The sample point lies right of the star, which is centred 11 pixels in, and close to the
        // row's top edge, where the fill is expected alone.
        EXPECT_LE (colourDistance (colourAt (image, list.getX() + 23.0f, rowY ("Narration") + 2.0f, scale), selected), 2);
        EXPECT_LE (colourDistance (colourAt (image, list.getX() + 23.0f, rowY ("Airy Lead") + 2.0f, scale), body), 2);

        // A favourite's star is filled in the accent at its centre; others are hollow.
        EXPECT_LE (colourDistance (colourAt (image, list.getX() + 11.0f, rowY ("Booth Two") + 12.0f, scale), over (body, accent)), 8);
        EXPECT_LE (colourDistance (colourAt (image, list.getX() + 11.0f, rowY ("Airy Lead") + 12.0f, scale), body), 8);

        // An error in the status line is drawn in the light accent.
        const auto status = geo.statusBand (true).toFloat();
        // Text is drawn with blended edges and may not reach its full colour anywhere, hence the
        // wide tolerance of 40.
        const auto ink = lirra::test::strongestInk (image, body, status, scale);
        EXPECT_LE (colourDistance (ink, accentLight), 40) << scale;
    }

    // The current row, when not selected, is filled at 0.1.
    browser().presetListBox().deselectAllRows();
    const auto image = lirra::test::renderComponent (browser(), 1.0f, juce::Colours::black);
    const auto body = over (juce::Colours::black, withAlphaByte (background, 251));
    EXPECT_LE (colourDistance (colourAt (image, list.getX() + 23.0f, rowY ("Narration") + 2.0f),
                               over (body, withAlphaFactor (accent, 0.1f))), 2);
}

TEST (PresetBrowserGeometry, LaysOutTheTopRowColumnsAndActions)
{
    using Geometry = QuillmerePresetBrowser::Geometry;
    // The size the test host gives the browser. Geometry needs nothing but width and height, so no
    // component is created.
    const Geometry geo { 996, 484 };
    EXPECT_EQ (geo.closeButton(), juce::Rectangle<int> (960, 7, 24, 30));
    // The last button is 18 wider than the others. It ends at 952, 8 short of the close button at
    // 960, and the scope buttons are 4 apart.
    EXPECT_EQ (geo.scopeButton (3), juce::Rectangle<int> (850, 7, 102, 30));
    EXPECT_EQ (geo.scopeButton (2), juce::Rectangle<int> (762, 7, 84, 30));
    EXPECT_EQ (geo.scopeButton (1), juce::Rectangle<int> (674, 7, 84, 30));
    EXPECT_EQ (geo.scopeButton (0), juce::Rectangle<int> (586, 7, 84, 30));
    EXPECT_EQ (geo.searchField(), juce::Rectangle<int> (12, 7, 566, 30));
    // The columns leave 8 on each side of a divider: this list ends at 182, the divider is at 190
    // and the presets start at 198. Both lists end at 474, 10 above the bottom.
    EXPECT_EQ (geo.categoryList(), juce::Rectangle<int> (12, 74, 170, 400));
    EXPECT_EQ (geo.presetList(), juce::Rectangle<int> (198, 74, 280, 400));
    EXPECT_EQ (geo.detailPane(), juce::Rectangle<int> (494, 54, 490, 420));
    EXPECT_EQ (geo.presetDividerX(), 190);
    EXPECT_EQ (geo.detailDividerX(), 486);
    // Actions fill two columns, 242 + 6 + 242 = 490, in rows 30 apart. Index 5 is therefore the
    // right column of the third row, at y 390 + 60 = 450.
    EXPECT_EQ (geo.actionButton (0), juce::Rectangle<int> (494, 390, 242, 24));
    EXPECT_EQ (geo.actionButton (5), juce::Rectangle<int> (742, 450, 242, 24));
    EXPECT_EQ (geo.restoreButton(), juce::Rectangle<int> (494, 356, 490, 24));
    // This band ends at 356, where the restore button starts; the other one ends at 450, where the
    // last button row starts.
    EXPECT_EQ (geo.statusBand (true), juce::Rectangle<int> (494, 320, 490, 36));
    EXPECT_EQ (geo.statusBand (false), juce::Rectangle<int> (494, 414, 490, 36));
    EXPECT_EQ (geo.nameField(), juce::Rectangle<int> (494, 78, 490, 28));
    EXPECT_EQ (geo.categoryBox(), juce::Rectangle<int> (494, 114, 490, 26));

    // The scope buttons shrink with the width: (remaining - 200) / 4 mapped.
    struct Case
    {
        int width, button;
    };
    // These widths fit (width - 272) / 4 held between 52 and 84. For 560 that is 288 / 4 = 72; 470
    // would give 49.5 and stops at 52, while 996 would give 181 and stops at 84.
    for (const auto& c : { Case { 996, 84 }, Case { 600, 82 }, Case { 560, 72 }, Case { 470, 52 }, Case { 300, 52 } })
        EXPECT_EQ ((Geometry { c.width, 484 }.scopeButtonWidth()), c.button) << c.width;
    // Lists clamp at both ends.
    const Geometry narrow { 400, 300 };
    // The narrow ends of the ranges, against 170 and 280 at a width of 996.
    EXPECT_EQ (narrow.categoryList().getWidth(), 110);
    EXPECT_EQ (narrow.presetList().getWidth(), 200);
}
