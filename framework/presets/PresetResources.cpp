/*
 * Carries external files inside a preset and puts them back on disk. embedResources finds the
 * nodes in the extras tree that have a resource ID, reads the file each path names and stores its
 * bytes as text under data.resources. extractResources goes the other way: it writes the files
 * into a folder and points the nodes at them. The ID is the only link between a node and its
 * embedded file, and stored names and data are checked before anything is written.
 */
#include "framework/presets/PresetResources.h"

#include "framework/FileReading.h"
#include "framework/presets/PresetFiles.h"

#include <map>

namespace tvn::presets
{
namespace
{
// The stored path may come from either platform, so both separators end a component.
juce::String lastPathComponent (const juce::String& path)
{
    // A missing separator gives -1, so a bare name starts at 0 and comes back whole; "C:\a/b.wav"
    // gives "b.wav".
    const int slash = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    return path.substring (slash + 1);
}

bool isAbsoluteLocalPath (const juce::String& path)
{
   #if JUCE_WINDOWS
    return path.startsWithChar ('\\') || (path.length() >= 2 && path[1] == ':');
   #else
    return path.startsWithChar ('/');
   #endif
}

bool isReservedDeviceName (const juce::String& stem)
{
    static const juce::StringArray names { "CON", "PRN", "AUX", "NUL",
                                           "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                           "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    return names.contains (stem, true);
}

void collectResourceNodes (const juce::ValueTree& node, std::vector<juce::ValueTree>& found)
{
    if (node.hasProperty ("qmResourceId"))
        found.push_back (node);
    for (const auto& child : node)
        collectResourceNodes (child, found);
}

bool holdsExactly (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::MemoryBlock existing;
    // Any read result but ok counts as different, which makes the caller try another name.
    return readRegularFile (file, static_cast<juce::int64> (bytes.getSize()), existing) == tvn::FileRead::ok
        && existing == bytes;
}

// Joined by hand rather than with getChildFile, which would interpret "~" and "..".
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}
} // namespace

// The handles share their nodes with the tree, so setting a property on one changes the tree
// itself. Parents come before their children.
std::vector<juce::ValueTree> resourceNodes (const juce::ValueTree& tree)
{
    std::vector<juce::ValueTree> found;
    if (tree.isValid())
        collectResourceNodes (tree, found);
    return found;
}

juce::StringArray embedResources (PresetData& data)
{
    data.resources = juce::ValueTree ("Resources");
    juce::StringArray leftOut;

    for (const auto& node : resourceNodes (data.extras))
    {
        const auto path = node.getProperty ("qmResourcePath").toString();
        if (path.isEmpty())
            continue;

        juce::MemoryBlock bytes;
        // Tested before a juce::File is built, which expects an absolute path. A path from the
        // other platform, such as "C:\a.wav" on a Mac, fails here and is reported as left out.
        bool usable = isAbsoluteLocalPath (path);
        if (usable)
        {
            const juce::File file (path);
            usable = readRegularFile (file, maxResourceBytes, bytes) == tvn::FileRead::ok;
        }

        if (! usable)
        {
            leftOut.add (lastPathComponent (path));
            continue;
        }

        juce::ValueTree resource ("Resource");
        resource.setProperty ("id", node.getProperty ("qmResourceId"), nullptr);
        resource.setProperty ("fileName", lastPathComponent (path), nullptr);
        // JUCE's own form, not standard Base64: the byte count, a full stop, then six bits per
        // character. Three bytes become "3." and four characters.
        resource.setProperty ("data", bytes.toBase64Encoding(), nullptr);
        data.resources.appendChild (resource, nullptr);
    }

    return leftOut;
}

juce::String safeResourceFileName (const juce::String& fileName)
{
    const auto component = lastPathComponent (fileName);
    juce::String name;
    for (auto p = component.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c >= 0x20 && c != 0x7f)
            name += juce::String::charToString (c);
    }

    // Removes both separators, the drive and stream colon and the other reserved characters.
    name = juce::File::createLegalFileName (name).trim();

    // Windows drops trailing full stops and spaces itself; doing it here keeps the
    // name written equal to the name checked.
    while (name.endsWithChar ('.') || name.endsWithChar (' '))
        name = name.dropLastCharacters (1);

    // Leading full stops cover ".", ".." and hidden files.
    if (name.isEmpty() || name.startsWithChar ('.'))
        return "resource.bin";

