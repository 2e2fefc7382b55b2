// Preset files, favourites and library folders made to hurt: pipes and devices where
// files should be, text nested far deeper than any preset. Each is refused with a
// message, at once, and leaves the library as it was.

// Pipes, devices, links and small mounts: POSIX only.
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
#include "PresetTestSupport.h"

#include "pluginframework/XmlText.h"

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
// Sorts case-sensitively, because findChildFiles gives no fixed order and the tests compare whole
// lists: "Kept.qmpreset" comes before "filler", as capitals sort first. Hidden files are listed
// too, so a left-over temporary file makes such a comparison fail.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// The assertion returns only from this helper. A caller carries on after a failed mkfifo, with the
// failure recorded against its test.
void makeFifo (const juce::File& file)
{
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
}

// Runs the call on a thread of its own and fails, rather than hangs, when it blocks on
// one of the pipes: opening their other ends then lets it go.
template <typename Result>
Result withDeadline (std::function<Result()> call, const juce::Array<juce::File>& pipes)
{
    // std::launch::async forces a real thread; a deferred call would only start at get(), and
    // wait_for would report it as not ready.
    auto running = std::async (std::launch::async, std::move (call));
    if (running.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        // A non-fatal failure, since the blocked thread still has to be released and joined before
        // this function can return.
        ADD_FAILURE() << "blocked on a pipe";
        // The list must name each pipe the call may open. O_NONBLOCK keeps this open from blocking
        // in its turn: with no reader waiting on the pipe it fails at once, and the negative
        // descriptor is skipped. Closing the write end then gives the released reader an end of
        // file.
        for (const auto& pipe : pipes)
            if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);
    }
    // get() joins the call and hands on its result or its exception. Since nothing outlives this
    // line, callers may capture their locals by reference.
    return running.get();
}

// Two levels give <Extras><Node a="0"><Node a="1"></Node></Node></Extras>. The text is well-formed
// at any depth, so a refusal of it comes from the nesting alone.
juce::String nestedExtras (int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i)
    {
        open += "<Node a=\"" + std::to_string (i) + "\">";
        close += "</Node>";
    }
    return juce::String ("<Extras>" + open + close + "</Extras>");
}

// Both arguments go into the text unescaped, so a name must hold no XML special characters and the
// inside must be well-formed, unless a test wants damaged text.
juce::String presetText (const juce::String& name, const juce::String& inside = {})
{
    return "<QuillmerePreset format=\"1\" product=\"com.quillmere.lirra\" productName=\"Quillmere Lirra\" pluginVersion=\"1.0.0\">"
           "<Info name=\"" + name + "\" category=\"User\"/><Parameters><Param id=\"cpThresh\" value=\"-20\"/></Parameters>"
         + inside + "</QuillmerePreset>";
}

class HostileFilesTest : public ProductLibraryTest
{
protected:
    // A second folder next to the library, which lives in scratch. Sources, export targets and
    // private files go here, so a check of scratch sees only what the manager itself wrote.
    ScratchFolder elsewhere;
};
} // namespace

TEST_F (HostileFilesTest, PipesDevicesAndDeepTextAreRefusedAsPresetsWithAMessage)
{
    const auto fifo = elsewhere.child ("pipe.qmpreset");
    makeFifo (fifo);
    const auto linkToZero = elsewhere.child ("zero.qmpreset");
    // createSymbolicLink is called on the target and takes the link's path. The message expected
    // below names the link, the path the user chose, and not the device behind it.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    const auto deep = elsewhere.child ("deep.qmpreset");
    ASSERT_TRUE (deep.replaceWithText (presetText ("Deep", nestedExtras (50000))));
    const auto doctype = elsewhere.child ("doctype.qmpreset");
    // The entity is declared but not referenced, so the document type alone is enough to have the
    // file refused.
    ASSERT_TRUE (doctype.replaceWithText ("<!DOCTYPE x [<!ENTITY e \"<a>\">]>" + presetText ("Typed")));

    // Builds the message from the path as it was passed in, which is why the link and the device
    // expect different texts.
    const auto notRegular = [] (const juce::File& f) { return "Not a regular file (a pipe or device is never read): " + f.getFullPathName(); };
    const juce::String tooDeep = "The file is damaged or not a preset (elements nested more than 64 levels deep).";
    struct Case { const char* what; juce::File file; juce::String message; };
    for (const auto& c : { Case { "a pipe", fifo, notRegular (fifo) },
                           Case { "a device", juce::File ("/dev/zero"), notRegular (juce::File ("/dev/zero")) },
                           Case { "a link to a device", linkToZero, notRegular (linkToZero) },
                           Case { "fifty thousand levels", deep, tooDeep },
                           Case { "a document type", doctype, "The file is damaged or not a preset (the text is not well-formed)." } })
    {
        // Two limits apply: withDeadline ends a blocked call after five seconds, while the check
        // below wants the refusal within one. Reading /dev/zero, which has no end, or working
        // through all fifty thousand levels first would show up here.
        const auto started = std::chrono::steady_clock::now();
        const auto r = withDeadline<PresetResult> ([&] { return manager().importPreset (c.file); }, { fifo });
        EXPECT_EQ (r.code, ResultCode::invalidInput) << c.what;
        EXPECT_EQ (r.message, c.message) << c.what;
        EXPECT_LT (std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count(), 1.0) << c.what;
    }
    // A refused import leaves neither a preset copy nor an empty Resources folder in the library.
    EXPECT_TRUE (namesIn (scratch.get()).isEmpty()) << namesIn (scratch.get()).joinIntoString (", ");
}

