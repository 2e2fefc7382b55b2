/*
 * Drives the preset manager of a real processor against a scratch library folder and checks its
 * results, its list, the processor's state and the files on disk. Library operations answer with a
 * code, a message and the key of the preset concerned, which the tests compare with what the
 * folder then holds. Files can also be written past the manager, and a rescan has to follow before
 * their keys are used. Several tests make an operation fail and check that the old file, the
 * current preset and the favourites stay as they were. Others start a second processor to show
 * that the saved state lives on disk.
 */
#include "PresetTestSupport.h"

#include "plugin/PresetHooks.h"

#include <vector>

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
using Scope = PresetManager::Scope;

// Every file and folder, hidden ones included, so a left-over temporary file counts.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    // The sort respects letter case, and the expected lists depend on it: capitals come before
    // small letters, so Other.qmpreset stands ahead of favourites.xml, and a space comes before a
    // dot, so Name (2).qmpreset stands ahead of Name.qmpreset.
    names.sort (false);
    return names;
}

// Recognises a temporary file by its name alone: a leading dot or the ending .tmp. If the writer's
// naming changes, this check has to follow.
bool holdsTemporaryFile (const juce::File& folder)
{
    for (const auto& name : namesIn (folder))
        if (name.startsWithChar ('.') || name.endsWith (".tmp"))
            return true;
    return false;
}

// A non-empty folder standing where a file should be: neither a rename nor a delete
// gets through it, even for a user whose rights ignore read-only flags.
void blockWithFolder (const juce::File& file)
{
    // The file has to go first, because a folder cannot be created where a file of that name
    // stands. An ASSERT that fails here ends this helper and not the calling test.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    // The content makes the folder non-empty, and reading it back later as kept shows that a
    // failed operation did not touch it.
    ASSERT_TRUE (file.getChildFile ("inside.txt").replaceWithText ("kept"));
}

// Adds helpers to the shared library fixture for building preset texts, writing files past the
// manager and reading them back.
class PresetLibraryTest : public ProductLibraryTest
{
protected:
    static PresetInfo info (const juce::String& name, const juce::String& category = {},
                            const juce::String& description = {})
    {
        PresetInfo i;
        i.name = name;
        i.category = category;
        i.description = description;
        return i;
    }

    // A preset file written directly, as another instance or another machine would leave it.
    juce::File writeFile (const juce::File& file, const PresetInfo& texts,
                          std::map<juce::String, float> values = { { "cpThresh", -30.0f } },
                          juce::ValueTree extras = juce::ValueTree ("Extras"))
    {
        PresetData data;
        data.info = texts;
        data.parameters = std::move (values);
        data.extras = extras;
        return writeStampedPreset (manager(), file, std::move (data));
    }

    // Keys are built from the file name and not from the preset's name, so a key stays the same
    // when a new name leads to the same file name.
    juce::String keyOf (const juce::String& fileName) const { return userKeyPrefix + fileName; }

    // EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a value.
    // After a failed read the caller still gets an object, with the failure already recorded.
    PresetData read (const juce::File& file)
    {
        PresetData data;
        juce::String message;
        EXPECT_TRUE (readPresetFile (file, manager().expectation(), data, message)) << message;
        return data;
    }

    juce::StringArray listedNames (const juce::String& search, const juce::String& category, Scope scope)
    {
        juce::StringArray names;
        // filteredIndices gives positions in entries(), so both calls have to see the same list; a
        // rescan between them could make the positions point at other presets.
        for (const int i : manager().filteredIndices (search, category, scope))
            names.add (manager().entries()[static_cast<size_t> (i)].info.name);
        return names;
    }
};
} // namespace

TEST_F (PresetLibraryTest, SaveAsWritesACleanedUserPresetAndMakesItCurrent)
{
    setPlain (processor, "cpThresh", -22.0f);
    setPlain (processor, "intensity", 35.0f);
    ASSERT_TRUE (manager().loadFactory (2).ok());
    setPlain (processor, "b2Gain", 3.0f);
    ASSERT_TRUE (manager().isModified());
    // Loading another preset over unsaved changes is what leaves pending edits behind. This gives
    // the save below something to clear.
    ASSERT_TRUE (manager().loadFactory (3).ok());
    ASSERT_TRUE (manager().hasPendingEdits());

    // Set again because the factory presets loaded since then may have changed it. The intensity
    // is not set again, yet 35 is expected in the file: factory presets leave that parameter
    // alone.
    setPlain (processor, "cpThresh", -22.0f);
    // The name loses its tab and extra spaces and becomes Warm Take, the empty category becomes
    // User, and the 700 letters of the description are cut to 600.
    auto texts = info ("  Warm \t  Take ", "", juce::String::repeatedString ("d", 700));
    texts.intendedUse = "  Close vocals  ";
    const auto result = manager().saveAs (texts, false);

    ASSERT_TRUE (result.ok()) << result.message;
    EXPECT_EQ (result.message, "Saved \"Warm Take\"");
    EXPECT_EQ (result.key, "user:Warm Take.qmpreset");
    EXPECT_EQ (manager().currentKey(), result.key);
    EXPECT_EQ (manager().currentName(), "Warm Take");
    EXPECT_TRUE (manager().canSave());
    EXPECT_FALSE (manager().isModified());
    EXPECT_FALSE (manager().hasPendingEdits());
    EXPECT_EQ (processor.parameterState().state.getProperty ("presetKey").toString(), result.key);
    // A user preset has no place in the factory table, so the program number is -1 and the key
    // alone identifies it.
    EXPECT_EQ (static_cast<int> (processor.parameterState().state.getProperty ("program")), -1);
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ("Warm Take.qmpreset"));

    const auto saved = read (scratch.child ("Warm Take.qmpreset"));
    EXPECT_EQ (saved.info.name, "Warm Take");
    EXPECT_EQ (saved.info.category, "User");
    EXPECT_EQ (saved.info.description.length(), 600);
    EXPECT_EQ (saved.info.intendedUse, "Close vocals");
    EXPECT_NEAR (saved.parameters.at ("cpThresh"), -22.0f, 1.0e-4f);
    EXPECT_NEAR (saved.parameters.at ("intensity"), 35.0f, 1.0e-4f);
    // These two ids are left out on saving as well as skipped on reading, so a preset carries no
    // state for them.
    EXPECT_EQ (saved.parameters.count ("bypass"), 0u);
    EXPECT_EQ (saved.parameters.count ("monitor"), 0u);
    // The new preset is listed although the test calls no rescan, so saving has to bring the list
    // up to date itself.
    ASSERT_NE (manager().findEntry (result.key), nullptr);
}

