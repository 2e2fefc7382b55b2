// The preset manager's library operations: save, save as, rename, delete, import,
// export, the category list, the browser's filtered list and the favourites.
#include "pluginframework/presets/PresetManager.h"

#include "pluginframework/presets/Favourites.h"
#include "pluginframework/presets/LibraryLock.h"
#include "pluginframework/presets/PresetFormat.h"
#include "pluginframework/presets/PresetResources.h"

#include <algorithm>
#include <utility>

namespace tvn::presets
{
namespace
{
// Joined by hand rather than with getChildFile, which reads a leading "~" as a home folder.
juce::File childOf (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name);
}

// "Name.qmpreset", then "Name (2).qmpreset" and so on.
std::function<juce::File (int)> pathCandidates (const juce::File& folder, const juce::String& name)
{
    return [folder, base = presetFileNameFor (name)] (int k)
    {
        return childOf (folder, k <= 1 ? base + presetExtension : base + " (" + juce::String (k) + ")" + presetExtension);
    };
}

juce::String alreadyExists (const juce::String& name)
{
    return "A user preset named \"" + name + "\" already exists.";
}

// Quotes only group a phrase into one word; the phrase itself is what is searched for.
juce::StringArray searchWords (const juce::String& search)
{
    juce::StringArray words;
    words.addTokens (search.trim(), " ", "\"");
    for (auto& word : words)
        word = word.removeCharacters ("\"");
    words.removeEmptyStrings (true);
    return words;
}

bool matchesEveryWord (const PresetInfo& info, const juce::StringArray& words)
{
    for (const auto& word : words)
        if (! (info.name.containsIgnoreCase (word) || info.category.containsIgnoreCase (word)
               || info.description.containsIgnoreCase (word) || info.intendedUse.containsIgnoreCase (word)
               || info.author.containsIgnoreCase (word)))
            return false;
    return true;
}
} // namespace

juce::StringArray PresetManager::categories()
{
    juce::StringArray used;
    for (const auto& entry : entries())
        if (entry.info.category.isNotEmpty())
            used.addIfNotAlreadyThere (entry.info.category);

    juce::StringArray ordered;
    for (const auto& name : productHooks.categoryOrder)
        if (used.contains (name))
            ordered.addIfNotAlreadyThere (name);
    for (const auto& name : used)
        ordered.addIfNotAlreadyThere (name);
    return ordered;
}

std::vector<int> PresetManager::filteredIndices (const juce::String& search, const juce::String& category,
                                                 Scope scope)
{
    const auto words = searchWords (search);
    const auto order = categories();
    const auto& list = entries();
    const auto& favouriteList = favourites();

    std::vector<std::pair<juce::int64, int>> kept;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& entry = list[i];
        const bool inScope = scope == Scope::all
                          || (scope == Scope::factory && entry.kind == PresetKind::factory)
                          || (scope == Scope::user && entry.kind == PresetKind::user)
                          || (scope == Scope::favourites && favouriteList.contains (entry.key));
        if (! inScope || (category.isNotEmpty() && entry.info.category != category)
            || ! matchesEveryWord (entry.info, words))
            continue;

        // "Default" leads; factory presets group by category in table order; user presets last.
        juce::int64 rank = 0;
        if (entry.kind == PresetKind::user)
            rank = 1000000 + static_cast<juce::int64> (i);
        else if (entry.factoryIndex == 0)
            rank = -1;
        else
        {
            const int position = order.indexOf (entry.info.category);
            rank = static_cast<juce::int64> (position >= 0 ? position : 999) * 1000 + entry.factoryIndex;
        }
        kept.emplace_back (rank, static_cast<int> (i));
    }

    std::stable_sort (kept.begin(), kept.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<int> indices;
    indices.reserve (kept.size());
    for (const auto& item : kept)
        indices.push_back (item.second);
    return indices;
}

bool PresetManager::canSave() const
{
    const auto cur = current();
    return cur.key.isNotEmpty() && cur.kind == PresetKind::user;
}

