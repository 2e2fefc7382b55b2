/*
 * Sits between JUCE's AudioProcessor and a concrete plug-in, which still supplies the audio
 * processing and the editor. The defaults describe an effect without MIDI, tail or preset library,
 * and a derived class overrides what differs. It passes its parameter layout to the constructor,
 * which builds the one tree that state saving, the bypass query and parameterState() share.
 */
#pragma once

#include "framework/presets/PresetHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tvn
{
// The maker's shared processor base: buses, the parameter tree, the host's bypass
// and program queries, and the "TVNState" state block.
class ProcessorBase : public juce::AudioProcessor,
                      public presets::PresetHost
{
public:
    // Both the type of the tree's root and the tag setStateInformation demands, so changing it
    // makes states saved under the old tag be ignored.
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

    presets::PresetManager* presetManager() noexcept override { return nullptr; }

    juce::AudioProcessorValueTreeState& parameterState() noexcept { return parameters; }
    int stateVersion() const noexcept { return currentStateVersion; }

protected:
    // Called while restoring a state whose stored version is lower than the current one.
    virtual void upgradeState (juce::ValueTree& state, int storedVersion);

    juce::AudioProcessorValueTreeState parameters;

private:
    // Written into each saved state and compared on restore; raising it sends states with a lower
    // number through upgradeState.
    int currentStateVersion = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};
} // namespace tvn