TEST_F (PresetLibraryTest, SaveAsResolvesNameAndFileNameClashes)
{
    ASSERT_TRUE (manager().saveAs (info ("Name"), false).ok());

    // Same name in other letters: refused, unless overwriting, which writes that very file.
    const auto refused = manager().saveAs (info ("NAME"), false);
    EXPECT_EQ (refused.code, ResultCode::nameExists);
    EXPECT_EQ (refused.message, "A user preset named \"NAME\" already exists.");
    EXPECT_EQ (manager().currentKey(), "user:Name.qmpreset");

    setPlain (processor, "cpRatio", 6.0f);
    // Overwriting goes by the preset whose name matches without regard to letter case. The file
    // and its key stay Name.qmpreset, while the name inside becomes NAME.
    const auto overwritten = manager().saveAs (info ("NAME", "Vox"), true);
    ASSERT_TRUE (overwritten.ok()) << overwritten.message;
    EXPECT_EQ (overwritten.key, "user:Name.qmpreset");
    EXPECT_EQ (read (scratch.child ("Name.qmpreset")).info.name, "NAME");
    EXPECT_NEAR (read (scratch.child ("Name.qmpreset")).parameters.at ("cpRatio"), 6.0f, 1.0e-4f);

    // Different names, one file name: numbered after a space.
    for (const auto* name : { "Name?", "Name:", "Na/me" })
        ASSERT_TRUE (manager().saveAs (info (name), false).ok()) << name;
    // Name?, Name: and Na/me lead to the file name Name once the forbidden characters are gone.
    // That one is taken, so they get (2), (3) and (4) in the order of saving. The names inside the
    // files stay different, which is why none of them is refused as a name clash.
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "Name (2).qmpreset", "Name (3).qmpreset",
                                                             "Name (4).qmpreset", "Name.qmpreset" }));
    EXPECT_EQ (manager().currentKey(), "user:Name (4).qmpreset");
    EXPECT_EQ (read (scratch.child ("Name (4).qmpreset")).info.name, "Na/me");

    // The name is judged after cleaning, so spaces, tabs and line breaks count as no name. Nothing
    // is written for them, and the folder still holds four files afterwards.
    for (const auto* empty : { "", "   ", "\t\n" })
    {
        const auto r = manager().saveAs (info (empty), false);
        EXPECT_EQ (r.code, ResultCode::invalidInput);
        EXPECT_EQ (r.message, "Enter a name.");
    }
    EXPECT_EQ (namesIn (scratch.get()).size(), 4);
}

TEST_F (PresetLibraryTest, TypedNamesNeverLeaveTheLibraryFolder)
{
    struct Case { const char* name; const char* file; };
    // Separators and leading dots both go: ../../escape turns into ....escape and then escape.
    // Dots inside a name stay, as in a..b, while "trail. . " loses its dots and spaces at the end
    // until a letter is reached.
    for (const auto& c : { Case { "../../escape", "escape.qmpreset" }, Case { "..\\..\\back", "back.qmpreset" },
                           Case { "/etc/passwd", "etcpasswd.qmpreset" }, Case { "~", "~.qmpreset" },
                           Case { "~/home", "~home.qmpreset" }, Case { "...", "Preset.qmpreset" },
                           Case { "con", "_con.qmpreset" }, Case { "Lpt1.mix", "_Lpt1.mix.qmpreset" },
                           Case { "a..b", "a..b.qmpreset" }, Case { "trail. . ", "trail.qmpreset" } })
    {
        const auto r = manager().saveAs (info (c.name), false);
        ASSERT_TRUE (r.ok()) << c.name << ": " << r.message;
        EXPECT_EQ (r.key, keyOf (c.file)) << c.name;
        // Joined by hand: getChildFile would read a leading "~" as the home folder.
        const juce::File file (scratch.get().getFullPathName() + juce::File::getSeparatorString() + c.file);
        EXPECT_TRUE (file.existsAsFile()) << c.name;
        // The name inside the file keeps the characters that the file name had to give up; it goes
        // through the text cleaning but not through the file name rules.
        EXPECT_EQ (read (file).info.name, cleanPresetText (c.name));
    }
    // Ten cases and ten names directly in the folder: no two cases fell together on one file, and
    // none went elsewhere.
    EXPECT_EQ (namesIn (scratch.get()).size(), 10);
}

TEST_F (PresetLibraryTest, SaveOverwritesTheCurrentUserPresetKeepingItsTexts)
{
    // A new instance starts on the factory preset Default, so there is no user file that save()
    // could write to.
    auto factorySave = manager().save();
    EXPECT_EQ (factorySave.code, ResultCode::readOnly);
    EXPECT_EQ (factorySave.message, "Factory presets are read-only. Use Save As.");
    EXPECT_FALSE (manager().canSave());

    auto texts = info ("Keeper", "Natural", "Described");
    texts.author = "Someone";
    writeFile (scratch.child ("Keeper.qmpreset"), texts);
    manager().rescan();
    ASSERT_TRUE (manager().loadPreset (keyOf ("Keeper.qmpreset")).ok());
    ASSERT_TRUE (manager().canSave());

    setPlain (processor, "cpThresh", -12.0f);
    ASSERT_TRUE (manager().isModified());
    const auto saved = manager().save();
    ASSERT_TRUE (saved.ok()) << saved.message;
    EXPECT_EQ (saved.message, "Saved \"Keeper\"");
    EXPECT_FALSE (manager().isModified());

    const auto data = read (scratch.child ("Keeper.qmpreset"));
    // save() takes no texts, so category, description and author must come from the stored preset
    // and be written back together with the new settings.
    EXPECT_EQ (data.info.category, "Natural");
    EXPECT_EQ (data.info.description, "Described");
    EXPECT_EQ (data.info.author, "Someone");
    EXPECT_NEAR (data.parameters.at ("cpThresh"), -12.0f, 1.0e-4f);
    // The file was first written with empty extras. The AB child is there now because saving adds
    // the product's own state to the parameters.
    EXPECT_TRUE (data.extras.getChildWithName ("AB").isValid());

    // The file went away behind the manager's back.
    ASSERT_TRUE (scratch.child ("Keeper.qmpreset").deleteFile());
    manager().rescan();
    const auto gone = manager().save();
    // Saving does not bring a vanished file back under its old name. The key stays current
    // nevertheless, and the message points to Save As.
    EXPECT_EQ (gone.code, ResultCode::notFound);
    EXPECT_EQ (gone.message, "The preset file no longer exists. Use Save As.");
    EXPECT_EQ (manager().currentKey(), keyOf ("Keeper.qmpreset"));
}

