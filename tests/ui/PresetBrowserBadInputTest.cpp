/*
 * Puts the preset browser in front of bad names, unwritable places and files that change or vanish
 * on disk, and checks that it reports the trouble without losing settings. Tests act through rows,
 * buttons, the name field and a scripted file chooser, then compare the browser's status and mode
 * with the manager's entries and the real files in a scratch folder. A refused save or rename
 * leaves the browser in its naming mode, so tests cancel, or confirm another name, before going
 * on. A row press at x 10 aims at the favourite mark, while a plain press loads the preset.
 */
#include "ui/PresetUiTesting.h"

#include <unistd.h>

using namespace lirra::testing;
using namespace tvn::quill;

namespace
{
class PresetBrowserBadInputTest : public PresetUiTest
{
protected:
    // Rebuilds the library on another folder, with a new bar and browser on it.
    void reinstallAt (const juce::File& folder)
    {
        // The bar and browser go first, so neither is alive while the library they show is set up
        // again. They are then rebuilt on the new one.
        host.reset();
        processor.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor), folder);
        host = std::make_unique<PresetUiHost> (manager());
        // The chooser belongs to the browser, so the rebuilt one needs it installed before a test
        // clicks import or export.
        browser().setFileChooser (std::make_unique<ScriptedChooser> (request));
    }

    void saveAsNamed (const juce::String& name)
    {
        // A failed ASSERT here leaves this helper, not the calling test. After a refused name the
        // browser is still in save-as mode and the caller has to cancel.
        click (Button::saveAs);
        ASSERT_EQ (browser().mode(), Mode::saveAs);
        type (browser().nameField(), name);
        click (Button::confirm);
    }

    const tvn::presets::PresetEntry* entryNamed (const juce::String& name)
    {
        // The pointer leads into the manager's own list, so use it at once and look the entry up
        // again after a save, rename or delete. Null means no entry has that name.
        for (const auto& entry : manager().entries())
            if (entry.info.name == name)
                return &entry;
        return nullptr;
    }

    // Everything in the scratch folder's parent that the test run may have left there.
    juce::StringArray strayFilesBesideLibrary (const juce::String& stem)
    {
        juce::StringArray names;
        for (const auto& f : scratch.get().getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                                  stem + "*"))
            names.add (f.getFileName());
        return names;
    }
};

// A non-empty folder standing where a file should be: nothing writes or deletes
// through it, whatever the user's rights.
void blockWithFolder (const juce::File& file)
{
    // A folder cannot be made where a file still stands, so the file goes first. The child written
    // below keeps the folder non-empty, and a plain delete fails on a non-empty folder.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("kept"));
}
} // namespace