// Every rescan read them, so the browser hung or the host crashed each time it opened.
TEST_F (HostileFilesTest, ALibraryHoldingPipesAndDeepFilesStillLists)
{
    // One pipe carries the preset extension and the other the favourites file's name, so a rescan
    // comes across both: one while listing presets, the other while reading favourites.
    makeFifo (scratch.child ("pipe.qmpreset"));
    makeFifo (scratch.child (favouritesFileName));
    ASSERT_TRUE (scratch.child ("deep.qmpreset").replaceWithText (presetText ("Deep", nestedExtras (30000))));
    ASSERT_TRUE (scratch.child ("kept.qmpreset").replaceWithText (presetText ("Kept")));

    // The count is taken on the worker thread right after the rescan, while this thread only
    // waits, so the two do not use the manager at the same time. Both pipes are passed so that
    // either one can be released.
    const auto count = withDeadline<size_t> ([&]
    {
        manager().rescan();
        return manager().entries().size();
    }, { scratch.child ("pipe.qmpreset"), scratch.child (favouritesFileName) });
    // The one user entry is kept.qmpreset; the pipe and the deep file are passed over without
    // stopping the scan. A user preset's key is the prefix followed by its file name.
    EXPECT_EQ (count, static_cast<size_t> (manager().factoryCount() + 1));
    EXPECT_NE (manager().findEntry (userKeyPrefix + juce::String ("kept.qmpreset")), nullptr);
    EXPECT_TRUE (manager().favourites().isEmpty());

    // Deeply nested favourites are ignored as damaged ones are.
    ASSERT_TRUE (scratch.child (favouritesFileName).deleteFile());
    // A valid favourite comes first and the <F> elements are left open. The empty result below
    // shows that the file is dropped whole, not read up to the point where it goes wrong.
    std::string favourites = "<Favourites product=\"com.quillmere.lirra\"><Favourite key=\"user:kept.qmpreset\"/>";
    for (int i = 0; i < 30000; ++i)
        favourites += "<F>";
    ASSERT_TRUE (scratch.child (favouritesFileName).replaceWithText (juce::String (favourites)));
    EXPECT_TRUE (readFavourites (scratch.child (favouritesFileName)).isEmpty());
}

// Indented text grew with the square of the nesting: a 70 KB import wrote 200 MB that
// the library then refused to read.
TEST_F (HostileFilesTest, WrittenPresetTextGrowsOnlyWithWhatItHolds)
{
    const auto source = elsewhere.child ("nested.qmpreset");
    // The root element and Extras take two levels, so the deepest node sits at maxXmlDepth - 1,
    // just inside the limit. The import must therefore succeed, at nearly the greatest depth a
    // preset can have.
    ASSERT_TRUE (source.replaceWithText (presetText ("Nested", nestedExtras (tvn::maxXmlDepth - 3))));
    const auto r = manager().importPreset (source);
    ASSERT_TRUE (r.ok()) << r.message;

    // The copy is named after the preset's Info name, "Nested", and not after the source file,
    // which is "nested.qmpreset".
    const auto written = scratch.child ("Nested.qmpreset");
    const auto text = written.loadFileAsString();
    EXPECT_FALSE (text.contains ("\n  ")) << "indented";
    // The 1024 bytes leave room for small fixed differences between the two texts. With a limit of
    // 64 levels there are 61 nodes, and two spaces per level on their opening and closing lines
    // would add over 7 KB, far beyond that.
    EXPECT_LT (written.getSize(), source.getSize() + 1024);
    EXPECT_NE (manager().findEntry (r.key), nullptr);
}

