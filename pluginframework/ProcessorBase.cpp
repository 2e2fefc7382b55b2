#include "pluginframework/ProcessorBase.h"

#include "pluginframework/XmlText.h"
#include "pluginframework/presets/PresetManager.h"

#include <cmath>

namespace tvn
{
namespace
{
// A damaged block can hold values a parameter cannot take: a non-finite one would
// reach the parameter, and the audio thread, as NaN or infinity, and an out-of-range
// one would stay in the saved state although the parameter clamps it. Those are
// stored as the parameter takes them: the default for a non-finite value, else the
// nearest end of the range.
void repairStoredValues (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto child : state)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr)
            continue;

        const auto value = static_cast<double> (child.getProperty (valueProperty));
        const auto& range = parameter->getNormalisableRange();
        if (! std::isfinite (value))
            child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        else if (value < range.start || value > range.end)
            child.setProperty (valueProperty, juce::jlimit (static_cast<double> (range.start),
                                                            static_cast<double> (range.end), value), nullptr);
    }
}

// The parameter tree takes a parameter's value from any child carrying its id,
// whatever the child's type. Only PARAM children hold values: an id on another child
// (a damaged state) would bind the parameter to a child the product rewrites, leaving
// its value nowhere, and a value there would escape the repair above. Such ids go.
void dropStrayParameterIds (juce::ValueTree& state)
{
    static const juce::Identifier paramType ("PARAM"), idProperty ("id");

    for (auto child : state)
        if (! child.hasType (paramType) && child.hasProperty (idProperty))
            child.removeProperty (idProperty, nullptr);
}

// The parameter tree hands a restored value to a parameter only when it differs from
// the parameter's current plain value. A host may have left a parameter between two
// legal values (a switch at 0.38 reads as off); restoring "off" would then leave it at
// 0.38. Every parameter is set to the normalised form of the plain value the tree now
// holds for it.
void matchNormalisedValues (juce::AudioProcessorValueTreeState& parameters)
{
    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;

        const auto* plain = parameters.getRawParameterValue (ranged->getParameterID());
        if (plain == nullptr)
            continue;

        const float target = ranged->convertTo0to1 (plain->load());
        if (ranged->getValue() != target)
            ranged->setValueNotifyingHost (target);
    }
}
} // namespace

ProcessorBase::ProcessorBase (const BusesProperties& buses,
                              juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (buses),
      parameters (*this, nullptr, stateType, std::move (layout))
{
}

ProcessorBase::~ProcessorBase()
{
    // The manager refers to the parameter tree, so it goes first.
    presetLibrary.reset();
}

void ProcessorBase::initialisePresets (const juce::String& productName,
                                       std::vector<presets::FactoryPreset> factory,
                                       presets::Hooks hooks,
                                       const juce::File& folder)
{
    presetLibrary.reset();
    presetLibrary = std::make_unique<presets::PresetManager> (*this, parameters,
                                                              presets::ProductInfo::forProduct (productName),
                                                              std::move (factory), std::move (hooks), folder,
                                                              &stateTreeLock);
}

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
    return presetLibrary != nullptr ? juce::jmax (1, presetLibrary->factoryCount()) : 1;
}

int ProcessorBase::getCurrentProgram()
{
    return presetLibrary != nullptr ? presetLibrary->currentProgram() : 0;
}

void ProcessorBase::setCurrentProgram (int index)
{
    if (presetLibrary != nullptr && index >= 0 && index < presetLibrary->factoryCount()
        && index != presetLibrary->currentProgram())
        presetLibrary->loadFactory (index, presets::PresetManager::ProgramChoice::host);
}

const juce::String ProcessorBase::getProgramName (int index)
{
    if (presetLibrary != nullptr && presetLibrary->factoryCount() > 0)
    {
        if (index < 0 || index >= presetLibrary->factoryCount())
            return {};
        return presetLibrary->factoryPresets()[static_cast<size_t> (index)].name;
    }

    // VST3 hosts and validators refuse a program without a name, so the single
    // program of a processor without presets is called "Default".
    return index == 0 ? juce::String ("Default") : juce::String();
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& destination)
{
    juce::ValueTree state;
    {
        const juce::ScopedLock lock (stateTreeLock);
        state = parameters.copyState();
    }
    state.setProperty ("tvnStateVersion", currentStateVersion, nullptr);
    state.setProperty ("tvnPluginVersion", pluginVersion, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return;

    // The text after the 8-byte header, as far as the stored length says, must be safe to parse.
    const auto storedLength = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    const int textLength = juce::jmin (sizeInBytes - 8, storedLength);
    if (textLength > 0 && ! isValidXmlText (juce::addBytesToPointer (data, 8), static_cast<size_t> (textLength)))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (stateType))
        return;

    auto state = readValueTree (*xml);
    if (! state.isValid())
        return;

    const int storedVersion = static_cast<int> (state.getProperty ("tvnStateVersion", 0));
    if (storedVersion < currentStateVersion)
        upgradeState (state, storedVersion);

    dropStrayParameterIds (state);
    repairStoredValues (state, parameters);

    const juce::ScopedLock lock (stateTreeLock);
    parameters.replaceState (state);
    matchNormalisedValues (parameters);

    if (presetLibrary != nullptr)
        presetLibrary->restoreFromState();
}

void ProcessorBase::addListener (juce::AudioProcessorListener* listener)
{
    juce::AudioProcessor::addListener (listener);
    ownChanges.listenerAdded (listener);
}

void ProcessorBase::removeListener (juce::AudioProcessorListener* listener)
{
    ownChanges.listenerRemoved (listener);
    juce::AudioProcessor::removeListener (listener);
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

void ProcessorBase::upgradeState (juce::ValueTree&, int)
{
}
} // namespace tvn
