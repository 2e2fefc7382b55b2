#include "plugin/LirraProcessor.h"

#include "framework/StateTree.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PresetHooks.h"
#include "smart/SmartCorrectionXml.h"
#include "ui/LirraEditor.h"

#include <algorithm>
#include <cmath>

namespace lirra
{
namespace
{
std::int32_t choiceIndex (float value) noexcept
{
    return std::clamp (static_cast<std::int32_t> (std::lround (value)), 0, 2);
}
} // namespace

juce::AudioProcessor::BusesProperties LirraProcessor::defaultBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

LirraProcessor::LirraProcessor()
    : ProcessorBase (defaultBuses(), createParameterLayout())
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = parameters.getRawParameterValue (parameterIds[i]);
        jassert (values[i] != nullptr);
    }

    initialisePresets ("Lirra", factoryPresets(), presetHooks (*this));

    stripEngine.connectCapture (&learnEngine.captureQueue(), &learnEngine.capturingFlag());

    setLatencySamples (0);
    addListener (&programAnnouncer);
}

LirraProcessor::~LirraProcessor()
{
    removeListener (&programAnnouncer);
    // The audio thread must stop pushing before the queue goes away.
    learnEngine.shutdownCapture();
    stripEngine.connectCapture (nullptr, nullptr);
}

smart::DeEsserKnobs LirraProcessor::deEsserKnobs() const noexcept
{
    using namespace param;
    smart::DeEsserKnobs k;
    k.on = value (dsOn) >= 0.5f;
    k.mode = static_cast<int> (std::lround (value (dsMode)));
    k.freq = value (dsFreq);
    k.sens = value (dsSens) * 0.01f;
    k.range = value (dsRange);
    k.attack = value (dsAttack);
    k.release = value (dsRelease);
    return k;
}

ParameterSnapshot LirraProcessor::manualSnapshot() const noexcept
{
    using namespace param;
    const auto on = [this] (Index i) { return value (i) >= 0.5f; };
    const auto fraction = [this] (Index i) { return value (i) * 0.01f; };

    ParameterSnapshot s;
    s.inGain = value (inGain);
    s.inPolarity = on (inPolarity);
    s.inHpfOn = on (inHpfOn);
    s.inHpf = value (inHpf);
    s.routing = choiceIndex (value (routing));
    s.monitor = choiceIndex (value (monitor));
    s.eqOn = on (eqOn);
    s.dsOn = on (dsOn);
    s.cpOn = on (cpOn);

    auto& e = s.eq;
    e.eqHpfOn = on (eqHpfOn);
    e.eqHpf = value (eqHpf);
    e.eqLowFreq = value (eqLowFreq);
    e.eqLowGain = value (eqLowGain);
    e.b1Freq = value (b1Freq);
    e.b2Freq = value (b2Freq);
    e.b3Freq = value (b3Freq);
    e.b1Gain = value (b1Gain);
    e.b2Gain = value (b2Gain);
    e.b3Gain = value (b3Gain);
    e.b1Q = value (b1Q);
    e.b2Q = value (b2Q);
    e.b3Q = value (b3Q);
    e.eqHighFreq = value (eqHighFreq);
    e.eqHighGain = value (eqHighGain);
    e.eqLpfOn = on (eqLpfOn);
    e.eqLpf = value (eqLpf);
    e.d1On = on (d1On);
    e.d1Freq = value (d1Freq);
    e.d1Q = value (d1Q);
    e.d1Range = value (d1Range);
    e.d1Sens = fraction (d1Sens);
    e.d1Attack = value (d1Attack);
    e.d1Release = value (d1Release);
    e.d2On = on (d2On);
    e.d2Freq = value (d2Freq);
    e.d2Q = value (d2Q);
    e.d2Range = value (d2Range);
    e.d2Sens = fraction (d2Sens);
    e.d2Attack = value (d2Attack);
    e.d2Release = value (d2Release);

    auto& d = s.ds;
    d.dsMode = choiceIndex (value (dsMode));
    d.dsFreq = value (dsFreq);
    d.dsSens = fraction (dsSens);
    d.dsRange = value (dsRange);
    d.dsAttack = value (dsAttack);
    d.dsRelease = value (dsRelease);
    d.dsMix = fraction (dsMix);

    auto& c = s.cp;
    c.cpMode = choiceIndex (value (cpMode));
    c.cpThresh = value (cpThresh);
    c.cpRatio = value (cpRatio);
    c.cpAttack = value (cpAttack);
    c.cpRelease = value (cpRelease);
    c.cpKnee = value (cpKnee);
    c.cpMakeup = value (cpMakeup);
    c.cpAuto = on (cpAuto);
    c.cpScHpf = value (cpScHpf);
    c.cpMix = fraction (cpMix);

    s.output = value (output);
    s.bypass = on (bypass);
    return s;
}