TEST_F (PresetLibraryTest, FailedSaveKeepsTheOldFileTheCurrentPresetAndNoTemporaryFile)
{
    ASSERT_TRUE (manager().saveAs (info ("Solid"), false).ok());
    ASSERT_TRUE (manager().saveAs (info ("Other"), false).ok());
    const auto solid = scratch.child ("Solid.qmpreset");
    const auto before = solid.loadFileAsString();

    // Success replaces the file whole.
    ASSERT_TRUE (manager().loadPreset (keyOf ("Solid.qmpreset")).ok());
    setPlain (processor, "cpThresh", -40.0f);
    ASSERT_TRUE (manager().save().ok());
    EXPECT_NE (solid.loadFileAsString(), before);
    EXPECT_NEAR (read (solid).parameters.at ("cpThresh"), -40.0f, 1.0e-4f);
    EXPECT_FALSE (holdsTemporaryFile (scratch.get()));

    // Failure: the target cannot be replaced; nothing changes and nothing is left behind.
    blockWithFolder (solid);
    // A new edit after the last good save, so that isModified() has something to keep. If the
    // manager took over the saved state before the write had succeeded, the check below would find
    // the preset unmodified.
    setPlain (processor, "cpThresh", -10.0f);
    const auto failed = manager().save();
    EXPECT_EQ (failed.code, ResultCode::writeFailed);
    EXPECT_EQ (failed.message, "Cannot replace " + solid.getFullPathName());
    EXPECT_EQ (manager().currentKey(), keyOf ("Solid.qmpreset"));
    EXPECT_TRUE (manager().isModified());
    EXPECT_EQ (solid.getChildFile ("inside.txt").loadFileAsString(), "kept");
    EXPECT_FALSE (holdsTemporaryFile (scratch.get()));
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "Other.qmpreset", "Solid.qmpreset" }));
}

TEST_F (PresetLibraryTest, RenameRewritesOrMovesTheFileAndCarriesTheFavourite)
{
    writeFile (scratch.child ("Take1.qmpreset"), info ("Take1", "Vox"), { { "cpThresh", -30.0f } });
    writeFile (scratch.child ("Other.qmpreset"), info ("Other"));
    manager().rescan();
    ASSERT_TRUE (manager().loadPreset (keyOf ("Take1.qmpreset")).ok());
    manager().setFavourite (keyOf ("Take1.qmpreset"), true);

    // The current settings are not saved by a rename.
    setPlain (processor, "cpThresh", -5.0f);

    // Same file name: the file is rewritten in place.
    auto same = manager().renamePreset (keyOf ("Take1.qmpreset"), "Take:1");
    // Take:1 loses its colon in the file name and gives Take1 again, so the key does not change
    // and the favourite and the current preset need not follow.
    ASSERT_TRUE (same.ok()) << same.message;
    EXPECT_EQ (same.message, "");
    EXPECT_EQ (same.key, keyOf ("Take1.qmpreset"));
    EXPECT_EQ (read (scratch.child ("Take1.qmpreset")).info.name, "Take:1");
    EXPECT_EQ (manager().currentName(), "Take:1");

    // New file name: written, the old one deleted, key, favourite and current follow.
    const auto moved = manager().renamePreset (keyOf ("Take1.qmpreset"), "  Lead   Vocal ");
    ASSERT_TRUE (moved.ok()) << moved.message;
    EXPECT_EQ (moved.key, keyOf ("Lead Vocal.qmpreset"));
    // favourites.xml lives in the library folder and is there because of the mark set above.
    // Take1.qmpreset must be gone, or the next scan would list the preset twice.
    EXPECT_EQ (namesIn (scratch.get()),
               juce::StringArray ({ "Lead Vocal.qmpreset", "Other.qmpreset", "favourites.xml" }));
    const auto data = read (scratch.child ("Lead Vocal.qmpreset"));
    EXPECT_EQ (data.info.name, "Lead Vocal");
    EXPECT_EQ (data.info.category, "Vox");
    // This is the value first written to the file. The edit to -5 lives in the processor and must
    // not slip into the file through a rename.
    EXPECT_NEAR (data.parameters.at ("cpThresh"), -30.0f, 1.0e-4f);

    EXPECT_EQ (manager().currentKey(), moved.key);
    EXPECT_EQ (manager().currentName(), "Lead Vocal");
    EXPECT_EQ (processor.parameterState().state.getProperty ("presetKey").toString(), moved.key);
    EXPECT_TRUE (manager().isFavourite (moved.key));
    EXPECT_FALSE (manager().isFavourite (keyOf ("Take1.qmpreset")));
    // Read from disk and not from the manager's memory, so it shows that the moved mark was stored
    // and the old key dropped.
    EXPECT_EQ (readFavourites (manager().favouritesFile()), juce::StringArray (moved.key));
    ASSERT_NE (manager().findEntry (moved.key), nullptr);
    EXPECT_EQ (manager().findEntry (keyOf ("Take1.qmpreset")), nullptr);
    EXPECT_FALSE (holdsTemporaryFile (scratch.get()));
}

TEST_F (PresetLibraryTest, RenameRefusalsHaveTheirMessagesAndChangeNothing)
{
    writeFile (scratch.child ("Mine.qmpreset"), info ("Mine"));
    writeFile (scratch.child ("Taken.qmpreset"), info ("Taken"));
    manager().rescan();
    const auto files = namesIn (scratch.get());

    // tAKEN differs from Taken in letter case alone and still clashes. The later rename to MINE
    // matches just the preset being renamed, so the search for clashes has to leave that one out.
    struct Case { juce::String key, name; ResultCode code; juce::String message; };
    const std::vector<Case> cases {
        { "user:Nothing.qmpreset", "X", ResultCode::notFound, "The preset no longer exists." },
        { "factory:Default", "X", ResultCode::readOnly, "Factory presets cannot be renamed." },
        { "user:Mine.qmpreset", " \t ", ResultCode::invalidInput, "Enter a name." },
        { "user:Mine.qmpreset", "tAKEN", ResultCode::nameExists, "A user preset named \"tAKEN\" already exists." },
    };
    for (const auto& c : cases)
    {
        const auto r = manager().renamePreset (c.key, c.name);
        EXPECT_EQ (r.code, c.code) << c.name;
        EXPECT_EQ (r.message, c.message) << c.name;
    }
    EXPECT_EQ (namesIn (scratch.get()), files);

    // Renaming to its own name in other letters is no clash.
    EXPECT_TRUE (manager().renamePreset ("user:Mine.qmpreset", "MINE").ok());

    // A file damaged since the list was read is refused with the reader's message.
    ASSERT_TRUE (scratch.child ("Taken.qmpreset").replaceWithText ("<QuillmerePreset format=\"1\"><Info name=\"x\"></Parameters>"));
    // The expected text comes from the reader itself. The test then does not depend on the XML
    // parser's wording and shows that the rename passes the message on unchanged.
    PresetData ignored;
    juce::String expected;
    readPresetFile (scratch.child ("Taken.qmpreset"), manager().expectation(), ignored, expected);
    const auto damaged = manager().renamePreset ("user:Taken.qmpreset", "Fresh");
    EXPECT_EQ (damaged.code, ResultCode::invalidInput);
    EXPECT_EQ (damaged.message, expected);
    EXPECT_TRUE (expected.startsWith ("The file is damaged or not a preset (")) << expected;
    // The old file has to be read before a new one is written, so an unreadable preset leaves no
    // copy under the new name.
    EXPECT_FALSE (scratch.child ("Fresh.qmpreset").exists());
}

