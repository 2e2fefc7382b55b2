/*
 * Checks the file layer beneath the preset manager against real scratch folders: whole-file
 * writes, the favourites list, and the files a preset carries with it. A write goes to a hidden
 * temporary file beside its target and then takes the target's place, so the tests look at the
 * target's content and also count what is left in the folder. Carried files go the round from a
 * path in the extras, to encoded bytes in the preset, to a file in a Resources folder, with the
 * path rewritten at the end. Names and byte counts that come out of a preset are checked before
 * they are used.
 */
#include "PresetTestSupport.h"

using namespace tvn::presets;
using lirra::testing::ScratchFolder;

namespace
{
// Folders count as well, but not what is inside them, so a folder standing in a target's place
// counts as one.
int filesIn (const juce::File& folder)
{
    // Hidden files included: a left-over temporary file would count.
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
}

// The byte count leaves out the string's terminator, so the block holds just the text.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

TEST (PresetFiles, WriteReplacesTheTargetWholeAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    // Neither folder exists yet; the write has to create both.
    const auto target = scratch.child ("deep/er/Take.qmpreset");
    juce::String message;

    // Text is written with plain "\n" line ends whatever it came with.
    ASSERT_TRUE (writeTextFile (target, "old\r\ncontent\r\n", message)) << message;
    EXPECT_EQ (target.loadFileAsString(), "old\ncontent\n");

    ASSERT_TRUE (writeTextFile (target, "new", message)) << message;
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (filesIn (target.getParentDirectory()), 1);

    // Data goes through a writer of its own, so the replacing and the tidying up are checked for
    // it separately.
    ASSERT_TRUE (writeDataFile (target, bytesOf ("bytes"), message)) << message;
    EXPECT_EQ (target.loadFileAsString(), "bytes");
    EXPECT_EQ (filesIn (target.getParentDirectory()), 1);
}

TEST (PresetFiles, FailedReplaceKeepsTheOldTargetAndCleansUp)
{
    ScratchFolder scratch;
    // A folder in the target's place cannot be replaced by a file.
    const auto target = scratch.child ("Busy.qmpreset");
    ASSERT_TRUE (target.createDirectory());
    // The file inside matters: an empty folder could be deleted to make way for the new file, a
    // filled one cannot.
    ASSERT_TRUE (target.getChildFile ("inside.txt").replaceWithText ("kept"));

    juce::String message;
    EXPECT_FALSE (writeTextFile (target, "new", message));
    // The two writers report this failure in different words, "Cannot replace" for text and
    // "Cannot write" for data, but both remove their temporary file.
    EXPECT_EQ (message, "Cannot replace " + target.getFullPathName());
    EXPECT_EQ (target.getChildFile ("inside.txt").loadFileAsString(), "kept");
    // The one item counted is the folder Busy.qmpreset itself.
    EXPECT_EQ (filesIn (scratch.get()), 1);

    EXPECT_FALSE (writeDataFile (target, bytesOf ("x"), message));
    EXPECT_EQ (message, "Cannot write " + target.getFullPathName());
    EXPECT_EQ (filesIn (scratch.get()), 1);
}

TEST (PresetFiles, FolderThatCannotBeCreatedIsReported)
{
    ScratchFolder scratch;
    const auto blocker = scratch.child ("file");
    // An ordinary file stands where the path needs a folder, so "file/sub" cannot be created. The
    // message names that full parent folder and not the file in the way.
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto target = blocker.getChildFile ("sub/Take.qmpreset");

    juce::String message;
    EXPECT_FALSE (writeTextFile (target, "x", message));
    EXPECT_EQ (message, "Cannot create the folder " + target.getParentDirectory().getFullPathName());
    EXPECT_FALSE (writeDataFile (target, bytesOf ("x"), message));
    EXPECT_EQ (message, "Cannot create the folder " + target.getParentDirectory().getFullPathName());
}

TEST (PresetFiles, FavouritesRoundTripWithoutDuplicates)
{
    ScratchFolder scratch;
    const auto file = scratch.child (favouritesFileName);
    // A file that does not exist reads as an empty list, not as an error.
    EXPECT_TRUE (readFavourites (file).isEmpty());

    juce::String message;
    // A repeated key keeps its first place and later ones are dropped, so three keys come back as
    // two in their original order.
    ASSERT_TRUE (writeFavourites (file, "com.quillmere.lirra", { "factory:Default", "user:A.qmpreset", "factory:Default" }, message));
    EXPECT_EQ (readFavourites (file), juce::StringArray ({ "factory:Default", "user:A.qmpreset" }));
    EXPECT_TRUE (file.loadFileAsString().contains ("<Favourites product=\"com.quillmere.lirra\">"));

    // The root element decides whether the file is a favourites list: under another name its
    // entries are ignored.
    ASSERT_TRUE (file.replaceWithText ("<Other><Favourite key=\"x\"/></Other>"));
    EXPECT_TRUE (readFavourites (file).isEmpty());
    // The root's name matches without regard to case and needs no product attribute. A Favourite
    // with no key still yields an entry, an empty string.
    ASSERT_TRUE (file.replaceWithText ("<favourites><Favourite key=\"a\"/><Favourite/></favourites>"));
    EXPECT_EQ (readFavourites (file), juce::StringArray ({ "a", "" }));
}

TEST (PresetResources, NodesAreListedDepthFirst)
{
    juce::ValueTree root ("Extras");
    root.setProperty ("qmResourceId", "root", nullptr);
    juce::ValueTree a ("A"), b ("B"), c ("C");
    a.setProperty ("qmResourceId", "a", nullptr);
    c.setProperty ("qmResourceId", "c", nullptr);
    // b has no id, so it is not listed itself, but its child c must still be found. The root
    // counts as a node like the others and comes first.
    b.appendChild (c, nullptr);
    root.appendChild (a, nullptr);
    root.appendChild (b, nullptr);

    juce::StringArray ids;
    for (const auto& node : resourceNodes (root))
        ids.add (node.getProperty ("qmResourceId").toString());
    EXPECT_EQ (ids, juce::StringArray ({ "root", "a", "c" }));
}

TEST (PresetResources, EmbedThenExtractReusesIdenticalAndNumbersDifferentFiles)
{
    ScratchFolder scratch;
    // The source lies in the folder handed to embedResources below, because files outside that
    // folder are not embedded.
    const auto source = scratch.child ("library/Resources/impulse.wav");
    ASSERT_TRUE (source.create());
    ASSERT_TRUE (source.replaceWithText ("RIFF-data"));

    PresetData data;
    juce::ValueTree node ("Reverb");
    node.setProperty ("qmResourceId", "ir", nullptr);
    node.setProperty ("qmResourcePath", source.getFullPathName(), nullptr);
    juce::ValueTree gone ("Other");
    gone.setProperty ("qmResourceId", "gone", nullptr);
    gone.setProperty ("qmResourcePath", scratch.child ("missing.wav").getFullPathName(), nullptr);
    // A path that is not absolute is reported as missing, by its file name, just like a file that
    // does not exist.
    juce::ValueTree relative ("Relative");
    relative.setProperty ("qmResourceId", "rel", nullptr);
    relative.setProperty ("qmResourcePath", "relative.wav", nullptr);
    data.extras.appendChild (node, nullptr);
    data.extras.appendChild (gone, nullptr);
    data.extras.appendChild (relative, nullptr);

    const auto leftOut = embedResources (data, source.getParentDirectory());
    EXPECT_EQ (leftOut.missing, juce::StringArray ({ "missing.wav", "relative.wav" }));
    EXPECT_TRUE (leftOut.outside.isEmpty());
    ASSERT_EQ (data.resources.getNumChildren(), 1);
    EXPECT_EQ (data.resources.getChild (0).getProperty ("fileName").toString(), "impulse.wav");
    EXPECT_EQ (data.resources.getChild (0).getProperty ("data").toString(), bytesOf ("RIFF-data").toBase64Encoding());

    const auto folder = scratch.child ("Resources");
    juce::String message;
    // Copying a PresetData copies only references to its ValueTrees. Without createCopy the paths
    // written by the extraction would show up in data, which the later steps start from again.
    auto first = data;
    first.extras = data.extras.createCopy();
    first.resources = data.resources.createCopy();
    ASSERT_TRUE (extractResources (first, folder, message)) << message;
    const auto placed = folder.getChildFile ("impulse.wav");
    EXPECT_EQ (placed.loadFileAsString(), "RIFF-data");
    EXPECT_EQ (first.extras.getChild (0).getProperty ("qmResourcePath").toString(), placed.getFullPathName());
    // No bytes were embedded for this node, so its path is cleared and does not go on pointing at
    // a place on the machine the preset came from.
    EXPECT_EQ (first.extras.getChild (1).getProperty ("qmResourcePath").toString(), "");
    // Once placed as files, the bytes are dropped from the preset.
    EXPECT_EQ (first.resources.getNumChildren(), 0);

    // Identical bytes: the file is reused.
    auto again = data;
    again.extras = data.extras.createCopy();
    ASSERT_TRUE (extractResources (again, folder, message));
    EXPECT_EQ (again.extras.getChild (0).getProperty ("qmResourcePath").toString(), placed.getFullPathName());

    // Different bytes: numbered 2, then 3, before the extension.
    for (const int k : { 2, 3 })
    {
        // "other2" differs from impulse.wav and becomes "impulse (2).wav". "other3" then differs
        // from both of these and takes the next free number, 3.
        auto other = data;
        other.extras = data.extras.createCopy();
        other.resources = data.resources.createCopy();
        other.resources.getChild (0).setProperty ("data", bytesOf ("other" + juce::String (k)).toBase64Encoding(), nullptr);
        ASSERT_TRUE (extractResources (other, folder, message));
        const auto numbered = folder.getChildFile ("impulse (" + juce::String (k) + ").wav");
        EXPECT_EQ (numbered.loadFileAsString(), "other" + juce::String (k));
        EXPECT_EQ (other.extras.getChild (0).getProperty ("qmResourcePath").toString(), numbered.getFullPathName());
    }
}

TEST (PresetResources, TheAnnouncedByteCountIsCheckedBeforeDecoding)
{
    // Six bits per character from '+' to 'z'; other characters are skipped.
    const struct
    {
        juce::String text;
        // The number before the dot may not exceed the bytes the characters can hold. In "3.AA  A"
        // three characters give 18 bits, only two whole bytes; 480 characters give 360 bytes, not
        // thirty million. The limit of 96 MiB is 100663296, so the row one above it fails. The
        // count must be plain digits, with no sign, space or exponent. A count of zero, or text
        // with no dot at all, is empty and not damaged.
        ResourceText expected;
    } cases[] = {
        { bytesOf ("RIFF-data").toBase64Encoding(), ResourceText::usable },
        { "3.AAAA", ResourceText::usable },       // 24 bits: exactly 3 bytes
        { "3.AA\n A A", ResourceText::usable },   // white space does not count, nor spoil
        { "4.AAAA", ResourceText::damaged },      // one byte more than the text holds
        { "3.AA  A", ResourceText::damaged },
        { "30000000." + juce::String::repeatedString ("A", 480), ResourceText::damaged },
        { "-2.AAAA", ResourceText::damaged },
        { "+3.AAAA", ResourceText::damaged },
        { " 3.AAAA", ResourceText::damaged },
        { "1e3.AAAA", ResourceText::damaged },
        { "100663297.AAAA", ResourceText::damaged },      // above 96 MiB
        { "99999999999999999999.AAAA", ResourceText::damaged },
        { ".AAAA", ResourceText::damaged },
        { "0.", ResourceText::empty },
        { "AAAA", ResourceText::empty },
        { "", ResourceText::empty },
    };
    for (const auto& c : cases)
        EXPECT_EQ (checkResourceText (c.text), c.expected) << c.text.substring (0, 40);
}

TEST (PresetResources, ResourceNamesCannotLeaveTheFolder)
{
    const struct
    {
        // Only the part after the last slash or backslash is kept, on every platform. Colons and
        // line breaks are removed, as are dots and spaces at the end. A name that begins with a
        // dot or is empty becomes resource.bin, and Windows device names, superscript digits
        // included, get an underscore in front.
        juce::String in, out;
    } names[] = {
        { "impulse.wav", "impulse.wav" },
        { "../../evil.dll", "evil.dll" },
        { "..\\..\\evil.dll", "evil.dll" },
        { "/etc/passwd", "passwd" },
        { "C:\\Windows\\win.ini", "win.ini" },
        { "C:evil.ini", "Cevil.ini" },
        { "..", "resource.bin" },
        { ".", "resource.bin" },
        { "a/..", "resource.bin" },
        { ".hidden", "resource.bin" },
        { "", "resource.bin" },
        { "name.wav:stream", "name.wavstream" },
        { "~root", "~root" },
        { "trailing. . ", "trailing" },
        { "CON.wav", "_CON.wav" },
        { juce::String::fromUTF8 ("lpt\u00b9.wav"), juce::String::fromUTF8 ("_lpt\u00b9.wav") },
        { "line\nbreak.wav", "linebreak.wav" },
    };
    for (const auto& n : names)
        EXPECT_EQ (safeResourceFileName (n.in), n.out) << n.in;

    ScratchFolder scratch;
    const auto folder = scratch.child ("Library/Resources");
    // Five of these come down to escape.bin and ".." becomes resource.bin, so the names clash on
    // purpose.
    const juce::StringArray hostile { "../escape.bin", "..\\escape.bin", "/tmp/escape.bin", "~/escape.bin", "..", "a/../../escape.bin" };

    PresetData data;
    for (int i = 0; i < hostile.size(); ++i)
    {
        juce::ValueTree resource ("Resource");
        resource.setProperty ("id", "r" + juce::String (i), nullptr);
        resource.setProperty ("fileName", hostile[i], nullptr);
        // Each payload is different. Equal bytes would reuse one file, and the count at the end
        // expects a separate numbered file for each entry.
        resource.setProperty ("data", bytesOf ("payload" + juce::String (i)).toBase64Encoding(), nullptr);
        data.resources.appendChild (resource, nullptr);
    }

    juce::String message;
    ASSERT_TRUE (extractResources (data, folder, message)) << message;
    EXPECT_FALSE (scratch.child ("Library/escape.bin").exists());
    EXPECT_FALSE (scratch.child ("escape.bin").exists());
    // The search covers the whole scratch folder and its subfolders, so a file that landed in a
    // place not foreseen above is caught too.
    for (const auto& file : scratch.get().findChildFiles (juce::File::findFiles, true, "*"))
        EXPECT_EQ (file.getParentDirectory(), folder) << file.getFullPathName();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), hostile.size());
}

