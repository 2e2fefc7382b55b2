/*
 * Ties a JUCE processor to one parameter tree and answers the host's queries on bypass, programs,
 * bus layouts and saved state. Saving copies the tree, stamps it with two version properties and
 * packs it as XML in JUCE's binary wrapper. Restoring undoes the wrapper, checks the root tag,
 * passes an older tree to upgradeState and only then replaces the live one.
 */
#include "framework/ProcessorBase.h"

namespace tvn
{
ProcessorBase::ProcessorBase (const BusesProperties& buses,
                              juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (buses),
      parameters (*this, nullptr, stateType, std::move (layout))
{
}

ProcessorBase::~ProcessorBase() = default;

const juce::String ProcessorBase::getName() const
{
    return "Quillmere Lirra";
}

juce::AudioProcessorParameter* ProcessorBase::getBypassParameter() const
{
    return parameters.getParameter ("bypass");
}

int ProcessorBase::getNumPrograms()
{
    return 1;
}

int ProcessorBase::getCurrentProgram()
{
    return 0;
}

void ProcessorBase::setCurrentProgram (int)
{
}

const juce::String ProcessorBase::getProgramName (int index)
{
    // VST3 hosts and validators refuse a program without a name, so the single
    // program of a processor without presets is called "Default".
    return index == 0 ? juce::String ("Default") : juce::String();
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = parameters.copyState();
    state.setProperty ("tvnStateVersion", currentStateVersion, nullptr);
    state.setProperty ("tvnPluginVersion", pluginVersion, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Data without JUCE's wrapper or with another root tag returns here, leaving the live
    // parameters as they were.
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;

    // A state without this property counts as version 0 and so is upgraded; one at or above the
    // current version is loaded as it stands.
    const int storedVersion = static_cast<int> (state.getProperty ("tvnStateVersion", 0));
    if (storedVersion < currentStateVersion)
        upgradeState (state, storedVersion);

    parameters.replaceState (state);
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono or stereo in, always stereo out: mono to mono and a disabled input are both refused.
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void ProcessorBase::upgradeState (juce::ValueTree&, int)
{
}
} // namespace tvn