TEST_F (PresetLibraryTest, RenameWhoseWriteFailsKeepsTheOldFile)
{
    // 64 four-byte characters make a file name longer than most file systems allow.
    const auto longName = juce::String::repeatedString (juce::String::charToString (0x1d11e), 64);
    // The 64 characters are within the limit for names, so cleaning does not shorten them. In
    // UTF-8 they take 64 times 4 = 256 bytes, one more than the 255 that many file systems allow,
    // even before the extension is added.
    const auto probe = scratch.child (presetFileNameFor (longName) + presetExtension);
    // Some file systems count UTF-16 units instead, where the characters take 128 and fit. The
    // failure cannot be produced there, so the test tries the name first and skips itself when it
    // works.
    if (probe.replaceWithText ("probe"))
    {
        probe.deleteFile();
        GTEST_SKIP() << "this file system accepts names of " << probe.getFileName().getNumBytesAsUTF8() << " bytes";
    }

    writeFile (scratch.child ("Short.qmpreset"), info ("Short"));
    manager().rescan();
    ASSERT_TRUE (manager().loadPreset (keyOf ("Short.qmpreset")).ok());
    manager().setFavourite (keyOf ("Short.qmpreset"), true);
    const auto before = scratch.child ("Short.qmpreset").loadFileAsString();

    const auto r = manager().renamePreset (keyOf ("Short.qmpreset"), longName);
    EXPECT_EQ (r.code, ResultCode::writeFailed);
    EXPECT_EQ (r.message, "Cannot write " + probe.getFullPathName());
    // The old file may be deleted once the new one is written and not before. Here the write
    // fails, so the file, the key and the favourite must be as they were.
    EXPECT_EQ (scratch.child ("Short.qmpreset").loadFileAsString(), before);
    EXPECT_EQ (manager().currentKey(), keyOf ("Short.qmpreset"));
    EXPECT_TRUE (manager().isFavourite (keyOf ("Short.qmpreset")));
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "Short.qmpreset", "favourites.xml" }));

    // Save As reports the same way and keeps the current preset.
    const auto saved = manager().saveAs (info (longName), false);
    EXPECT_EQ (saved.code, ResultCode::writeFailed);
    EXPECT_EQ (manager().currentKey(), keyOf ("Short.qmpreset"));
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ({ "Short.qmpreset", "favourites.xml" }));
}

TEST_F (PresetLibraryTest, DeleteRemovesTheFileTheFavouriteAndTheCurrentPreset)
{
    writeFile (scratch.child ("Doomed.qmpreset"), info ("Doomed"));
    writeFile (scratch.child ("Stays.qmpreset"), info ("Stays"));
    manager().rescan();
    ASSERT_TRUE (manager().loadPreset (keyOf ("Doomed.qmpreset")).ok());
    manager().setFavourite (keyOf ("Doomed.qmpreset"), true);
    manager().setFavourite (keyOf ("Stays.qmpreset"), true);

    const auto factory = manager().deletePreset ("factory:Default");
    EXPECT_EQ (factory.code, ResultCode::readOnly);
    EXPECT_EQ (factory.message, "Factory presets cannot be deleted.");
    const auto unknown = manager().deletePreset ("user:Nothing.qmpreset");
    EXPECT_EQ (unknown.code, ResultCode::notFound);
    EXPECT_EQ (unknown.message, "The preset no longer exists.");

    const auto r = manager().deletePreset (keyOf ("Doomed.qmpreset"));
    ASSERT_TRUE (r.ok()) << r.message;
    EXPECT_FALSE (scratch.child ("Doomed.qmpreset").exists());
    EXPECT_EQ (manager().findEntry (keyOf ("Doomed.qmpreset")), nullptr);
    // With the current preset deleted there is no key left and nothing to compare the settings
    // with, so the modified mark is off and saving is not offered.
    EXPECT_EQ (manager().currentKey(), "");
    EXPECT_FALSE (manager().isModified());
    EXPECT_FALSE (manager().canSave());
    EXPECT_EQ (processor.parameterState().state.getProperty ("presetKey").toString(), "");
    // Deleting has to take the mark out of the stored list too, or a later preset with the same
    // file name would turn up as a favourite.
    EXPECT_EQ (readFavourites (manager().favouritesFile()), juce::StringArray (keyOf ("Stays.qmpreset")));

    // With no preset current, save points to Save As.
    EXPECT_EQ (manager().save().code, ResultCode::readOnly);

    // Something that is no longer a file is not deleted.
    const auto stays = scratch.child ("Stays.qmpreset");
    blockWithFolder (stays);
    // No rescan has run since the folder took the file's place, so the manager still goes by its
    // old entry. The delete fails on disk and must leave the mark alone.
    const auto blocked = manager().deletePreset (keyOf ("Stays.qmpreset"));
    EXPECT_EQ (blocked.code, ResultCode::writeFailed);
    EXPECT_EQ (blocked.message, "Cannot delete " + stays.getFullPathName());
    EXPECT_TRUE (stays.getChildFile ("inside.txt").existsAsFile());
    EXPECT_TRUE (manager().isFavourite (keyOf ("Stays.qmpreset")));
}

