// Two processes, each with two instances, saving, renaming, deleting and marking
// favourites in one library folder at once: every save that said "Saved" is on disk
// with its own content, every favourite kept is in the file, no mark of a deleted
// preset stays, and no temporary file is left.
//
// The workers are this test executable run again with the worker test enabled and
// the folder in the environment. LIRRA_SHARED_SECONDS makes them run for that long
// instead of a fixed number of saves.

// Workers started with their environment, and links: POSIX only.
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
#include "PresetTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
constexpr const char* folderVariable = "LIRRA_SHARED_LIBRARY";
constexpr const char* tagVariable = "LIRRA_SHARED_TAG";
constexpr const char* secondsVariable = "LIRRA_SHARED_SECONDS";
constexpr int savesPerWorker = 120;

juce::String environment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

juce::File journalFor (const juce::File& library, const juce::String& tag)
{
    return library.getParentDirectory().getChildFile ("journal-" + tag + ".txt");
}

struct Saved
{
    juce::String key, description;
    int instance = 0;
    bool marked = false;
};
} // namespace

// Run only as a worker (see above).
TEST (SharedLibrary, DISABLED_Worker)
{
    const juce::File library (environment (folderVariable));
    const auto tag = environment (tagVariable);
    ASSERT_TRUE (library.isDirectory()) << "run by SharedLibrary.TwoProcessesAndTwoInstancesLoseNothing";
    const double seconds = environment (secondsVariable).getDoubleValue();

    lirra::LirraProcessor processors[2];
    for (auto& p : processors)
        p.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (p), library);
    const auto manager = [&] (int i) -> PresetManager& { return *processors[i].presetManager(); };

    std::vector<Saved> alive;
    juce::StringArray deleted;
    int saidSaved = 0, refused = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    for (int i = 0; seconds > 0.0 ? std::chrono::steady_clock::now() < end : i < savesPerWorker; ++i)
    {
        // Both workers save the same names at about the same time.
        const int instance = i % 2;
        PresetInfo info;
        info.name = "Same " + juce::String (i);
        info.description = tag + " " + juce::String (i);
        const auto r = manager (instance).saveAs (info, false);
        if (r.ok() && r.message.startsWith ("Saved"))
        {
            ++saidSaved;
            alive.push_back ({ r.key, info.description, instance, true });
            manager (instance).setFavourite (r.key, true);
        }
        else
            ++refused;

        if (alive.empty())
            continue;
        auto& some = alive[static_cast<size_t> (i * 7) % alive.size()];
        if (i % 3 == 0)
        {
            const auto moved = manager (some.instance).renamePreset (some.key, "Moved " + tag + " " + juce::String (i));
            if (moved.ok())
                some.key = moved.key;
        }
        if (i % 7 == 0 && some.marked)
        {
            manager (1 - some.instance).setFavourite (some.key, false);  // the other instance clears it
            some.marked = false;
        }
        if (i % 5 == 0)
        {
            const auto index = static_cast<size_t> (i * 3) % alive.size();
            const auto gone = manager (alive[index].instance).deletePreset (alive[index].key);
            if (gone.ok())
            {
                deleted.add (alive[index].key);
                alive.erase (alive.begin() + static_cast<std::ptrdiff_t> (index));
            }
        }
    }

    juce::String journal;
    journal << "said\t" << saidSaved << "\trefused\t" << refused << "\n";
    for (const auto& s : alive)
        journal << "alive\t" << s.key << "\t" << s.description << "\t" << (s.marked ? 1 : 0) << "\n";
    for (const auto& key : deleted)
        journal << "deleted\t" << key << "\n";
    ASSERT_TRUE (journalFor (library, tag).replaceWithText (journal));
}