namespace
{
// Ids follow the position in the list: the first path gets r0, the second r1. presetCarrying
// numbers its Resource entries the same way, and the shared id is what ties a node to its bytes.
juce::ValueTree extrasReferring (const juce::StringArray& paths)
{
    juce::ValueTree extras ("Extras");
    for (int i = 0; i < paths.size(); ++i)
    {
        juce::ValueTree node ("Room");
        node.setProperty ("qmResourceId", "r" + juce::String (i), nullptr);
        node.setProperty ("qmResourcePath", paths[i], nullptr);
        extras.appendChild (node, nullptr);
    }
    return extras;
}

// A preset to import that carries the files' bytes.
juce::File presetCarrying (PresetManager& manager, const juce::File& file, const std::vector<juce::MemoryBlock>& contents)
{
    PresetData data;
    data.info.name = "Carrier";
    data.parameters = { { "cpThresh", -20.0f } };
    juce::StringArray paths;
    // The paths are made up and need not exist: the bytes are placed in the preset directly below,
    // not read from disk.
    for (size_t i = 0; i < contents.size(); ++i)
        paths.add ("/elsewhere/file" + juce::String (static_cast<int> (i)) + ".bin");
    data.extras = extrasReferring (paths);
    for (size_t i = 0; i < contents.size(); ++i)
    {
        juce::ValueTree resource ("Resource");
        resource.setProperty ("id", "r" + juce::String (static_cast<int> (i)), nullptr);
        resource.setProperty ("fileName", "file" + juce::String (static_cast<int> (i)) + ".bin", nullptr);
        // MemoryBlock's own encoding, which puts the byte count and a dot before the characters;
        // it is not standard base64.
        resource.setProperty ("data", contents[i].toBase64Encoding(), nullptr);
        data.resources.appendChild (resource, nullptr);
    }
    return writeStampedPreset (manager, file, std::move (data));
}

juce::MemoryBlock bytes (size_t size, char fill)
{
    juce::MemoryBlock block (size);
    block.fillWith (static_cast<juce::uint8> (fill));
    return block;
}
} // namespace