TEST_F (PresetLibraryTest, ImportNumbersClashingNamesAndLoadsTheCopy)
{
    ScratchFolder elsewhere;
    // The file carries a value for bypass, which this product does not take from presets. After
    // the import bypass still reads 0, while the threshold has changed to -33.
    const auto source = writeFile (elsewhere.child ("shared.qmpreset"), info ("Warm Take", ""),
                                   { { "cpThresh", -33.0f }, { "bypass", 1.0f } });
    writeFile (scratch.child ("Warm Take.qmpreset"), info ("warm take"));
    manager().rescan();

    const auto first = manager().importPreset (source);
    ASSERT_TRUE (first.ok()) << first.message;
    // The clash is found without regard to letter case, so warm take in the library pushes Warm
    // Take to (2). The number becomes part of the preset's name and not just of its file name.
    EXPECT_EQ (first.message, "Imported \"Warm Take (2)\"");
    EXPECT_EQ (first.key, keyOf ("Warm Take (2).qmpreset"));
    EXPECT_EQ (manager().currentKey(), first.key);
    EXPECT_EQ (manager().currentName(), "Warm Take (2)");
    EXPECT_NEAR (plainValue (processor, "cpThresh"), -33.0f, 1.0e-4f);
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
    EXPECT_EQ (read (scratch.child ("Warm Take (2).qmpreset")).info.category, "User");

    const auto second = manager().importPreset (source);
    ASSERT_TRUE (second.ok()) << second.message;
    EXPECT_EQ (second.message, "Imported \"Warm Take (3)\"");
    EXPECT_EQ (namesIn (scratch.get()),
               juce::StringArray ({ "Warm Take (2).qmpreset", "Warm Take (3).qmpreset", "Warm Take.qmpreset" }));
    EXPECT_EQ (namesIn (elsewhere.get()), juce::StringArray ("shared.qmpreset"));

    // A name at the length limit keeps its number when read back.
    const auto longName = juce::String::repeatedString ("x", 64);
    const auto longSource = writeFile (elsewhere.child ("long.qmpreset"), info (longName));
    ASSERT_TRUE (manager().importPreset (longSource).ok());
    const auto numbered = manager().importPreset (longSource);
    ASSERT_TRUE (numbered.ok()) << numbered.message;
    // The ending, a space and (2), takes 4 characters, so the name is first cut to 64 - 4 = 60.
    // Added to the full 64, the ending would be lost when the reader cuts the name to 64.
    EXPECT_EQ (manager().currentName(), juce::String::repeatedString ("x", 60) + " (2)");
    EXPECT_EQ (manager().findEntry (numbered.key)->info.name, manager().currentName());
}

TEST_F (PresetLibraryTest, ImportRefusesUnreadableFilesAndChangesNothing)
{
    ScratchFolder elsewhere;
    const auto damaged = elsewhere.child ("damaged.qmpreset");
    // The preset is complete and stamped before it is cut in half, so the damage is the one reason
    // left for a refusal.
    const auto text = presetFileText ([&]
    {
        PresetData d;
        d.info.name = "Broken";
        d.parameters = { { "cpThresh", -20.0f } };
        stampProduct (d, manager().product().id, manager().product().productName);
        return d;
    }());
    ASSERT_TRUE (damaged.replaceWithText (text.substring (0, text.length() / 2)));

    // Runs JUCE's XML parser on the same text to learn the wording to expect. The import message
    // carries the first line of that error, so the rest is dropped here.
    juce::XmlDocument parser (damaged.loadFileAsString());
    ASSERT_TRUE (parser.getDocumentElement() == nullptr);
    const auto parserError = juce::StringArray::fromLines (parser.getLastParseError())[0];
    ASSERT_TRUE (parserError.isNotEmpty());

    struct Case { juce::File file; juce::String message; };
    for (const auto& c : { Case { damaged, "The file is damaged or not a preset (" + parserError + ")." },
                           Case { elsewhere.child ("missing.qmpreset"),
                                  "File not found: " + elsewhere.child ("missing.qmpreset").getFullPathName() } })
    {
        const auto r = manager().importPreset (c.file);
        EXPECT_EQ (r.code, ResultCode::invalidInput);
        EXPECT_EQ (r.message, c.message);
    }
    EXPECT_EQ (manager().currentKey(), "factory:Default");
    EXPECT_TRUE (namesIn (scratch.get()).isEmpty());
}

TEST_F (PresetLibraryTest, ImportRefusesADamagedEmbeddedFileAndWritesNothing)
{
    // The count in front of the data decides what the framework's decoder allocates: a
    // negative one threw out of the manager, a huge one wrote that many bytes. A good
    // resource before the damaged one must not be written either.
    ScratchFolder elsewhere;
    // The text starts with a byte count and a dot, followed by characters that carry six bits
    // each. In 4.AAAA the count looks plausible, but four characters give 24 bits, three bytes
    // instead of four, so the data is too short for its own count.
    for (const juce::String data : { "-2.AAAA", "30000000.AAAA", "4.AAAA" })
    {
        PresetData preset;
        preset.info = info ("Carrier");
        preset.parameters = { { "cpThresh", -20.0f } };
        // The order matters: good comes first, so an import that decoded and wrote one resource at
        // a time would already have written it on reaching bad.
        for (const auto& [id, text] : { std::pair<const char*, juce::String> { "good", juce::MemoryBlock ("fine", 4).toBase64Encoding() },
                                        std::pair<const char*, juce::String> { "bad", data } })
        {
            juce::ValueTree resource ("Resource");
            resource.setProperty ("id", id, nullptr);
            resource.setProperty ("fileName", juce::String (id) + ".wav", nullptr);
            resource.setProperty ("data", text, nullptr);
            preset.resources.appendChild (resource, nullptr);
        }
        const auto file = writeStampedPreset (manager(), elsewhere.child ("carrier.qmpreset"), preset);

        const auto r = manager().importPreset (file);
        EXPECT_EQ (r.code, ResultCode::invalidInput) << data;
        EXPECT_EQ (r.message, "The preset's embedded file \"bad.wav\" is damaged.") << data;
        EXPECT_TRUE (namesIn (scratch.get()).isEmpty()) << data;
        EXPECT_EQ (manager().currentKey(), "factory:Default");
    }
}