TEST_F (PresetBrowserBadInputTest, AwkwardNamesAreSavedInsideTheLibraryOrRefused)
{
    // The stored name and the file name are checked apart: the preset keeps what was typed, up to
    // 64 characters, while the file name is cleaned for the disk.
    struct Case
    {
        juce::String typed;
        juce::String stored; // empty: refused
        juce::String fileName;
    };
    // Slashes and leading dots drop out of the file name, and ".." leaves nothing, so "Preset"
    // stands in. CON and NUL are device names on Windows, even with an extension, and get an
    // underscore in front. The 200 characters are cut to 64 in both name and file.
    const Case cases[] = {
        { "Lead/Verse\\Two", "Lead/Verse\\Two", "LeadVerseTwo.qmpreset" },
        { "../../escape", "../../escape", "escape.qmpreset" },
        { "..", "..", "Preset.qmpreset" },
        { "CON", "CON", "_CON.qmpreset" },
        { "nul.txt", "nul.txt", "_nul.txt.qmpreset" },
        { juce::String::repeatedString ("x", 200), juce::String::repeatedString ("x", 64),
          juce::String::repeatedString ("x", 64) + ".qmpreset" },
        { "   ", {}, {} },
        { "", {}, {} },
    };

    browser().openBrowser();
    for (const auto& c : cases)
    {
        saveAsNamed (c.typed);
        if (c.stored.isEmpty())
        {
            // A refusal keeps the name field open with an error. Cancelling returns to browse
            // mode, where the next row can start a new save.
            EXPECT_EQ (browser().mode(), Mode::saveAs) << c.typed;
            EXPECT_EQ (browser().statusMessage(), "Enter a name.");
            EXPECT_TRUE (browser().statusIsError());
            click (Button::cancel);
            continue;
        }
        EXPECT_EQ (browser().mode(), Mode::browse) << c.typed;
        EXPECT_EQ (browser().statusMessage(), "Saved \"" + c.stored + "\"");
        const auto* entry = entryNamed (c.stored);
        ASSERT_NE (entry, nullptr) << c.typed;
        // The containment check: whatever path the typed name suggests, the file lies directly in
        // the library folder.
        EXPECT_EQ (entry->file.getParentDirectory(), scratch.get()) << c.typed;
        EXPECT_EQ (entry->file.getFileName(), c.fileName) << c.typed;
        EXPECT_EQ (manager().currentName(), c.stored);
    }
    EXPECT_TRUE (strayFilesBesideLibrary ("escape").isEmpty());

    // Typing stops at 64 characters.
    click (Button::saveAs);
    // The field is emptied first, so the limit is measured from zero. insertTextAtCaret() passes
    // through the editor's input filter as typed text does, which setText() does not.
    browser().nameField().setText ({}, false);
    browser().nameField().insertTextAtCaret (juce::String::repeatedString ("y", 200));
    EXPECT_EQ (browser().nameField().getText().length(), 64);
    click (Button::cancel);

    // Renaming to a name with slashes or to nothing.
    const auto conKey = entryNamed ("CON")->key;
    ASSERT_TRUE (manager().loadPreset (conKey).ok());
    // The load above went straight to the manager and not through a row, so the list is refreshed
    // before Rename is clicked.
    browser().refreshList (true);
    click (Button::rename);
    type (browser().nameField(), "  ");
    click (Button::confirm);
    EXPECT_EQ (browser().statusMessage(), "Enter a name.");
    EXPECT_EQ (browser().mode(), Mode::rename);
    // No second click on Rename is needed, because the refused blank name left the browser in
    // rename mode.
    type (browser().nameField(), "a/b:c");
    click (Button::confirm);
    EXPECT_EQ (browser().mode(), Mode::browse);
    ASSERT_NE (entryNamed ("a/b:c"), nullptr);
    EXPECT_EQ (entryNamed ("a/b:c")->file.getParentDirectory(), scratch.get());
    // The old name is gone, so the entry was renamed and not copied.
    EXPECT_EQ (entryNamed ("CON"), nullptr);
}

TEST_F (PresetBrowserBadInputTest, AnUnwritableLibraryReportsEveryFailure)
{
    // A file where the library folder should be: no folder can be made there, even by root.
    const auto blocked = scratch.child ("library");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    reinstallAt (blocked);
    browser().openBrowser();

    pressRow ("Broadcast", 10.0f);
    // The favourite could not be stored, so it must not appear as set in memory either.
    EXPECT_FALSE (manager().isFavourite ("factory:Broadcast"));
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_FALSE (browser().statusMessage().isEmpty());

    saveAsNamed ("Nowhere");
    // A failed write is handled like a refused name: the browser stays in save-as mode.
    EXPECT_EQ (browser().mode(), Mode::saveAs);
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_FALSE (browser().statusMessage().isEmpty());
    click (Button::cancel);

    // Export of a factory preset still works; import cannot write into the library.
    ScratchFolder elsewhere ("lirra-presets-export-");
    // A factory preset does not come from the library folder, so it can still be loaded and
    // exported while that folder is unusable.
    pressRow ("Broadcast");
    click (Button::exportPreset);
    answerChooser (elsewhere.child ("Broadcast.qmpreset"));
    EXPECT_FALSE (browser().statusIsError()) << browser().statusMessage();
    click (Button::importPreset);
    // The file just exported is a good one, so the error here comes from the library that cannot
    // take it and not from the file.
    answerChooser (elsewhere.child ("Broadcast.qmpreset"));
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_EQ (manager().currentName(), "Broadcast");

    // An export into a place that cannot be written is reported too.
    click (Button::exportPreset);
    // The target lies below a regular file, a path under which nothing can be created.
    answerChooser (blocked.getChildFile ("inside.qmpreset"));
    EXPECT_TRUE (browser().statusIsError());

    // The attempts above must not have replaced or altered the user's file that stands in the way.
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
}