bool PresetManager::isInLibraryFolder (const juce::File& file) const
{
    // File equality follows the platform: letter case is ignored where the file system ignores it.
    return file.getParentDirectory() == folder;
}

const PresetEntry* PresetManager::userEntryNamed (const juce::String& name, const juce::String& exceptKey)
{
    for (const auto& entry : entries())
        if (entry.kind == PresetKind::user && entry.key != exceptKey && entry.info.name.equalsIgnoreCase (name))
            return &entry;
    return nullptr;
}

juce::File PresetManager::uniquePresetPath (const juce::String& name, const juce::File& keep) const
{
    const auto candidates = pathCandidates (folder, name);
    auto candidate = candidates (1);
    for (int k = 2; candidate.exists() && candidate != keep; ++k)
        candidate = candidates (k);
    return candidate;
}

PresetData PresetManager::currentPresetData (const PresetInfo& info)
{
    PresetData data;
    data.info = info;
    for (auto* p : presetParameters (false))
        data.parameters[p->getParameterID()] = p->convertFrom0to1 (p->getValue());
    if (productHooks.captureExtras)
        if (const auto extras = productHooks.captureExtras(); extras.isValid())
            data.extras = extras;

    stampProduct (data, productInfo.id, productInfo.productName);
    return data;
}

PresetResult PresetManager::saveTo (const PresetInfo& info, const juce::File& path)
{
    if (! isInLibraryFolder (path))
        return PresetResult::failure (ResultCode::invalidInput, "Invalid preset location.");

    juce::String error;
    if (! writePresetFile (path, currentPresetData (info), error))
        return PresetResult::failure (ResultCode::writeFailed, error);
    return saved (info, path);
}

// A new file takes the next free name at the moment it is written, so a file another
// process or instance has just created under the name is never replaced.
PresetResult PresetManager::saveNew (const PresetInfo& info)
{
    juce::String error;
    juce::File written;
    if (! writeNewPresetFile (pathCandidates (folder, info.name), currentPresetData (info), written, error))
        return PresetResult::failure (ResultCode::writeFailed, error);
    return saved (info, written);
}

PresetResult PresetManager::saved (const PresetInfo& info, const juce::File& path)
{
    rescan();

    CurrentPreset next;
    next.key = userKeyPrefix + path.getFileName();
    next.name = info.name;
    next.kind = PresetKind::user;
    next.factoryIndex = -1;
    setCurrent (next);
    captureBaseline();  // writes the state too
    discardPendingEdits();

    return PresetResult::success ("Saved \"" + info.name + "\"", next.key);
}

PresetResult PresetManager::save()
{
    const auto cur = current();
    if (cur.key.isEmpty() || cur.kind == PresetKind::factory)
        return PresetResult::failure (ResultCode::readOnly, "Factory presets are read-only. Use Save As.");

    const auto* entry = findEntry (cur.key);
    if (entry == nullptr)
        return PresetResult::failure (ResultCode::notFound, "The preset file no longer exists. Use Save As.");

    // Copies: saving rescans the list the entry lives in.
    const auto info = entry->info;
    const auto file = entry->file;
    return saveTo (info, file);
}

PresetResult PresetManager::saveAs (const PresetInfo& info, bool overwrite)
{
    auto clean = cleanPresetInfo (info);
    if (clean.name.isEmpty())
        return PresetResult::failure (ResultCode::invalidInput, "Enter a name.");
    if (clean.category.isEmpty())
        clean.category = "User";

    if (const auto* existing = userEntryNamed (clean.name))
    {
        if (! overwrite)
            return PresetResult::failure (ResultCode::nameExists, alreadyExists (clean.name));
        const auto file = existing->file;
        return saveTo (clean, file);
    }

    return saveNew (clean);
}