// A preset placed in the library by hand pointed at a private file, and its export
// carried that file's bytes.
TEST_F (HostileFilesTest, ExportEmbedsOnlyFilesInsideTheLibrarysResourcesFolder)
{
    const auto resources = manager().resourcesFolder();
    ASSERT_TRUE (resources.createDirectory());
    ASSERT_TRUE (resources.getChildFile ("own.wav").replaceWithText ("own bytes"));
    const auto secret = elsewhere.child ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("private"));
    ASSERT_TRUE (secret.createSymbolicLink (resources.getChildFile ("linked.txt"), true));
    // The text starts with the Resources path, so comparing prefixes alone would accept it. The
    // first ".." leads to the library, the second to its parent, where the elsewhere folder lies
    // beside it.
    const auto climbing = resources.getFullPathName() + "/../../" + elsewhere.get().getFileName() + "/secret.txt";

    struct Case { const char* what; juce::String path; juce::String message; bool embedded; };
    // The export still succeeds when a file is left out, and this ending is added to its message.
    // Only the file name is given, not the path it was found at.
    const juce::String outside = ". Not included (outside the library's Resources folder): ";
    for (const auto& c : { Case { "its own file", resources.getChildFile ("own.wav").getFullPathName(), {}, true },
                           Case { "a file elsewhere", secret.getFullPathName(), outside + "secret.txt", false },
                           Case { "a link inside to a file elsewhere", resources.getChildFile ("linked.txt").getFullPathName(), outside + "linked.txt", false },
                           Case { "a path climbing out", climbing, outside + "secret.txt", false },
                           Case { "a device", "/dev/zero", ". Not included (missing or too large): zero", false } })
    {
        // Written straight to the library folder, without an import, so the path in the extras
        // stays exactly as the case gives it. Each pass overwrites the same file, and the rescan
        // makes the manager take up the new content.
        writeStampedPreset (manager(), scratch.child ("Dropped.qmpreset"),
                            [&] { PresetData d; d.info.name = "Dropped"; d.parameters = { { "cpThresh", -20.0f } };
                                  d.extras = extrasReferring ({ c.path }); return d; }());
        manager().rescan();
        const auto target = elsewhere.child ("export.qmpreset");
        const auto r = manager().exportPreset (userKeyPrefix + juce::String ("Dropped.qmpreset"), target);
        ASSERT_TRUE (r.ok()) << c.what << ": " << r.message;
        EXPECT_EQ (r.message, "Exported to " + target.getFullPathName() + c.message) << c.what;
        const auto text = target.loadFileAsString();
        // Embedded bytes are stored encoded, so the search is for the encoded form; the plain word
        // would not be found even if the file had been embedded. The length 7 leaves out the
        // string's terminator.
        EXPECT_FALSE (text.contains (juce::MemoryBlock ("private", 7).toBase64Encoding())) << c.what;
        // The space after the tag name keeps a possible <Resources> container from counting as an
        // embedded file.
        EXPECT_EQ (text.contains ("<Resource "), c.embedded) << c.what;
    }

    // A Resources folder that is itself a link holds nothing of the library's own.
    ASSERT_TRUE (resources.deleteRecursively());
    // deleteRecursively does not follow links by default, so removing linked.txt left secret.txt
    // in place. It can now be reached by a path that lies, by its text, directly inside Resources.
    ASSERT_TRUE (elsewhere.get().createSymbolicLink (resources, true));
    writeStampedPreset (manager(), scratch.child ("Dropped.qmpreset"),
                        [&] { PresetData d; d.info.name = "Dropped"; d.parameters = { { "cpThresh", -20.0f } };
                              d.extras = extrasReferring ({ resources.getChildFile ("secret.txt").getFullPathName() }); return d; }());
    manager().rescan();
    const auto r = manager().exportPreset (userKeyPrefix + juce::String ("Dropped.qmpreset"), elsewhere.child ("linked.qmpreset"));
    ASSERT_TRUE (r.ok()) << r.message;
    EXPECT_TRUE (r.message.endsWith (outside + "secret.txt")) << r.message;
}

// An import through a Resources link wrote outside the library.
TEST_F (HostileFilesTest, AnImportIntoAResourcesLinkIsRefused)
{
    const auto target = elsewhere.child ("target");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.createSymbolicLink (manager().resourcesFolder(), true));
    // The carrier is written outside the library, and the link is in place before the import, so
    // the two checks on folder contents below see only what the import did.
    const auto source = presetCarrying (manager(), elsewhere.child ("carrier.qmpreset"), { bytes (100, 'a') });

    const auto r = manager().importPreset (source);
    EXPECT_EQ (r.code, ResultCode::writeFailed);
    EXPECT_EQ (r.message, "The library's Resources folder is a link; no file is extracted through it.");
    // Nothing was written through the link, and the library holds just the link itself: the preset
    // is not copied either when its file cannot be extracted.
    EXPECT_EQ (target.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ("Resources"));
}