TEST_F (PresetBrowserBadInputTest, AReadOnlyLibraryFolderReportsTheFailedSave)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "Windows keeps no one out of a read-only folder; the unwritable case is covered by a file in its place";
   #else
    // Root is not held back by permission bits, so the failures expected below would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the unwritable case is covered by a file in its place";
   #endif

    const auto key = addUserPreset ("Kept", "Vocals");
    // The preset is saved before the lock. Taking write access from a folder stops files from
    // being created, renamed or deleted in it, while those inside can still be read, so "Kept"
    // still loads.
    ASSERT_TRUE (scratch.get().setReadOnly (true));
    browser().openBrowser();
    pressRow ("Kept");
    saveAsNamed ("Another");
    EXPECT_TRUE (browser().statusIsError());
    click (Button::cancel);
    // Marking a favourite also has to write to the library, so it fails like the save did.
    pressRow ("Kept", 10.0f);
    EXPECT_TRUE (browser().statusIsError());
    click (Button::remove);
    click (Button::confirm);
    EXPECT_TRUE (browser().statusIsError());
    // After the refused delete the file is still there, and the key check at the end shows that
    // the preset stayed current.
    EXPECT_TRUE (fileOf ("Kept").existsAsFile());
    // Write access is given back so that the scratch folder can be removed. The checks since the
    // lock are EXPECTs, so a failed one does not skip this line.
    scratch.get().setReadOnly (false);
    EXPECT_EQ (manager().currentKey(), key);
}