PresetResult PresetManager::renamePreset (const juce::String& key, const juce::String& newName)
{
    const auto* entry = findEntry (key);
    if (entry == nullptr)
        return PresetResult::failure (ResultCode::notFound, "The preset no longer exists.");
    if (entry->kind == PresetKind::factory)
        return PresetResult::failure (ResultCode::readOnly, "Factory presets cannot be renamed.");
    const auto oldFile = entry->file;

    const auto name = cleanPresetText (newName);
    if (name.isEmpty())
        return PresetResult::failure (ResultCode::invalidInput, "Enter a name.");
    if (userEntryNamed (name, key) != nullptr)
        return PresetResult::failure (ResultCode::nameExists, alreadyExists (name));

    // The file is rewritten from its own values; a rename saves nothing of the current settings.
    PresetData data;
    juce::String error;
    if (! readPresetFile (oldFile, expectation(), data, error))
        return PresetResult::failure (ResultCode::invalidInput, error);

    data.info.name = name;
    auto newFile = presetFileNameFor (name) != oldFile.getFileNameWithoutExtension()
                       ? uniquePresetPath (name, oldFile)
                       : oldFile;

    // The file keeps its place, or the text moves to a new file that takes the next
    // free name when it is written.
    stampProduct (data, productInfo.id, productInfo.productName);
    if (newFile == oldFile ? ! writePresetFile (newFile, data, error)
                           : ! writeNewPresetFile (pathCandidates (folder, name), data, newFile, error))
        return PresetResult::failure (ResultCode::writeFailed, error);

    // When the old file cannot be deleted the rename still holds and both files stay.
    if (newFile != oldFile)
        oldFile.deleteFile();

    const auto newKey = userKeyPrefix + newFile.getFileName();
    if (newKey != key)
        updateFavourites ([&] (juce::StringArray& keys)
        {
            if (const int index = keys.indexOf (key); index >= 0)
            {
                if (keys.contains (newKey))
                    keys.remove (index);
                else
                    keys.set (index, newKey);
            }
        });

    {
        const std::lock_guard<std::mutex> lock (currentLock);
        if (currentPreset.key == key)
        {
            currentPreset.key = newKey;
            currentPreset.name = name;
        }
    }
    writeToState();
    rescan();

    return PresetResult::success ({}, newKey);
}

PresetResult PresetManager::deletePreset (const juce::String& key)
{
    const auto* entry = findEntry (key);
    if (entry == nullptr)
        return PresetResult::failure (ResultCode::notFound, "The preset no longer exists.");
    if (entry->kind == PresetKind::factory)
        return PresetResult::failure (ResultCode::readOnly, "Factory presets cannot be deleted.");
    const auto file = entry->file;

    // A folder now standing in the file's place is never removed.
    if (! isInLibraryFolder (file) || file.isDirectory() || ! file.deleteFile())
        return PresetResult::failure (ResultCode::writeFailed, "Cannot delete " + file.getFullPathName());

    updateFavourites ([&] (juce::StringArray& keys) { keys.removeString (key); });

    if (currentKey() == key)
        setCurrent (CurrentPreset());
    writeToState();
    rescan();

    return PresetResult::success ({}, key);
}

juce::String PresetManager::uniqueImportName (const juce::String& name)
{
    if (userEntryNamed (name) == nullptr)
        return name;

    for (int k = 2;; ++k)
    {
        // The number stays inside the name limit, or reading the file back would cut it off.
        const auto suffix = " (" + juce::String (k) + ")";
        const auto candidate = name.substring (0, maxPresetTextLength - suffix.length()).trim() + suffix;
        if (userEntryNamed (candidate) == nullptr)
            return candidate;
    }
}

