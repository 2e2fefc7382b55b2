// The library where the product keeps it when no folder is given, and file names and
// folders beyond ASCII. On Windows these are the shell's folders: roaming application
// data for the library, documents where the browser's import and export choosers start.

#include "PresetTestSupport.h"

#include <cstdlib>

using namespace tvn::presets;
using lirra::test::ScratchFolder;

namespace
{
juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File windowsRefusedNameIn (const juce::File& folder)
{
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        if (f.getFileName().containsAnyOf ("<>:\"/\\|?*") || f.getFileName().endsWithChar ('.')
            || f.getFileName().endsWithChar (' '))
            return f;
    return {};
}

// The user's own folders, where a real session keeps its library. On Linux the home
// folder is moved into a scratch folder for the test, so no developer's library is
// touched; a Windows run (Wine's prefix in CI) works in the user's profile and removes
// what it made, folders included.
class UserFolders
{
public:
    UserFolders()
    {
       #if ! JUCE_WINDOWS
        if (const char* home = std::getenv ("HOME"))
            savedHome = home;
        ::setenv ("HOME", scratch.get().getFullPathName().toRawUTF8(), 1);
       #endif
        for (auto f = PresetManager::defaultPresetsFolder ("Lirra"); ! f.isDirectory(); f = f.getParentDirectory())
            created.add (f);
    }

    ~UserFolders()
    {
        for (const auto& f : made)
            f.deleteFile();
        for (const auto& f : created)   // innermost first, and only when empty
            f.deleteFile();
       #if ! JUCE_WINDOWS
        if (savedHome.isNotEmpty())
            ::setenv ("HOME", savedHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
       #endif
    }

    void remove (const juce::File& f) { made.addIfNotAlreadyThere (f); }

private:
    ScratchFolder scratch { "lirra-home-test-" };
    juce::String savedHome;
    juce::Array<juce::File> created, made;
};
} // namespace

TEST (PresetLocations, LibraryInRoamingApplicationDataAndDocumentsInTheProfile)
{
    UserFolders folders;
   #if JUCE_WINDOWS
    const juce::File applicationData (juce::SystemStats::getEnvironmentVariable ("APPDATA", {}));
    ASSERT_TRUE (applicationData.isDirectory());
    EXPECT_TRUE (applicationData.getFileName().equalsIgnoreCase ("Roaming")) << applicationData.getFullPathName();
    const juce::File documents (juce::SystemStats::getEnvironmentVariable ("USERPROFILE", {}) + "\\Documents");
   #else
    const auto applicationData = juce::File ("~").getChildFile (".config");
    const auto documents = juce::File ("~").getChildFile ("Documents");
   #endif

    lirra::LirraProcessor processor;  // gives its manager no folder
    auto& manager = *processor.presetManager();
    EXPECT_EQ (manager.presetsFolder(), applicationData.getChildFile ("Quillmere/Presets/Lirra"));
    EXPECT_EQ (documentsFolder(), documents);
}

// A session's whole road: save, rename, export to where the choosers start, delete and
// import back, with names Windows refuses mended and nothing refused left on disk.
TEST (PresetLocations, SavedRenamedExportedAndImportedInTheUsersFolders)
{
    UserFolders folders;
    lirra::LirraProcessor processor;
    auto& manager = *processor.presetManager();
    const auto library = manager.presetsFolder();
    const auto tag = juce::Uuid().toString().substring (0, 8);

    // The part before the first full stop is a device name on Windows.
    PresetInfo info;
    info.name = "Con." + tag;
    const auto saved = manager.saveAs (info, false);
    ASSERT_TRUE (saved.ok()) << saved.message;
    const auto savedFile = library.getChildFile ("_Con." + tag + ".qmpreset");
    folders.remove (savedFile);
    EXPECT_EQ (saved.key, "user:" + savedFile.getFileName());
    EXPECT_TRUE (savedFile.existsAsFile());

    const auto renamed = manager.renamePreset (saved.key, tag + " <Lead>: \"Verse\" 1/2 | take? * . .");
    ASSERT_TRUE (renamed.ok()) << renamed.message;
    const auto renamedFile = library.getChildFile (tag + " Lead Verse 12  take.qmpreset");
    folders.remove (renamedFile);
    EXPECT_EQ (renamed.key, "user:" + renamedFile.getFileName());
    EXPECT_TRUE (renamedFile.existsAsFile());
    EXPECT_FALSE (savedFile.exists());

    const auto exported = documentsFolder().getChildFile ("Lirra - " + tag);
    const auto exportedFile = exported.withFileExtension (".qmpreset");
    folders.remove (exportedFile);
    const auto result = manager.exportPreset (renamed.key, exported);
    ASSERT_TRUE (result.ok()) << result.message;
    EXPECT_EQ (result.message, "Exported to " + exportedFile.getFullPathName());
    EXPECT_TRUE (exportedFile.existsAsFile());

    ASSERT_TRUE (manager.deletePreset (renamed.key).ok());
    EXPECT_FALSE (renamedFile.exists());
    const auto imported = manager.importPreset (exportedFile);
    ASSERT_TRUE (imported.ok()) << imported.message;
    EXPECT_EQ (imported.key, renamed.key);
    EXPECT_TRUE (renamedFile.existsAsFile());
    EXPECT_EQ (manager.currentKey(), renamed.key);

    EXPECT_EQ (windowsRefusedNameIn (library), juce::File());
}

// Accents and CJK in the library path, the preset's name and the export path: wide
// paths on Windows, UTF-8 elsewhere.
TEST (PresetLocations, NonAsciiFoldersAndNames)
{
    ScratchFolder scratch;
    const auto library = scratch.child (juce::CharPointer_UTF8 ("Pr\xc3\xa9r\xc3\xa9glages \xe5\xa3\xb0"));
    const juce::String name (juce::CharPointer_UTF8 ("Voix d'\xc3\xa9t\xc3\xa9 \xe5\xa3\xb0\xe9\x9f\xb3"));

    lirra::LirraProcessor processor;
    processor.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor), library);
    auto& manager = *processor.presetManager();

    PresetInfo info;
    info.name = name;
    const auto saved = manager.saveAs (info, false);
    ASSERT_TRUE (saved.ok()) << saved.message;
    const auto file = library.getChildFile (name + ".qmpreset");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (saved.key, "user:" + file.getFileName());

    manager.setFavourite (saved.key, true);
    manager.rescan();
    const auto* entry = manager.findEntry (saved.key);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->info.name, name);
    EXPECT_TRUE (manager.isFavourite (saved.key));
    ASSERT_TRUE (manager.loadPreset (saved.key).ok());

    const auto exported = scratch.child (juce::CharPointer_UTF8 ("\xc3\xa9xport\xc3\xa9 \xe5\xa3\xb0.qmpreset"));
    ASSERT_TRUE (manager.exportPreset (saved.key, exported).ok());
    const auto imported = manager.importPreset (exported);
    ASSERT_TRUE (imported.ok()) << imported.message;
    EXPECT_EQ (imported.message, "Imported \"" + name + " (2)\"");
    EXPECT_TRUE (library.getChildFile (name + " (2).qmpreset").existsAsFile());
}