TEST (PresetFiles, TemporaryFileIsHiddenBesideItsTargetAndTheWrittenFileIsNot)
{
    ScratchFolder scratch;
    const auto target = scratch.child ("Take.qmpreset");
    // The file already exists on disk when the call returns, and whoever asked for it has to move
    // or delete it. Being in the target's own folder keeps it on the same file system, where a
    // rename can replace the target in one step.
    const auto temporary = createHiddenTemporaryFor (target);
    ASSERT_TRUE (temporary.existsAsFile());
    EXPECT_TRUE (temporary.isHidden());
    EXPECT_EQ (temporary.getParentDirectory(), target.getParentDirectory());
    EXPECT_TRUE (temporary.hasFileExtension (".tmp"));
    EXPECT_TRUE (temporary.deleteFile());

    // Written new, then replaced: neither takes the temporary file's hidden state along.
    juce::String message;
    ASSERT_TRUE (writeTextFile (target, "new", message)) << message;
    // Where hiding is a file attribute and not a leading dot, a plain rename would carry it over
    // to the target, and the saved preset would vanish from ordinary folder views.
    EXPECT_FALSE (target.isHidden());
    ASSERT_TRUE (writeDataFile (target, bytesOf ("again"), message)) << message;
    EXPECT_FALSE (target.isHidden());
    EXPECT_EQ (target.loadFileAsString(), "again");
    EXPECT_EQ (filesIn (scratch.get()), 1);
}