// The library on a small file system of its own: a failed import left the files it
// had extracted.
TEST_F (HostileFilesTest, AFailedImportRemovesWhatItExtracted)
{
    const auto library = elsewhere.child ("small");
    ASSERT_TRUE (library.createDirectory());
    if (::mount ("tmpfs", library.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    // Created only once the mount has succeeded, so a skipped test does not unmount anything. It
    // is declared before the processor and so destroyed after it, yet before the fixture removes
    // the folder; an early return from a failed assertion unmounts as well.
    struct Unmount
    {
        juce::File point;
        ~Unmount() { ::umount (point.getFullPathName().toRawUTF8()); }
    } unmount { library };

    // The fixture's own manager works in scratch, so a second processor is set up with its library
    // on the small mount.
    lirra::LirraProcessor processor2;
    processor2.initialisePresets ("Lirra", lirra::factoryPresets(), lirra::presetHooks (processor2), library);
    auto& small = *processor2.presetManager();

    // Each case fails at a different step. Of two 40 KB files the first fits in 64 KB and the
    // second does not; a single file of 64 KB takes all the space and leaves none for the preset's
    // own text.
    const struct
    {
        const char* what;
        std::vector<juce::MemoryBlock> contents;
    } cases[] = {
        { "the second file does not fit", { bytes (40 * 1024, 'a'), bytes (40 * 1024, 'b') } },
        { "the preset does not fit after its file", { bytes (64 * 1024, 'c') } },
    };
    for (const auto& c : cases)
    {
        // The carrier lies outside the mount, since its encoded text is larger than the mount
        // itself.
        const auto r = small.importPreset (presetCarrying (small, elsewhere.child ("carrier.qmpreset"), c.contents));
        EXPECT_EQ (r.code, ResultCode::writeFailed) << c.what << ": " << r.message;
        const auto resources = small.resourcesFolder();
        // The folder stays but must be empty. The next case depends on this too: with bytes left
        // behind, its 64 KB file would not fit and the import would stop at the earlier step.
        EXPECT_EQ (resources.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
            << c.what << ": " << namesIn (resources).joinIntoString (", ");
        EXPECT_EQ (namesIn (library), juce::StringArray ("Resources")) << c.what;
    }
}
// The import wrote a copy the library then would not read (it was too large): it
// said "The preset file no longer exists." and the copy stayed, unlisted.
TEST_F (HostileFilesTest, AnImportedCopyTheLibraryCannotReadIsRemoved)
{
    lirra::LirraProcessor other;
    auto hooks = lirra::presetHooks (other);
    // Counts the calls of the hook, which captures it by reference. The first call accepts the
    // extras and later ones refuse, so the import gets as far as writing its copy and then finds
    // it unreadable.
    int reads = 0;
    hooks.validateExtras = [&reads] (const juce::ValueTree&, juce::String& refusal)
    {
        refusal = "refused on the way back";
        return ++reads == 1;  // the import's own read takes it; the library's do not
    };
    install (other, std::move (hooks));

    const auto source = presetCarrying (*other.presetManager(), elsewhere.child ("carrier.qmpreset"), { bytes (100, 'a') });
    const auto r = other.presetManager()->importPreset (source);
    EXPECT_FALSE (r.ok());
    // Both products of the import are gone, the preset copy and the file extracted for it; only
    // the emptied Resources folder remains.
    EXPECT_EQ (namesIn (scratch.get()), juce::StringArray ("Resources")) << namesIn (scratch.get()).joinIntoString (", ");
    EXPECT_EQ (other.presetManager()->resourcesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}
// The last part of a file is written as the stream closes, and the framework's
// stream dropped a short write there: on a disk with room for only part of a preset,
// the truncated text replaced the old file.
TEST_F (HostileFilesTest, ASaveOntoANearlyFullDiskKeepsTheOldFile)
{
    const auto small = elsewhere.child ("small");
    ASSERT_TRUE (small.createDirectory());
    if (::mount ("tmpfs", small.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    struct Unmount
    {
        juce::File point;
        ~Unmount() { ::umount (point.getFullPathName().toRawUTF8()); }
    } unmount { small };

    const auto target = small.getChildFile ("Kept.qmpreset");
    ASSERT_TRUE (target.replaceWithText ("the old preset"));
    // tmpfs hands out whole 4 KB pages: 64 KB less 56 KB for the filler and one page for the old
    // preset leaves 4 KB, less than the new text needs.
    ASSERT_TRUE (small.getChildFile ("filler").replaceWithData (bytes (56 * 1024, 'f').getData(), 56 * 1024));

    // About 10 KB of text, held in the stream's buffer until it closes; 4 KB are free.
    PresetData data;
    data.info.name = "Kept";
    data.parameters = { { "cpThresh", -20.0f } };
    data.extras = juce::ValueTree ("Extras");
    juce::ValueTree note ("Note");
    note.setProperty ("text", juce::String::repeatedString ("x", 10000), nullptr);
    data.extras.appendChild (note, nullptr);
    // The data goes straight to writePresetFile and not through a manager, so the product is
    // stamped on it here.
    stampProduct (data, manager().product().id, manager().product().productName);

    juce::String message;
    EXPECT_FALSE (writePresetFile (target, data, message));
    EXPECT_EQ (message, "Cannot write " + target.getFullPathName());
    EXPECT_EQ (target.loadFileAsString(), "the old preset");
    // The old content and the exact list together show that the new text went to a separate file,
    // which was removed after the short write. The order is that of namesIn, capitals first.
    EXPECT_EQ (namesIn (small), juce::StringArray ({ "Kept.qmpreset", "filler" }));
}
#endif