TEST_F (PresetLibraryTest, ExportedFactoryPresetImportsBackAsAUserPreset)
{
    ScratchFolder elsewhere;
    const int index = manager().findFactory ("Broadcast");
    ASSERT_GE (index, 0);

    const auto exported = manager().exportPreset ("factory:Broadcast", elsewhere.child ("broadcast"));
    ASSERT_TRUE (exported.ok()) << exported.message;
    const auto file = elsewhere.child ("broadcast.qmpreset");
    EXPECT_EQ (exported.message, "Exported to " + file.getFullPathName());
    // An export reports the key of the exported preset and does not load it, so Default stays
    // current.
    EXPECT_EQ (exported.key, "factory:Broadcast");
    EXPECT_EQ (manager().currentKey(), "factory:Default");

    const auto data = read (file);
    EXPECT_EQ (data.info.name, "Broadcast");
    EXPECT_EQ (data.info.category, "Podcast & Spoken");
    EXPECT_EQ (data.info.author, "Quillmere");
    // A factory export holds neither intensity nor extras, in line with factory presets leaving
    // intensity alone when they are loaded.
    EXPECT_EQ (data.parameters.count ("intensity"), 0u);
    EXPECT_EQ (data.extras.getNumChildren(), 0);

    const auto imported = manager().importPreset (file);
    ASSERT_TRUE (imported.ok()) << imported.message;
    // The factory preset of the same name causes no number here, since clashes are looked for
    // among user presets. The second import further down meets the first copy and becomes
    // Broadcast (2).
    EXPECT_EQ (imported.key, keyOf ("Broadcast.qmpreset"));
    EXPECT_EQ (manager().currentName(), "Broadcast");
    EXPECT_EQ (manager().currentKind(), PresetKind::user);

    // The user copy sounds like the factory preset.
    const auto& preset = manager().factoryPresets()[static_cast<size_t> (index)];
    // JUCE parameters report their value on a scale from 0 to 1, so it is converted to plain units
    // first. The expected value comes from the factory table and not from the exported file, so a
    // value lost on the way out would show up too.
    for (auto* p : manager().presetParameters (true))
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue()), PresetManager::factoryValue (preset, *p), 1.0e-4f)
            << p->getParameterID();

    const auto again = manager().importPreset (file);
    ASSERT_TRUE (again.ok());
    EXPECT_EQ (manager().currentName(), "Broadcast (2)");
}

TEST_F (PresetLibraryTest, ExportAddsTheExtensionInAnyCaseAndReportsLeftOutFiles)
{
    ScratchFolder elsewhere;
    struct Case { juce::String destination, written; };
    // The extension is compared without regard to letter case, so Upper.QMPRESET stays as typed.
    // Another ending is kept and gets the extension after it, and missing folders such as deep/er
    // are created on the way.
    for (const auto& c : { Case { "plain", "plain.qmpreset" }, Case { "Upper.QMPRESET", "Upper.QMPRESET" },
                           Case { "mixed.QmPreset", "mixed.QmPreset" }, Case { "other.txt", "other.txt.qmpreset" },
                           Case { "deep/er/made.qmpreset", "deep/er/made.qmpreset" } })
    {
        const auto r = manager().exportPreset ("factory:Default", elsewhere.child (c.destination));
        ASSERT_TRUE (r.ok()) << r.message;
        EXPECT_EQ (r.message, "Exported to " + elsewhere.child (c.written).getFullPathName());
        EXPECT_TRUE (elsewhere.child (c.written).existsAsFile()) << c.written;
    }

    // A user preset whose extras name a file that is not there.
    juce::ValueTree extras ("Extras");
    juce::ValueTree reference ("Room");
    // These two properties make the child a reference to an outside file: an id and a full path.
    // The file behind the path does not exist.
    reference.setProperty ("qmResourceId", "ir1", nullptr);
    reference.setProperty ("qmResourcePath", elsewhere.child ("gone/room.wav").getFullPathName(), nullptr);
    extras.appendChild (reference, nullptr);
    writeFile (scratch.child ("Roomy.qmpreset"), info ("Roomy"), { { "cpThresh", -30.0f } }, extras);
    manager().rescan();

    const auto r = manager().exportPreset (keyOf ("Roomy.qmpreset"), elsewhere.child ("roomy.qmpreset"));
    ASSERT_TRUE (r.ok()) << r.message;
    // A reference that cannot be packed leads to a note and not to a failure. The note gives the
    // file name without its folder.
    EXPECT_EQ (r.message, "Exported to " + elsewhere.child ("roomy.qmpreset").getFullPathName()
                              + ". Not included (missing or too large): room.wav");
    EXPECT_EQ (read (elsewhere.child ("roomy.qmpreset")).info.name, "Roomy");

    const auto unknown = manager().exportPreset ("user:Nothing.qmpreset", elsewhere.child ("x.qmpreset"));
    EXPECT_EQ (unknown.code, ResultCode::notFound);
    EXPECT_EQ (unknown.message, "The preset no longer exists.");
    EXPECT_FALSE (holdsTemporaryFile (elsewhere.get()));
}

TEST_F (PresetLibraryTest, ReferencedFilesTravelInsideAnExportAndLandInTheResourcesFolder)
{
    ScratchFolder elsewhere;
    const auto sample = manager().resourcesFolder().getChildFile ("room.wav");
    // File::create() also makes missing parent folders, so the resources folder need not exist
    // before this line.
    ASSERT_TRUE (sample.create());
    ASSERT_TRUE (sample.replaceWithText ("RIFF impulse"));

    juce::ValueTree extras ("Extras");
    juce::ValueTree reference ("Room");
    reference.setProperty ("qmResourceId", "ir1", nullptr);
    reference.setProperty ("qmResourcePath", sample.getFullPathName(), nullptr);
    extras.appendChild (reference, nullptr);
    writeFile (scratch.child ("Roomy.qmpreset"), info ("Roomy"), { { "cpThresh", -30.0f } }, extras);
    manager().rescan();

    const auto exported = elsewhere.child ("roomy.qmpreset");
    const auto r = manager().exportPreset (keyOf ("Roomy.qmpreset"), exported);
    ASSERT_TRUE (r.ok()) << r.message;
    EXPECT_EQ (r.message, "Exported to " + exported.getFullPathName());
    EXPECT_EQ (read (exported).resources.getNumChildren(), 1);

    // With the original gone, the content read back below must have come from the exported file.
    // It also frees the name room.wav, so the import can use it again.
    ASSERT_TRUE (sample.deleteFile());
    const auto imported = manager().importPreset (exported);
    ASSERT_TRUE (imported.ok()) << imported.message;
    EXPECT_EQ (imported.key, keyOf ("Roomy (2).qmpreset"));

    const auto copy = manager().resourcesFolder().getChildFile ("room.wav");
    EXPECT_EQ (copy.loadFileAsString(), "RIFF impulse");
    const auto data = read (scratch.child ("Roomy (2).qmpreset"));
    // Once unpacked, the embedded data is dropped from the library's copy. The reference stays in
    // the extras, and its path leads to the file in the resources folder.
    EXPECT_EQ (data.resources.getNumChildren(), 0);
    EXPECT_EQ (data.extras.getChildWithName ("Room").getProperty ("qmResourcePath").toString(),
               copy.getFullPathName());
}

