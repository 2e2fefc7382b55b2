#pragma once

#include "pluginframework/OwnChangeReports.h"
#include "pluginframework/presets/FactoryPreset.h"
#include "pluginframework/presets/PresetHooks.h"
#include "pluginframework/presets/PresetHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace tvn
{
// The maker's shared processor base: buses, the parameter tree, the host's bypass
// and program queries, and the "TVNState" state block.
class ProcessorBase : public juce::AudioProcessor,
                      public presets::PresetHost
{
public:
    static constexpr const char* stateType = "TVNState";
    static constexpr const char* pluginVersion = "1.0.0";

    ProcessorBase (const BusesProperties& buses,
                   juce::AudioProcessorValueTreeState::ParameterLayout layout);
    ~ProcessorBase() override;

    const juce::String getName() const override;
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void addListener (juce::AudioProcessorListener* listener) override;
    void removeListener (juce::AudioProcessorListener* listener) override;

    presets::PresetManager* presetManager() noexcept override { return presetLibrary.get(); }

    // Creates the preset manager for the product, replacing an earlier one. An empty
    // folder selects the platform's user library folder.
    void initialisePresets (const juce::String& productName,
                            std::vector<presets::FactoryPreset> factory,
                            presets::Hooks hooks,
                            const juce::File& folder = {});

    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }

    // Held around every read and change of the state tree outside the audio thread:
    // the host may save or restore the state on its own thread while the message
    // thread changes the product's properties and children in it. It covers the tree
    // only (and a restore, which sets the parameters as it replaces the tree): the
    // product's own parameter changes and calls to the host happen outside it, and no
    // listener of the tree may take it.
    juce::CriticalSection& stateLock() const noexcept { return stateTreeLock; }
    int stateVersion() const noexcept { return currentStateVersion; }

protected:
    // Called while restoring a state whose stored version is lower than the current one.
    virtual void upgradeState (juce::ValueTree& state, int storedVersion);

    // Audio thread, at the start of every block (see OwnChangeReports).
    void reportOwnChanges() noexcept { ownChanges.reportPending(); }

    juce::AudioProcessorValueTreeState parameters;

private:
    int currentStateVersion = 1;
    mutable juce::CriticalSection stateTreeLock;

    // After the parameter tree: it listens to the parameters the tree creates.
    OwnChangeReports ownChanges { *this };

    // Declared after the parameter tree, so it is destroyed before it.
    std::unique_ptr<presets::PresetManager> presetLibrary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};
} // namespace tvn