ParameterSnapshot LirraProcessor::effectiveSnapshot() const noexcept
{
    // The working copy is the audio thread's own; the merge neither locks nor allocates.
    return applySmartCorrection (manualSnapshot(), workingCorrection,
                                 value (param::intensity) * 0.01f);
}

void LirraProcessor::prepareToPlay (double sampleRate, int)
{
    if (sampleRate > 0.0)
    {
        learnEngine.setSampleRate (sampleRate);
        stripEngine.prepare (sampleRate);
    }

    stripEngine.setSnapshot (effectiveSnapshot());
    setLatencySamples (0);
}

void LirraProcessor::reset()
{
    stripEngine.reset();
}

void LirraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    reportOwnChanges();

    const int numSamples = buffer.getNumSamples();
    const int inputs = getTotalNumInputChannels();
    const int outputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());

    if (inputs == 1 && outputs >= 2)
    {
        if (numSamples > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        for (int ch = 2; ch < outputs; ++ch)
            buffer.clear (ch, 0, numSamples);
    }
    else
    {
        for (int ch = inputs; ch < outputs; ++ch)
            buffer.clear (ch, 0, numSamples);
    }

    correctionHandoff.takePublishedCorrection (workingCorrection);
    stripEngine.setSnapshot (effectiveSnapshot());
    stripEngine.setLevelMatch (levelMatch.load (std::memory_order_relaxed));

    if (buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int n = std::min (maxChunk, numSamples - start);
        stripEngine.process (left + start, right + start, n);
    }
}

juce::AudioProcessorEditor* LirraProcessor::createEditor()
{
    return new LirraEditor (*this);
}

void LirraProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The steps refer to the settings the restore replaces.
    history.forget();
    ProcessorBase::setStateInformation (data, sizeInBytes);

    // Runs whether or not the base restored anything. Re-installing rewrites the
    // stored element normalised (clamped; removed when inactive), and a state
    // without one clears the correction.
    const juce::ScopedLock lock (stateLock());
    const auto stored = parameters.state.getChildWithName (smartCorrectionType);
    setSmartCorrection (readSmartCorrection (stored), readCorrectionReport (stored));

    // A profile that does not read is dropped, and with no profile Learn goes back
    // to the built-in balance.
    smart::ReferenceProfile profile;
    juce::String error;
    const auto reference = parameters.state.getChildWithName (smart::referenceProfileType);
    setLearnReference (reference.isValid() && smart::readReferenceProfile (reference, profile, error)
                           ? std::make_shared<const smart::ReferenceProfile> (std::move (profile))
                           : nullptr);
}

ReferenceLoader::Outcome LirraProcessor::finishReferenceLoad()
{
    auto outcome = referenceLoader.take();
    if (outcome.ready && outcome.profile != nullptr)
        setLearnReference (outcome.profile);
    return outcome;
}

void LirraProcessor::setLearnReference (std::shared_ptr<const smart::ReferenceProfile> profile)
{
    const juce::ScopedLock lock (stateLock());
    auto& state = parameters.state;
    const int position = tvn::removeChildrenNamed (state, smart::referenceProfileType);
    if (profile != nullptr)
        state.addChild (smart::writeReferenceProfile (*profile), position, nullptr);
    learnEngine.setReference (std::move (profile));
}

void LirraProcessor::setSmartCorrection (const SmartCorrection& correction,
                                         const CorrectionReport& report)
{
    // A restore on the host's thread and Apply on the message thread both come here;
    // the lock keeps the copies and the tree together and the hand-off single-writer.
    const juce::ScopedLock lock (stateLock());
    messageCorrection = correction;
    messageReport = report;
    correctionHandoff.publish (correction);

    // At most one child; a restored tree could carry more, so remove them all. The
    // new child takes the first one's place, so a restored state saves the same bytes.
    auto& state = parameters.state;
    const int position = tvn::removeChildrenNamed (state, smartCorrectionType);

    if (correction.active)
        state.addChild (writeSmartCorrection (correction, report), position, nullptr);
}

void LirraProcessor::clearSmartCorrection()
{
    const EditHistory::ScopedStep step (history, "Remove correction");
    setSmartCorrection (SmartCorrection {}, CorrectionReport {});
}