TEST_F (PresetLibraryTest, ExportFailuresAreReportedAndLeaveNothingBehind)
{
    ScratchFolder elsewhere;

    // A destination whose folder is a regular file.
    const auto blocker = elsewhere.child ("file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    const auto underFile = manager().exportPreset ("factory:Default", blocker.getChildFile ("x.qmpreset"));
    EXPECT_EQ (underFile.code, ResultCode::writeFailed);
    EXPECT_EQ (underFile.message, "Cannot create the folder " + blocker.getFullPathName());

    // An existing target that cannot be replaced keeps what it was.
    const auto busy = elsewhere.child ("busy.qmpreset");
    blockWithFolder (busy);
    const auto replaced = manager().exportPreset ("factory:Default", busy);
    EXPECT_EQ (replaced.code, ResultCode::writeFailed);
    // Here the folder is fine and the last step fails, so the message speaks of replacing. The
    // case before failed earlier, while creating the folder, and names that folder instead of the
    // target.
    EXPECT_EQ (replaced.message, "Cannot replace " + busy.getFullPathName());
    EXPECT_EQ (busy.getChildFile ("inside.txt").loadFileAsString(), "kept");
    EXPECT_EQ (namesIn (elsewhere.get()), juce::StringArray ({ "busy.qmpreset", "file" }));
}

TEST_F (PresetLibraryTest, ExportIntoAReadOnlyFolderFails)
{
    ScratchFolder elsewhere;
    const auto locked = elsewhere.child ("locked");
    ASSERT_TRUE (locked.createDirectory());
    ASSERT_TRUE (locked.setReadOnly (true));

    const auto probe = locked.getChildFile ("probe");
    // Some users and systems ignore the read-only mark on a folder. A plain create tells whether
    // the failure can happen at all; if not, the mark is removed again before the skip.
    if (probe.create().wasOk())
    {
        probe.deleteFile();
        locked.setReadOnly (false);
        GTEST_SKIP() << "this user may write into read-only folders (root); the folder-is-a-file case covers the failure";
    }

    const auto target = locked.getChildFile ("x.qmpreset");
    const auto r = manager().exportPreset ("factory:Default", target);
    EXPECT_EQ (r.code, ResultCode::writeFailed);
    EXPECT_EQ (r.message, "Cannot write " + target.getFullPathName());
    // Writing is allowed again before the test ends, so the mark does not hinder clearing the
    // folder. The two checks above are EXPECTs, which do not leave the function, so this line runs
    // even when they fail.
    locked.setReadOnly (false);
    EXPECT_TRUE (namesIn (locked).isEmpty());
}

TEST_F (PresetLibraryTest, CategoriesFollowTheProductOrderThenTheLibrary)
{
    // The files bring in Zeta, Late Night and Natural. Categories the product does not know follow
    // its six in alphabetical order, so Late Night comes before Zeta, and Natural is not listed a
    // second time.
    writeFile (scratch.child ("b.qmpreset"), info ("B", "Zeta"));
    writeFile (scratch.child ("a.qmpreset"), info ("A", "Late Night"));
    writeFile (scratch.child ("c.qmpreset"), info ("C", "Natural"));
    manager().rescan();

    EXPECT_EQ (manager().categories(),
               juce::StringArray ({ "Natural", "Controlled", "Podcast & Spoken", "Backing & Harmony", "Atmospheric",
                                    "Creative", "Late Night", "Zeta" }));
}

TEST_F (PresetLibraryTest, FilteredListMatchesWordsCategoryAndScopeInDisplayOrder)
{
    // The words blue and zebra stand side by side in Alpha Blue's description but in two different
    // fields of Beta. That separates a search for two words from a search for a quoted phrase.
    auto alpha = info ("Alpha Blue", "User", "a blue zebra crossing");
    alpha.author = "Moon Studio";
    auto beta = info ("Beta", "Late Night", "zebra");
    beta.intendedUse = "blue hour";
    writeFile (scratch.child ("Beta.qmpreset"), beta);
    writeFile (scratch.child ("Alpha Blue.qmpreset"), alpha);
    writeFile (scratch.child ("Gamma.qmpreset"), info ("Gamma Podcast", "Podcast & Spoken"));
    manager().rescan();
    // Marked in the order Beta, Broadcast, Default. The favourites scope lists Default, Broadcast,
    // Beta, so the display order decides and not the order of marking.
    manager().setFavourite ("user:Beta.qmpreset", true);
    manager().setFavourite ("factory:Broadcast", true);
    manager().setFavourite ("factory:Default", true);

    const juce::StringArray podcastFactory { "Podcast Voice", "Audiobook", "Broadcast", "Room Tamer" };
    auto podcastAll = podcastFactory;
    podcastAll.add ("Gamma Podcast");

    struct Case { const char* search; const char* category; Scope scope; juce::StringArray names; };
    // Words match without regard to letter case, and each has to occur somewhere in the preset's
    // texts, while the category has to match letter for letter. An empty search, an empty category
    // or an empty pair of quotes sets no condition.
    const std::vector<Case> cases {
        { "zebra", "", Scope::all, { "Alpha Blue", "Beta" } },
        { "  ZEBRA  ", "", Scope::all, { "Alpha Blue", "Beta" } },
        { "zebra moon", "", Scope::all, { "Alpha Blue" } },      // description and author
        { "blue zebra", "", Scope::all, { "Alpha Blue", "Beta" } }, // Beta: intended use and description
        { "\"blue zebra\"", "", Scope::all, { "Alpha Blue" } },   // one phrase
        { "\"\" zebra", "", Scope::all, { "Alpha Blue", "Beta" } },
        { "gamma podcast", "", Scope::all, { "Gamma Podcast" } },
        { "zebra", "", Scope::factory, {} },
        { "", "Podcast & Spoken", Scope::all, podcastAll },
        { "", "Podcast & Spoken", Scope::factory, podcastFactory },
        { "", "Podcast & Spoken", Scope::user, { "Gamma Podcast" } },
        { "", "podcast & spoken", Scope::all, {} },              // categories match exactly
        { "", "", Scope::user, { "Alpha Blue", "Beta", "Gamma Podcast" } },
        { "", "", Scope::favourites, { "Default", "Broadcast", "Beta" } },
        { "quillmere", "Late Night", Scope::all, {} },
        { "quillmere", "Podcast & Spoken", Scope::all, podcastFactory }, // factory author
    };
    for (const auto& c : cases)
        EXPECT_EQ (listedNames (c.search, c.category, c.scope), c.names)
            << "search '" << c.search << "' category '" << c.category << "' scope " << static_cast<int> (c.scope);
}

TEST_F (PresetLibraryTest, FullListPutsDefaultFirstThenCategoryGroupsThenUserPresets)
{
    writeFile (scratch.child ("u2.qmpreset"), info ("Take 10", "Natural"));
    writeFile (scratch.child ("u1.qmpreset"), info ("Take 2", "Zeta"));
    manager().rescan();

    const auto order = manager().categories();
    const auto& list = manager().entries();
    // Default stands at position 0, the other factory presets at 1 to 39 and the two user presets
    // at 40 and 41. The fixed numbers below have to change when a factory preset is added or
    // removed.
    const auto indices = manager().filteredIndices ("", "", Scope::all);
    ASSERT_EQ (indices.size(), list.size());

    EXPECT_EQ (list[static_cast<size_t> (indices.front())].key, "factory:Default");
    int lastGroup = -1;
    int lastIndex = -1;
    for (size_t i = 1; i < 40; ++i)
    {
        const auto& entry = list[static_cast<size_t> (indices[i])];
        ASSERT_EQ (entry.kind, PresetKind::factory) << i;
        const int group = order.indexOf (entry.info.category);
        ASSERT_GE (group, 0) << entry.info.name;
        // The category rank must not fall, and inside one category the factory index must rise.
        // When the rank goes up, the index may drop again.
        EXPECT_TRUE (group > lastGroup || (group == lastGroup && entry.factoryIndex > lastIndex)) << entry.info.name;
        lastGroup = group;
        lastIndex = entry.factoryIndex;
    }
    EXPECT_EQ (list[static_cast<size_t> (indices[1])].info.category, "Natural");
    EXPECT_EQ (list[static_cast<size_t> (indices[39])].info.category, "Creative");
    // User presets are not grouped by category here: Take 2 in Zeta comes before Take 10 in
    // Natural. Numbers inside names count by value, since a plain text comparison would put Take
    // 10 first.
    EXPECT_EQ (list[static_cast<size_t> (indices[40])].info.name, "Take 2");
    EXPECT_EQ (list[static_cast<size_t> (indices[41])].info.name, "Take 10");

    // With a category: its factory presets in table order, then its user presets.
    const auto natural = listedNames ("", "Natural", Scope::all);
    EXPECT_EQ (natural[0], "Barely Touched");
    EXPECT_EQ (natural[natural.size() - 1], "Take 10");
}

TEST_F (PresetLibraryTest, FavouritesPersistAcrossInstancesAndUnchangedMarksWriteNothing)
{
    EXPECT_FALSE (manager().isFavourite ("factory:Broadcast"));
    manager().setFavourite ("factory:Broadcast", true);
    manager().setFavourite ("factory:Audiobook", true);
    manager().setFavourite ("factory:Broadcast", false);
    manager().setFavourite ("factory:Telephone", true);
    EXPECT_TRUE (manager().isFavourite ("factory:Audiobook"));
    EXPECT_FALSE (manager().isFavourite ("factory:Broadcast"));

    const auto file = manager().favouritesFile();
    // Parsed directly and not through readFavourites, because the root tag and the product
    // attribute are not part of the list that function returns.
    const auto stored = juce::parseXML (file);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getTagName(), "Favourites");
    EXPECT_EQ (stored->getStringAttribute ("product"), "com.quillmere.lirra");
    EXPECT_EQ (readFavourites (file), juce::StringArray ({ "factory:Audiobook", "factory:Telephone" }));
    EXPECT_FALSE (file.loadFileAsString().containsChar ('\r'));

    // Marks already in the wanted state touch no file.
    ASSERT_TRUE (file.deleteFile());
    manager().setFavourite ("factory:Audiobook", true);
    manager().setFavourite ("factory:Broadcast", false);
    EXPECT_FALSE (file.exists());
    manager().setFavourite ("factory:Telephone", false);
    // The file had been deleted, so Audiobook must have come back from the manager's memory: a
    // real change writes the whole list, not just the changed mark.
    EXPECT_EQ (readFavourites (file), juce::StringArray ("factory:Audiobook"));

    // A new instance reads the marks; its first change keeps the stored ones.
    lirra::LirraProcessor other;
    install (other);
    EXPECT_TRUE (other.presetManager()->isFavourite ("factory:Audiobook"));
    // Both instances share one library folder. This mark has to be added to the stored ones, so
    // that Audiobook survives a write by an instance that did not set it.
    other.presetManager()->setFavourite ("factory:Default", true);
    EXPECT_EQ (readFavourites (file), juce::StringArray ({ "factory:Audiobook", "factory:Default" }));
    EXPECT_FALSE (holdsTemporaryFile (scratch.get()));
}