TEST (SharedLibrary, TwoProcessesAndTwoInstancesLoseNothing)
{
    ScratchFolder scratch ("lirra-shared-library-");
    const auto library = scratch.child ("Library");
    ASSERT_TRUE (library.createDirectory());

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    std::vector<std::unique_ptr<juce::ChildProcess>> workers;
    ::setenv (folderVariable, library.getFullPathName().toRawUTF8(), 1);
    for (const juce::String tag : { "A", "B" })
    {
        ::setenv (tagVariable, tag.toRawUTF8(), 1);
        auto worker = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (worker->start (juce::StringArray { self, "--gtest_also_run_disabled_tests",
                                                        "--gtest_filter=SharedLibrary.DISABLED_Worker" },
                                    0));
        workers.push_back (std::move (worker));
    }
    ::unsetenv (folderVariable);
    ::unsetenv (tagVariable);

    const int timeoutMs = 60000 + static_cast<int> (1000.0 * environment (secondsVariable).getDoubleValue());
    for (auto& worker : workers)
    {
        ASSERT_TRUE (worker->waitForProcessToFinish (timeoutMs)) << "a worker did not finish in time";
        EXPECT_EQ (worker->getExitCode(), 0u);
    }

    lirra::LirraProcessor reader;
    reader.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (reader), library);
    const auto expectation = reader.presetManager()->expectation();
    const auto favourites = readFavourites (library.getChildFile (favouritesFileName));

    // A name one worker deleted may since have been saved again by the other, which
    // then holds it alive (and may have marked it): its own line covers that key.
    std::vector<juce::StringArray> lines;
    juce::StringArray aliveKeys;
    for (const juce::String tag : { "A", "B" })
    {
        const auto journal = journalFor (library, tag);
        ASSERT_TRUE (journal.existsAsFile()) << tag;
        for (const auto& line : juce::StringArray::fromLines (journal.loadFileAsString()))
        {
            lines.push_back (juce::StringArray::fromTokens (line, "\t", {}));
            if (lines.back()[0] == "alive")
                aliveKeys.add (lines.back()[1]);
        }
    }

    int saves = 0, checked = 0, marks = 0;
    {
        for (const auto& fields : lines)
        {
            if (fields[0] == "said")
                saves += fields[1].getIntValue();
            else if (fields[0] == "alive")
            {
                ++checked;
                const auto file = library.getChildFile (fields[1].fromFirstOccurrenceOf (userKeyPrefix, false, false));
                PresetData data;
                juce::String message;
                ASSERT_TRUE (readPresetFile (file, expectation, data, message)) << fields[1] << ": " << message;
                EXPECT_EQ (data.info.description, fields[2]) << fields[1] << " holds another save";
                if (fields[3] == "1")
                {
                    ++marks;
                    EXPECT_TRUE (favourites.contains (fields[1])) << fields[1] << " lost its mark";
                }
                else
                    EXPECT_FALSE (favourites.contains (fields[1])) << fields[1] << " kept a cleared mark";
            }
            else if (fields[0] == "deleted" && ! aliveKeys.contains (fields[1]))
                EXPECT_FALSE (favourites.contains (fields[1])) << "the deleted " << fields[1] << " kept its mark";
        }
    }
    EXPECT_GT (saves, savesPerWorker);
    EXPECT_GT (checked, 0);
    EXPECT_GT (marks, 0);

    for (const auto& f : library.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        EXPECT_FALSE (f.getFileName().startsWithChar ('.') || f.getFileName().endsWith (".tmp")) << f.getFileName();
    std::printf ("%d saves said \"Saved\"; %d presets checked on disk, %d of them marked\n", saves, checked, marks);
}

// The name is free when the writer picks it and taken when its file is ready: the
// file that appeared meanwhile stays, and the new one takes the next name.
TEST (SharedLibrary, ANewFileNeverReplacesOneThatAppearedMeanwhile)
{
    ScratchFolder scratch ("lirra-shared-library-");
    const struct
    {
        const char* what;
        std::function<void (const juce::File&)> takeName;
    } cases[] = {
        { "a file", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText ("theirs")); } },
        { "a folder", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
        { "a dangling link", [&] (const juce::File& f) { ASSERT_TRUE (scratch.child ("nowhere").createSymbolicLink (f, true)); } },
    };
    for (const auto& c : cases)
    {
        const auto folder = scratch.child (c.what);
        int asked = 0;
        const auto candidate = [&] (int k)
        {
            const auto file = folder.getChildFile (k <= 1 ? juce::String ("Take.qmpreset") : "Take (" + juce::String (k) + ").qmpreset");
            if (k == 1 && ++asked == 2)
                c.takeName (file);  // another writer, just after this one chose the name
            return file;
        };

        juce::File written;
        juce::String message;
        ASSERT_TRUE (writeNewTextFile (candidate, "mine", written, message)) << c.what << ": " << message;
        EXPECT_EQ (written, folder.getChildFile ("Take (2).qmpreset")) << c.what;
        EXPECT_EQ (written.loadFileAsString(), "mine") << c.what;
        if (juce::String (c.what) == "a file")
            EXPECT_EQ (folder.getChildFile ("Take.qmpreset").loadFileAsString(), "theirs");
        if (juce::String (c.what) == "a folder")
            EXPECT_TRUE (folder.getChildFile ("Take.qmpreset").isDirectory());
        if (juce::String (c.what) == "a dangling link")
            EXPECT_TRUE (folder.getChildFile ("Take.qmpreset").isSymbolicLink());
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            EXPECT_FALSE (f.getFileName().startsWithChar ('.')) << c.what << ": " << f.getFileName();
    }
}
#endif
