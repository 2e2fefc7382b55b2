#include "pluginframework/presets/PresetResources.h"

#include "pluginframework/FileReading.h"
#include "pluginframework/presets/PresetFiles.h"

#include <cstring>

#include <map>

#if ! JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace tvn::presets
{
namespace
{
// The stored path may come from either platform, so both separators end a component.
juce::String lastPathComponent (const juce::String& path)
{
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
    return readRegularFile (file, static_cast<juce::int64> (bytes.getSize()), existing) == tvn::FileRead::ok
        && existing == bytes;
}

// Joined by hand rather than with getChildFile, which would interpret "~" and "..".
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}
} // namespace

std::vector<juce::ValueTree> resourceNodes (const juce::ValueTree& tree)
{
    std::vector<juce::ValueTree> found;
    if (tree.isValid())
        collectResourceNodes (tree, found);
    return found;
}

bool isOwnResource (const juce::File& file, const juce::File& resourcesFolder)
{
    if (file.getFullPathName().isEmpty() || resourcesFolder.getFullPathName().isEmpty())
        return false;
   #if JUCE_WINDOWS
    return ! resourcesFolder.isSymbolicLink() && resourcesFolder.isDirectory() && ! file.isSymbolicLink()
        && file.existsAsFile() && file.getParentDirectory() == resourcesFolder;
   #else
    struct stat folderInfo {}, fileInfo {};
    if (::lstat (resourcesFolder.getFullPathName().toRawUTF8(), &folderInfo) != 0 || ! S_ISDIR (folderInfo.st_mode)
        || ::lstat (file.getFullPathName().toRawUTF8(), &fileInfo) != 0 || ! S_ISREG (fileInfo.st_mode))
        return false;

    // The file's real folder, with "..", "." and links on the way resolved, is the folder.
    char parent[PATH_MAX], folder[PATH_MAX];
    return ::realpath (file.getParentDirectory().getFullPathName().toRawUTF8(), parent) != nullptr
        && ::realpath (resourcesFolder.getFullPathName().toRawUTF8(), folder) != nullptr
        && std::strcmp (parent, folder) == 0;
   #endif
}

LeftOutResources embedResources (PresetData& data, const juce::File& resourcesFolder)
{
    data.resources = juce::ValueTree ("Resources");
    LeftOutResources leftOut;

    for (const auto& node : resourceNodes (data.extras))
    {
        const auto path = node.getProperty ("qmResourcePath").toString();
        if (path.isEmpty())
            continue;

        const auto name = lastPathComponent (path);
        if (! isAbsoluteLocalPath (path) || ! tvn::isRegularFile (juce::File (path)))
        {
            leftOut.missing.add (name);
            continue;
        }

        const juce::File file (path);
        if (! isOwnResource (file, resourcesFolder))
        {
            leftOut.outside.add (name);
            continue;
        }

        juce::MemoryBlock bytes;
        if (tvn::readRegularFile (file, maxResourceBytes, bytes) != tvn::FileRead::ok)
        {
            leftOut.missing.add (name);
            continue;
        }

        juce::ValueTree resource ("Resource");
        resource.setProperty ("id", node.getProperty ("qmResourceId"), nullptr);
        resource.setProperty ("fileName", name, nullptr);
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

    if (isReservedDeviceName (name.upToFirstOccurrenceOf (".", false, false).trim()))
        name = "_" + name;

    return name;
}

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

    return bytes * 8 <= characters * 6 ? ResourceText::usable : ResourceText::damaged;
}

juce::String damagedResourceMessage (const PresetData& data)
{
    for (const auto& resource : data.resources)
        if (resource.getProperty ("id").toString().isNotEmpty()
            && checkResourceText (resource.getProperty ("data").toString()) == ResourceText::damaged)
            return "The preset's embedded file \"" + safeResourceFileName (resource.getProperty ("fileName").toString())
                 + "\" is damaged.";
    return {};
}

bool extractResources (PresetData& data, const juce::File& folder, juce::String& message,
                       juce::Array<juce::File>* created)
{
    std::map<juce::String, juce::String> placed;
    const auto folderPath = folder.getFullPathName();
    juce::Array<juce::File> written;
    const auto removeWritten = [&written]
    {
        for (const auto& file : written)
            file.deleteFile();
        return false;
    };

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
        const auto base = name.upToLastOccurrenceOf (".", false, false);
        const auto extension = name.contains (".") ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
        const auto baseName = name.contains (".") ? base : name;

        auto target = childOf (folder, name);
        for (int k = 2; target.exists(); ++k)
        {
            if (target.existsAsFile() && holdsExactly (target, bytes))
                break;
            target = childOf (folder, baseName + " (" + juce::String (k) + ")" + extension);
        }

        // The name cannot leave the folder; this keeps it so should that ever change.
        if (! target.getParentDirectory().getFullPathName().equalsIgnoreCase (folderPath))
            continue;

        // A folder that is a link would put the files wherever it points.
        if (folder.isSymbolicLink())
        {
            message = "The library's Resources folder is a link; no file is extracted through it.";
            return removeWritten();
        }

        if (! target.existsAsFile())
        {
            if (! writeDataFile (target, bytes, message))
                return removeWritten();
            written.add (target);
        }

        placed[id] = target.getFullPathName();
    }

    for (auto node : resourceNodes (data.extras))
    {
        const auto found = placed.find (node.getProperty ("qmResourceId").toString());
        node.setProperty ("qmResourcePath", found != placed.end() ? found->second : juce::String(), nullptr);
    }

    data.resources = juce::ValueTree ("Resources");
    if (created != nullptr)
        created->addArray (written);
    return true;
}
} // namespace tvn::presets
