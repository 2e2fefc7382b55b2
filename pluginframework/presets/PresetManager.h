#pragma once

#include "pluginframework/presets/CurrentPreset.h"
#include "pluginframework/presets/Expectation.h"
#include "pluginframework/presets/FactoryPreset.h"
#include "pluginframework/presets/PresetData.h"
#include "pluginframework/presets/PresetEntry.h"
#include "pluginframework/presets/PresetHooks.h"
#include "pluginframework/presets/PresetInfo.h"
#include "pluginframework/presets/PresetResult.h"
#include "pluginframework/presets/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace tvn::presets
{
// The preset library of one processor: the factory table, the user preset files, the
// favourites, the record of the loaded preset and whether it was modified, and one
// remembered set of unsaved edits. Presets are applied through change gestures, so
// the host records them.
class PresetManager
{
public:
    // An empty folder means the platform's user library folder for the product.
    // `stateLock` guards the state tree against the host's saves and restores (see
    // tvn::ProcessorBase::stateLock); without one the manager uses a lock of its own.
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   ProductInfo product, std::vector<FactoryPreset> factory, Hooks hooks,
                   const juce::File& folder = {}, juce::CriticalSection* stateLock = nullptr);

    // The user application-data folder / "Quillmere" / "Presets" / folderName; on
    // Windows the roaming one, so the library follows the user between machines.
    static juce::File defaultPresetsFolder (const juce::String& folderName);

    const juce::File& presetsFolder() const noexcept { return folder; }
    juce::File resourcesFolder() const { return folder.getChildFile ("Resources"); }
    juce::File favouritesFile() const;

    const ProductInfo& product() const noexcept { return productInfo; }
    const Hooks& hooks() const noexcept { return productHooks; }
    const std::vector<FactoryPreset>& factoryPresets() const noexcept { return factory; }
    int factoryCount() const noexcept { return static_cast<int> (factory.size()); }
    int findFactory (const juce::String& name) const;

    // What preset files are read against.
    Expectation expectation() const;

    // The library list: factory presets in table order, then the readable user files.
    void rescan();
    const std::vector<PresetEntry>& entries();
    const PresetEntry* findEntry (const juce::String& key);
    const juce::StringArray& favourites();

    PresetResult loadPreset (const juce::String& key);

    // Applies a user preset's data as a load does: the product's beforeApply hook,
    // every user-preset parameter (the default where a value is missing, each in a
    // change gesture), then the extras. Does not touch the record of the loaded preset.
    void applyPresetData (const PresetData& data);

    // Who chose a factory program. A program the host chose is not announced back to
    // it: the host knows, and the announcement makes a VST3 host re-read every value
    // from the plug-in's controller, which, when the host chose from a thread other
    // than the message thread, still holds the values from before the program.
    enum class ProgramChoice
    {
        plugin,
        host
    };
    PresetResult loadFactory (int index, ProgramChoice choice = ProgramChoice::plugin);

    CurrentPreset current() const;
    juce::String currentKey() const;
    juce::String currentName() const;
    PresetKind currentKind() const;

    bool isModified() const;
    bool hasPendingEdits() const;
    void restoreUnsavedEdits();

    juce::String lastMessage() const;
    int currentProgram() const noexcept { return program.load(); }

    // Rebuilds the current preset after the processor replaced its state. An undo that
    // puts the record back keeps the remembered edits; a restored state drops them.
    void restoreFromState (bool keepPendingEdits = false);

    // The ranged parameters, in processor order, that presets of the kind store and set.
    std::vector<juce::RangedAudioParameter*> presetParameters (bool factoryFlag) const;

    // The listed plain value, or the parameter's default, snapped to a legal value.
    static float factoryValue (const FactoryPreset& preset, const juce::RangedAudioParameter& parameter);
    static float defaultPlainValue (const juce::RangedAudioParameter& parameter);

    void captureBaseline();
    void writeToState();

    // Library operations: they change the user library or shape how it is listed, and
    // run on the editor's message thread.

    // Which entries a list shows.
    enum class Scope : int
    {
        all = 0,
        factory = 1,
        user = 2,
        favourites = 3
    };

    // The categories in use: those of the product's preferred order first, in that
    // order, then the others in list order.
    juce::StringArray categories();

    // Entry indices matching every search word, the category (empty for all) and the
    // scope, in display order: "Default" first, the other factory presets grouped by
    // category, then the user presets.
    std::vector<int> filteredIndices (const juce::String& search, const juce::String& category, Scope scope);

    // Overwrites the current user preset with the current settings.
    PresetResult save();
    PresetResult saveAs (const PresetInfo& info, bool overwrite);
    PresetResult renamePreset (const juce::String& key, const juce::String& newName);
    PresetResult deletePreset (const juce::String& key);
    PresetResult importPreset (const juce::File& file);
    PresetResult exportPreset (const juce::String& key, const juce::File& destination);

    bool isFavourite (const juce::String& key);
    void setFavourite (const juce::String& key, bool on);

    // The current preset is a user preset, so save can overwrite it.
    bool canSave() const;

    // A path in the library for the name that no other file takes: "Name.qmpreset",
    // then "Name (2).qmpreset" and so on. `keep` is a path the result may reuse.
    juce::File uniquePresetPath (const juce::String& name, const juce::File& keep = {}) const;

private:
    PresetData currentPresetData (const PresetInfo& info);
    PresetResult loadFactoryNow (int index, ProgramChoice choice);
    PresetResult loadPresetNow (const juce::String& key);
    void restoreUnsavedEditsNow();
    template <typename Change>
    void asOneStep (const juce::String& name, Change&& change);

    PresetResult saveTo (const PresetInfo& info, const juce::File& path);
    PresetResult saveNew (const PresetInfo& info);
    PresetResult saved (const PresetInfo& info, const juce::File& path);
    juce::String uniqueImportName (const juce::String& name);
    const PresetEntry* userEntryNamed (const juce::String& name, const juce::String& exceptKey = {});
    bool isInLibraryFolder (const juce::File& file) const;
    // Reads the favourites file again under the library lock, applies the change to
    // what it holds now and writes it back (only when it changed), so marks that
    // another process or instance set or cleared meanwhile are kept.
    void updateFavourites (const std::function<void (juce::StringArray&)>& change);

    void setCurrent (CurrentPreset preset);
    void setLastMessage (const juce::String& message);
    juce::String joinedLoadNotes() const;
    void rememberUnsavedEdits();
    void discardPendingEdits();
    bool differsFromFactory (int index) const;

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection ownStateLock;
    juce::CriticalSection& stateLock;
    ProductInfo productInfo;
    std::vector<FactoryPreset> factory;
    Hooks productHooks;
    juce::File folder;

    std::vector<PresetEntry> entryList;
    bool scanned = false;
    juce::StringArray favouriteKeys;

    // Host program calls and state restore reach the record from other threads.
    mutable std::mutex currentLock;
    CurrentPreset currentPreset;
    std::atomic<int> program { 0 };

    mutable std::mutex editsLock;
    std::optional<PendingEdits> pendingEdits;
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace tvn::presets