TEST_F (PresetLibraryTest, FavouriteThatCannotBeStoredIsReportedAndNotShown)
{
    manager().setFavourite ("factory:Audiobook", true);
    const auto file = manager().favouritesFile();
    blockWithFolder (file);

    manager().setFavourite ("factory:Broadcast", true);
    EXPECT_EQ (manager().lastMessage(), "Cannot replace " + file.getFullPathName());
    // The mark must be taken back when storing fails, or the list would show a favourite that is
    // gone at the next start. The earlier mark stays, although its file is no longer there.
    EXPECT_FALSE (manager().isFavourite ("factory:Broadcast"));
    EXPECT_TRUE (manager().isFavourite ("factory:Audiobook"));
    EXPECT_FALSE (holdsTemporaryFile (scratch.get()));
}

TEST_F (PresetLibraryTest, SaveAsCarriesTheCorrectionAndSnapshotsToAnotherInstance)
{
    lirra::smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 95.0f;
    processor.setSmartCorrection (correction, {});
    // Leaving slot 0 stores its settings as a snapshot, and the threshold change after it belongs
    // to slot 1. The preset has to carry the active slot as well as the stored one.
    processor.selectSlot (1);
    setPlain (processor, "cpThresh", -17.0f);

    const auto saved = manager().saveAs (info ("Carried"), false);
    ASSERT_TRUE (saved.ok()) << saved.message;

    lirra::LirraProcessor other;
    install (other);
    ASSERT_TRUE (other.presetManager()->loadPreset (saved.key).ok());
    EXPECT_EQ (other.activeSlot(), 1);
    EXPECT_TRUE (other.storedSnapshot (0).isValid());
    EXPECT_TRUE (other.currentCorrection().active);
    EXPECT_NEAR (other.currentCorrection().hpfHz, 95.0f, 1.0e-4f);
    EXPECT_NEAR (plainValue (other, "cpThresh"), -17.0f, 1.0e-4f);
    // Slot, snapshot and correction come back as part of the load, so they must not count as
    // edits. Otherwise the preset would look changed right after loading.
    EXPECT_FALSE (other.presetManager()->isModified());
}