PresetResult PresetManager::importPreset (const juce::File& file)
{
    PresetData data;
    juce::String error;
    if (! readPresetFile (file, expectation(), data, error))
        return PresetResult::failure (ResultCode::invalidInput, error);

    // Checked before anything is written, so a damaged file leaves no trace.
    if (const auto damaged = damagedResourceMessage (data); damaged.isNotEmpty())
        return PresetResult::failure (ResultCode::invalidInput, damaged);

    juce::Array<juce::File> extracted;
    if (! extractResources (data, resourcesFolder(), error, &extracted))
        return PresetResult::failure (ResultCode::writeFailed, error);

    data.info.name = uniqueImportName (data.info.name);
    if (data.info.category.isEmpty())
        data.info.category = "User";

    // A failed import leaves nothing: the files it extracted go again.
    juce::File path;
    stampProduct (data, productInfo.id, productInfo.productName);
    if (! writeNewPresetFile (pathCandidates (folder, data.info.name), data, path, error))
    {
        for (const auto& resource : extracted)
            resource.deleteFile();
        return PresetResult::failure (ResultCode::writeFailed, error);
    }

    rescan();
    const auto loaded = loadPreset (userKeyPrefix + path.getFileName());
    if (! loaded.ok())
    {
        // A copy the library cannot load would stay unlisted: it goes, with its files.
        path.deleteFile();
        for (const auto& resource : extracted)
            resource.deleteFile();
        rescan();
        return loaded;
    }

    auto text = "Imported \"" + data.info.name + "\"";
    if (loaded.message.isNotEmpty())
        text << ". " << loaded.message;
    return PresetResult::success (text, loaded.key);
}

PresetResult PresetManager::exportPreset (const juce::String& key, const juce::File& destination)
{
    if (destination.getFullPathName().isEmpty())
        return PresetResult::failure (ResultCode::invalidInput, "Invalid preset location.");

    const auto* entry = findEntry (key);
    if (entry == nullptr)
        return PresetResult::failure (ResultCode::notFound, "The preset no longer exists.");

    PresetData data;
    if (entry->kind == PresetKind::user)
    {
        juce::String error;
        if (! readPresetFile (entry->file, expectation(), data, error))
            return PresetResult::failure (ResultCode::notFound, error);
    }
    else
    {
        const auto& preset = factory[static_cast<size_t> (entry->factoryIndex)];
        data.info = entry->info;
        for (auto* p : presetParameters (true))
            data.parameters[p->getParameterID()] = factoryValue (preset, *p);
    }

    const auto leftOut = embedResources (data, resourcesFolder());

    auto target = destination;
    if (! target.getFileName().endsWithIgnoreCase (presetExtension))
        target = juce::File (destination.getFullPathName() + presetExtension);

    stampProduct (data, productInfo.id, productInfo.productName);
    juce::String error;
    if (! writePresetFile (target, data, error))
        return PresetResult::failure (ResultCode::writeFailed, error);

    auto text = "Exported to " + target.getFullPathName();
    if (! leftOut.missing.isEmpty())
        text << ". Not included (missing or too large): " << leftOut.missing.joinIntoString (", ");
    if (! leftOut.outside.isEmpty())
        text << ". Not included (outside the library's Resources folder): " << leftOut.outside.joinIntoString (", ");
    return PresetResult::success (text, key);
}

bool PresetManager::isFavourite (const juce::String& key)
{
    return favourites().contains (key);
}

void PresetManager::setFavourite (const juce::String& key, bool on)
{
    if (key.isEmpty())
        return;

    updateFavourites ([&] (juce::StringArray& keys)
    {
        if (on)
            keys.addIfNotAlreadyThere (key);
        else
            keys.removeString (key);
    });
}

void PresetManager::updateFavourites (const std::function<void (juce::StringArray&)>& change)
{
    favourites();  // scanned once, so the cached list exists

    // Applied to the file as it is now, under the lock, so every other writer's marks
    // are kept. A missing file (removed by hand) tells of no other writer: the
    // instance's own list stands.
    const LibraryLock lock (folder);
    const auto file = favouritesFile();
    const bool exists = file.exists();
    const auto stored = exists ? readFavourites (file) : favouriteKeys;
    auto keys = stored;
    change (keys);
    if (keys == stored)
    {
        favouriteKeys = stored;  // a mark already as wanted writes nothing
        return;
    }

    // The list only changes once it is on disk, so a mark shown is a mark kept.
    juce::String error;
    if (! writeFavourites (file, productInfo.id, keys, error))
    {
        setLastMessage (error);
        return;
    }
    favouriteKeys = std::move (keys);
}
} // namespace tvn::presets
