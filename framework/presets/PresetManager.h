#pragma once

#include "framework/presets/CurrentPreset.h"
#include "framework/presets/Expectation.h"
#include "framework/presets/FactoryPreset.h"
#include "framework/presets/PresetEntry.h"
#include "framework/presets/PresetHooks.h"
#include "framework/presets/PresetResult.h"
#include "framework/presets/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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
    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   ProductInfo product, std::vector<FactoryPreset> factory, Hooks hooks,
                   const juce::File& folder = {});

    // The user application-data folder / "Quillmere" / "Presets" / folderName.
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
    PresetResult loadFactory (int index);

    CurrentPreset current() const;
    juce::String currentKey() const;
    juce::String currentName() const;
    PresetKind currentKind() const;

    bool isModified() const;
    bool hasPendingEdits() const;
    void restoreUnsavedEdits();

    juce::String lastMessage() const;
    int currentProgram() const noexcept { return program.load(); }

    // Rebuilds the current preset after the processor replaced its state.
    void restoreFromState();

    // The ranged parameters, in processor order, that presets of the kind store and set.
    std::vector<juce::RangedAudioParameter*> presetParameters (bool factoryFlag) const;

    // The listed plain value, or the parameter's default, snapped to a legal value.
    static float factoryValue (const FactoryPreset& preset, const juce::RangedAudioParameter& parameter);
    static float defaultPlainValue (const juce::RangedAudioParameter& parameter);

    void captureBaseline();
    void writeToState();

private:
    void setCurrent (CurrentPreset preset);
    void setLastMessage (const juce::String& message);
    juce::String joinedLoadNotes() const;
    void rememberUnsavedEdits();
    void discardPendingEdits();
    bool differsFromFactory (int index) const;
    static void setNormalised (juce::RangedAudioParameter& parameter, float target);

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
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