TEST_F (PresetBrowserBadInputTest, ALibraryThatVanishesWhileOpenLosesNothingTheUserHolds)
{
    addUserPreset ("First", "Vocals", { { "cpThresh", -21.0f } });
    addUserPreset ("Second", "Vocals", { { "cpThresh", -27.0f } });
    browser().openBrowser();
    pressRow ("First");
    // An unsaved edit that matches neither saved value (-21 and -27), so a load that went through
    // even in part would show.
    setParameterValue (processor.parameterState(), "cpThresh", -9.0f);

    ASSERT_TRUE (scratch.get().deleteRecursively());

    // Loading a vanished file changes nothing and says why.
    lirra::test::GestureCounter gestures (processor);
    pressRow ("Second");
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_TRUE (browser().statusMessage().startsWith ("File not found")) << browser().statusMessage();
    EXPECT_EQ (manager().currentName(), "First");
    EXPECT_FLOAT_EQ (plainValue (processor, "cpThresh"), -9.0f);
    // The counter was created after the edit to -9, so it covers just the failed load: the
    // parameters were not set and restored, they were not touched.
    EXPECT_EQ (gestures.totalChanges(), 0);

    click (Button::exportPreset);
    answerChooser (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lirra-never.qmpreset"));
    EXPECT_TRUE (browser().statusIsError());
    // A failed export must not leave an empty or partial file at the chosen place.
    EXPECT_FALSE (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lirra-never.qmpreset").exists());

    // The current settings can still be kept: saving makes the folder again.
    pressRow ("First");
    EXPECT_TRUE (browser().statusIsError()); // its file is gone too
    // Save writes the settings in the processor, so the missing file is no obstacle, and the
    // folder is made again on the way.
    click (Button::save);
    EXPECT_EQ (browser().statusMessage(), "Saved \"First\"");
    EXPECT_TRUE (fileOf ("First").existsAsFile());
    // "Second" had no copy outside its file, so once the library is written again its row
    // disappears.
    EXPECT_EQ (listedNames().indexOf ("Second"), -1);
    saveAsNamed ("Third");
    EXPECT_EQ (browser().statusMessage(), "Saved \"Third\"");
    EXPECT_TRUE (fileOf ("Third").existsAsFile());
}

TEST_F (PresetBrowserBadInputTest, FilesChangedBehindTheBrowserAreReadAsTheyAreNow)
{
    addUserPreset ("Rewritten", "Vocals", { { "cpThresh", -21.0f } });
    addUserPreset ("Damaged", "Vocals", { { "cpThresh", -27.0f } });
    addUserPreset ("Blocked", "Vocals", { { "cpThresh", -33.0f } });
    browser().openBrowser();
    // Starts from another preset, so pressing "Rewritten" is a real load of a file not read since
    // it was replaced.
    pressRow ("Default");

    // Another instance rewrote the file: the load reads what is there now.
    {
        tvn::presets::PresetData data;
        data.info.name = "Rewritten";
        data.info.category = "Vocals";
        data.parameters = { { "cpThresh", -15.0f } };
        data.extras = juce::ValueTree ("Extras");
        // Writes the file behind the browser's back with -15 in place of -21. Had the load used
        // values remembered from the first save, the check below would see -21.
        writeStampedPreset (manager(), fileOf ("Rewritten"), std::move (data));
    }
    pressRow ("Rewritten");
    EXPECT_FALSE (browser().statusIsError());
    EXPECT_FLOAT_EQ (plainValue (processor, "cpThresh"), -15.0f);

    // A damaged file is refused, the settings stay, and the file can still be deleted.
    ASSERT_TRUE (fileOf ("Damaged").replaceWithText ("<QuillmerePreset format=\"1\""));
    // The text stops inside its opening tag, so it cannot be parsed. The check for -15 shows that
    // the preset loaded before it is still in force.
    pressRow ("Damaged");
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_EQ (manager().currentName(), "Rewritten");
    EXPECT_FLOAT_EQ (plainValue (processor, "cpThresh"), -15.0f);
    // The failed load still selected the row, so Rename and Delete act on "Damaged" while
    // "Rewritten" stays current. Rename is refused and keeps its mode open, hence the cancel.
    click (Button::rename);
    type (browser().nameField(), "Repaired");
    click (Button::confirm);
    EXPECT_TRUE (browser().statusIsError());
    EXPECT_EQ (browser().mode(), Mode::rename);
    click (Button::cancel);
    click (Button::remove);
    // Deleting works where loading and renaming did not, so a user can get rid of a broken preset
    // from the browser.
    click (Button::confirm);
    EXPECT_FALSE (browser().statusIsError()) << browser().statusMessage();
    EXPECT_FALSE (fileOf ("Damaged").exists());
    EXPECT_EQ (listedNames().indexOf ("Damaged"), -1);

    // A folder now stands where a preset file was: delete refuses and says where.
    blockWithFolder (fileOf ("Blocked"));
    pressRow ("Blocked");
    EXPECT_TRUE (browser().statusIsError());
    click (Button::remove);
    click (Button::confirm);
    // The message carries the full path, so the user can find what is in the way.
    EXPECT_EQ (browser().statusMessage(), "Cannot delete " + fileOf ("Blocked").getFullPathName());
    EXPECT_TRUE (browser().statusIsError());
    // The folder's content must survive, which shows that the delete does not recurse into a
    // folder found in a preset's place.
    EXPECT_TRUE (fileOf ("Blocked").getChildFile ("inside.txt").existsAsFile());
}