namespace
{
const juce::Identifier learnSecondsId { "learnSeconds" };

// Properties of the state tree that an undo leaves alone: the editor's view, the Learn
// length and the version stamps are not edits.
bool isSettingsProperty (const juce::Identifier& name)
{
    static const juce::Identifier kept[] = { "uiPanel", "uiBand", "uiScale", learnSecondsId,
                                             "tvnStateVersion", "tvnPluginVersion" };
    for (const auto& k : kept)
        if (name == k)
            return false;
    return true;
}

const juce::Identifier parameterType { "PARAM" };
} // namespace

void LirraProcessor::ProgramAnnouncer::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (details.programChanged && mm != nullptr && mm->isThisTheMessageThread())
        owner.hostProgram.report (owner.getCurrentProgram());
}

juce::ValueTree LirraProcessor::captureSettings() const
{
    juce::ValueTree settings ("Settings");
    const juce::ScopedLock lock (stateLock());
    const auto& state = parameters.state;
    for (int i = 0; i < state.getNumProperties(); ++i)
        if (const auto name = state.getPropertyName (i); isSettingsProperty (name))
            settings.setProperty (name, state.getProperty (name), nullptr);
    for (const auto& child : state)
        if (! child.hasType (parameterType) && ! child.hasType (smart::referenceProfileType))
            settings.appendChild (child.createCopy(), nullptr);
    return settings;
}

void LirraProcessor::restoreSettings (const juce::ValueTree& settings)
{
    const auto programBefore = getCurrentProgram();
    {
        const juce::ScopedLock lock (stateLock());
        auto& state = parameters.state;
        for (int i = state.getNumProperties(); --i >= 0;)
            if (const auto name = state.getPropertyName (i); isSettingsProperty (name) && ! settings.hasProperty (name))
                state.removeProperty (name, nullptr);
        for (int i = 0; i < settings.getNumProperties(); ++i)
        {
            const auto name = settings.getPropertyName (i);
            state.setProperty (name, settings.getProperty (name), nullptr);
        }
        // The reference is not a step: it stays as it is.
        for (int i = state.getNumChildren(); --i >= 0;)
            if (! state.getChild (i).hasType (parameterType) && ! state.getChild (i).hasType (smart::referenceProfileType))
                state.removeChild (i, nullptr);
        for (const auto& child : settings)
            if (! child.hasType (smart::referenceProfileType))
                state.appendChild (child.createCopy(), nullptr);

        const auto stored = state.getChildWithName (smartCorrectionType);
        setSmartCorrection (readSmartCorrection (stored), readCorrectionReport (stored));
    }
    if (auto* manager = presetManager())
        manager->restoreFromState (true);
    if (getCurrentProgram() != programBefore)
        programChangeLater.triggerAsyncUpdate();
}

double LirraProcessor::learnSeconds() const
{
    const juce::ScopedLock lock (stateLock());
    return static_cast<double> (parameters.state.getProperty (learnSecondsId, 20.0));
}

void LirraProcessor::setLearnSeconds (double seconds)
{
    const juce::ScopedLock lock (stateLock());
    parameters.state.setProperty (learnSecondsId, seconds, nullptr);
}

smart::LearnStatus LirraProcessor::learnStatus() const
{
    using smart::LearnState;
    using smart::LearnStatus;
    const auto state = learnEngine.state();
    if (state == LearnState::Capturing || state == LearnState::Analysing)
        return LearnStatus::Busy;
    if (state == LearnState::Done && learnEngine.takeResult() != nullptr)
        return LearnStatus::ResultReady;
    if (correctionCopy().active)
        return LearnStatus::Applied;
    return LearnStatus::Ready;
}

std::shared_ptr<const smart::Recommendation> LirraProcessor::learnResult() const
{
    if (learnEngine.state() == smart::LearnState::Done)
        return learnEngine.takeResult();
    return {};
}

SmartCorrection LirraProcessor::correctionCopy() const
{
    const juce::ScopedLock lock (stateLock());
    return messageCorrection;
}

CorrectionReport LirraProcessor::reportCopy() const
{
    const juce::ScopedLock lock (stateLock());
    return messageReport;
}

ParameterSnapshot LirraProcessor::effectiveParamsForDisplay() const noexcept
{
    return applySmartCorrection (manualSnapshot(), correctionCopy(),
                                 value (param::intensity) * 0.01f);
}
} // namespace lirra