    // Windows reserves these names whatever the extension, so only the part before the first full
    // stop is compared: "con.tar.gz" becomes "_con.tar.gz".
    if (isReservedDeviceName (name.upToFirstOccurrenceOf (".", false, false).trim()))
        name = "_" + name;

    return name;
}

// Runs before decoding because JUCE's reader allocates the announced byte count first; a short
// text announcing a huge block must be caught here.
ResourceText checkResourceText (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');
    if (dot < 0)
        return ResourceText::empty;

    // At most 10 digits: anything longer is above the limit anyway, and cannot overflow.
    const auto count = text.substring (0, dot);
    if (count.isEmpty() || count.length() > 10 || ! count.containsOnly ("0123456789"))
        return ResourceText::damaged;

    const auto bytes = count.getLargeIntValue();
    if (bytes == 0)
        return ResourceText::empty;
    if (bytes > maxResourceBytes)
        return ResourceText::damaged;

    // The reader takes every character from '+' to 'z' as six bits and skips the rest.
    juce::int64 characters = 0;
    for (auto p = text.getCharPointer() + (dot + 1); ! p.isEmpty(); ++p)
        if (*p >= '+' && *p <= 'z')
            ++characters;

    // Compares bits: 4 bytes need 32, so 5 characters (30) are damaged and 6 (36) are enough.
    // Surplus characters are accepted.
    return bytes * 8 <= characters * 6 ? ResourceText::usable : ResourceText::damaged;
}

juce::String damagedResourceMessage (const PresetData& data)
{
    // Entries without an ID are passed over, as extraction does, and empty data is not reported as
    // damage.
    for (const auto& resource : data.resources)
        if (resource.getProperty ("id").toString().isNotEmpty()
            && checkResourceText (resource.getProperty ("data").toString()) == ResourceText::damaged)
            return "The preset's embedded file \"" + safeResourceFileName (resource.getProperty ("fileName").toString())
                 + "\" is damaged.";
    return {};
}

bool extractResources (PresetData& data, const juce::File& folder, juce::String& message)
{
    // Full path of the placed file by resource ID; when an ID repeats, the last usable entry wins.
    std::map<juce::String, juce::String> placed;
    const auto folderPath = folder.getFullPathName();

    for (const auto& resource : data.resources)
    {
        const auto id = resource.getProperty ("id").toString();
        if (id.isEmpty())
            continue;

        const auto text = resource.getProperty ("data").toString();
        juce::MemoryBlock bytes;
        if (checkResourceText (text) != ResourceText::usable || ! bytes.fromBase64Encoding (text))
            continue;

        const auto name = safeResourceFileName (resource.getProperty ("fileName").toString());
        // Split so that a number goes before the extension: "kick.wav", then "kick (2).wav", then
        // "kick (3).wav".
        const auto base = name.upToLastOccurrenceOf (".", false, false);
        const auto extension = name.contains (".") ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
        const auto baseName = name.contains (".") ? base : name;

        auto target = childOf (folder, name);
        for (int k = 2; target.exists(); ++k)
        {
            // A file that already holds these bytes is reused, so loading a preset twice adds no
            // copy. A folder or a differing file of that name moves on to the next number.
            if (target.existsAsFile() && holdsExactly (target, bytes))
                break;
            target = childOf (folder, baseName + " (" + juce::String (k) + ")" + extension);
        }

        // The name cannot leave the folder; this keeps it so should that ever change.
        if (! target.getParentDirectory().getFullPathName().equalsIgnoreCase (folderPath))
            continue;

        // A failed write ends the extraction before any node is changed; files placed earlier in
        // the loop stay on disk.
        if (! target.existsAsFile() && ! writeDataFile (target, bytes, message))
            return false;

        placed[id] = target.getFullPathName();
    }

    for (auto node : resourceNodes (data.extras))
    {
        // Every node with a resource ID is rewritten, and one whose resource was absent or skipped
        // gets an empty path, so no path stored in the preset survives.
        const auto found = placed.find (node.getProperty ("qmResourceId").toString());
        node.setProperty ("qmResourcePath", found != placed.end() ? found->second : juce::String(), nullptr);
    }

    // The bytes are now on disk, and embedResources rebuilds this tree from the paths when needed.
    data.resources = juce::ValueTree ("Resources");
    return true;
}
} // namespace tvn::presets
