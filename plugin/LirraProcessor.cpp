/*
 * Runs the strip engine over the host's audio and keeps knobs, smart correction, presets, Learn
 * and undo consistent around it. On the audio thread the parameter values and a handed-over copy
 * of the correction are merged into the snapshot the engine plays. The message side keeps the same
 * correction as a copy and as a child of the state tree, both changed under the state lock. A
 * state restore and an undo both go through setSmartCorrection, so sound, display and saved state
 * follow one correction. Learn is fed by the engine through a queue, and its result gets an output
 * gain proposal on request.
 */
#include "plugin/LirraProcessor.h"

#include "pluginframework/StateTree.h"
#include "pluginframework/presets/PresetManager.h"
#include "plugin/AppliedRender.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PresetHooks.h"
#include "plugin/SnapshotFromValues.h"
#include "learn/LoudnessProposal.h"
#include "smart/SmartCorrectionXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lirra
{
namespace
{
// Constant-initialised, so a registration made while a module loads is never undone.
std::atomic<LirraProcessor::EditorFactory> editorFactory { nullptr };
} // namespace

void LirraProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessor::BusesProperties LirraProcessor::defaultBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

LirraProcessor::LirraProcessor()
    : ProcessorBase (defaultBuses(), createParameterLayout())
{
    // The pointers are looked up once here, so that reading a value on the audio thread is one
    // atomic load without a search by identifier.
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = parameters.getRawParameterValue (parameterIds[i]);
        jassert (values[i] != nullptr);
    }

    initialisePresets ("Lirra", factoryPresets(), presetHooks (*this));

    stripEngine.connectCapture (&learnEngine.captureQueue(), &learnEngine.capturingFlag());

    setLatencySamples (0);
    // Registered after the presets are set up, so program changes made during that set-up do not
    // reach the announcer.
    addListener (&programAnnouncer);
}

LirraProcessor::~LirraProcessor()
{
    removeListener (&programAnnouncer);
    // The audio thread must stop pushing before the queue goes away.
    learnEngine.shutdownCapture();
    // The queue and the flag belong to learnEngine, which is destroyed before stripEngine, so the
    // engine must not keep pointers to them.
    stripEngine.connectCapture (nullptr, nullptr);
}

learn::DeEsserKnobs LirraProcessor::deEsserKnobs() const noexcept
{
    using namespace param;
    learn::DeEsserKnobs k;
    k.on = value (dsOn) >= 0.5f;
    // The choice is held as a float; rounding rather than truncating makes a stored 1.9999 mode 2
    // and not 1.
    k.mode = static_cast<int> (std::lround (value (dsMode)));
    k.freq = value (dsFreq);
    // Handed over as a fraction: a knob at 50 gives 0.5.
    k.sens = value (dsSens) * 0.01f;
    k.range = value (dsRange);
    k.attack = value (dsAttack);
    k.release = value (dsRelease);
    return k;
}

ParameterSnapshot LirraProcessor::manualSnapshot() const noexcept
{
    return snapshotFromValues ([this] (param::Index i) { return value (i); });
}

ParameterSnapshot LirraProcessor::effectiveSnapshot() const noexcept
{
    // The working copy is the audio thread's own; the merge neither locks nor allocates.
    return smart::applySmartCorrection (manualSnapshot(), workingCorrection,
                                 value (param::intensity) * 0.01f);
}

void LirraProcessor::prepareToPlay (double sampleRate, int)
{
    // Without a usable rate the engines keep the one they had; the snapshot below is set all the
    // same.
    if (sampleRate > 0.0)
    {
        learnEngine.setSampleRate (sampleRate);
        stripEngine.prepare (sampleRate);
    }

    stripEngine.setSnapshot (effectiveSnapshot());
    // The snapshot above was set without filling snapshotValues, so the first block must build its
    // own instead of comparing with old values.
    snapshotValid = false;
    setLatencySamples (0);
}

void LirraProcessor::updateEngineSnapshot (bool correctionChanged) noexcept
{
    // Left uninitialised because the loop below writes every element before the comparison reads
    // them.
    std::array<float, numParameters> now;
    // Unrolled: a load through each pointer and a store, without a loop step between.
#pragma GCC unroll 60
    for (size_t i = 0; i < now.size(); ++i)
        now[i] = values[i]->load (std::memory_order_relaxed);

    // Compared bit for bit: a NaN that stays is no change, and -0 against +0 is one.
    if (snapshotValid && ! correctionChanged && std::memcmp (now.data(), snapshotValues.data(), sizeof now) == 0)
        return;

    // The snapshot is built from the values just compared, not from a second read, so
    // snapshotValues describes exactly what the engine was given even if a knob moves meanwhile.
    snapshotValues = now;
    snapshotValid = true;
    const auto plain = [&now] (param::Index i) { return now[static_cast<size_t> (i)]; };
    stripEngine.setSnapshot (smart::applySmartCorrection (snapshotFromValues (plain), workingCorrection,
                                                   plain (param::intensity) * 0.01f));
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

    // Mono into stereo: the one input is copied to the right channel, because the engine works on
    // a pair. Channels beyond the second have no source and are silenced.
    if (inputs == 1 && outputs >= 2)
    {
        if (numSamples > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
        for (int ch = 2; ch < outputs; ++ch)
            buffer.clear (ch, 0, numSamples);
    }
    else
    {
        // Output channels without an input may hold leftover data from the host, so they are
        // cleared.
        for (int ch = inputs; ch < outputs; ++ch)
            buffer.clear (ch, 0, numSamples);
    }

    // The take fills workingCorrection before the snapshot is built, and its result forces a
    // rebuild when the knobs themselves have not moved. Both happen once ahead of the chunks, so a
    // whole host block plays with one snapshot.
    updateEngineSnapshot (correctionHandoff.takePublishedCorrection (workingCorrection));
    stripEngine.setLevelMatch (levelMatch.load (std::memory_order_relaxed));

    if (buffer.getNumChannels() < 2)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);

    // The host may send a block of any length, and the engine gets at most maxChunk samples a
    // call. If maxChunk were 64, a block of 150 would run as 64, 64 and 22.
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int n = std::min (maxChunk, numSamples - start);
        stripEngine.process (left + start, right + start, n);
    }
}

juce::AudioProcessorEditor* LirraProcessor::createEditor()
{
    if (const auto factory = editorFactory.load())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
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
    // The lock is held across both installs, so nobody else taking it sees the new correction with
    // the old reference. The setters take it again, which a juce::CriticalSection allows on the
    // same thread.
    const auto stored = parameters.state.getChildWithName (smart::smartCorrectionType);
    setSmartCorrection (smart::readSmartCorrection (stored), smart::readCorrectionReport (stored));

    // A profile that does not read is dropped, and with no profile Learn goes back
    // to the built-in balance.
    learn::ReferenceProfile profile;
    juce::String error;
    const auto reference = parameters.state.getChildWithName (learn::referenceProfileType);
    setLearnReference (reference.isValid() && learn::readReferenceProfile (reference, profile, error)
                           ? std::make_shared<const learn::ReferenceProfile> (std::move (profile))
                           : nullptr);
}

ReferenceLoader::Outcome LirraProcessor::finishReferenceLoad()
{
    auto outcome = referenceLoader.take();
    if (outcome.ready && outcome.profile != nullptr)
        setLearnReference (outcome.profile);
    return outcome;
}

void LirraProcessor::setLearnReference (std::shared_ptr<const learn::ReferenceProfile> profile)
{
    const juce::ScopedLock lock (stateLock());
    auto& state = parameters.state;
    const int position = tvn::removeChildrenNamed (state, learn::referenceProfileType);
    // The tree is written before the pointer is moved into the engine, since the move leaves it
    // empty. A null profile only removes the child.
    if (profile != nullptr)
        state.addChild (learn::writeReferenceProfile (*profile), position, nullptr);
    learnEngine.setReference (std::move (profile));
}

void LirraProcessor::setSmartCorrection (const smart::SmartCorrection& correction,
                                         const smart::CorrectionReport& report)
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
    const int position = tvn::removeChildrenNamed (state, smart::smartCorrectionType);

    if (correction.active)
        state.addChild (smart::writeSmartCorrection (correction, report), position, nullptr);
}

void LirraProcessor::clearSmartCorrection()
{
    // The step captures the settings before the removal and again when it goes out of scope, so an
    // undo brings back the correction together with its report.
    const EditHistory::ScopedStep step (history, "Remove correction");
    setSmartCorrection (smart::SmartCorrection {}, smart::CorrectionReport {});
}

namespace
{
const juce::Identifier learnSecondsId { "learnSeconds" };
const juce::Identifier learnLoudnessId { "learnLoudness" };

// Properties of the state tree that an undo leaves alone: the editor's view, the Learn
// length and the version stamps are not edits.
bool isSettingsProperty (const juce::Identifier& name)
{
    static const juce::Identifier kept[] = { "uiPanel", "uiBand", "uiScale", learnSecondsId, learnLoudnessId,
                                             "tvnStateVersion", "tvnPluginVersion" };
    for (const auto& k : kept)
        if (name == k)
            return false;
    return true;
}

// Children of this type hold parameter values. Those are taken back by parameter steps, so
// captures and restores of the settings pass over them.
const juce::Identifier parameterType { "PARAM" };
} // namespace

void LirraProcessor::ProgramAnnouncer::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Reported on the message thread only; a program change heard on another thread is not passed
    // on.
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
    // A ValueTree is a reference to shared data and a child has one parent, so the capture holds
    // deep copies. Later edits of the state then cannot alter a recorded step.
    for (const auto& child : state)
        if (! child.hasType (parameterType) && ! child.hasType (learn::referenceProfileType))
            settings.appendChild (child.createCopy(), nullptr);
    return settings;
}

void LirraProcessor::restoreSettings (const juce::ValueTree& settings)
{
    const auto programBefore = getCurrentProgram();
    {
        const juce::ScopedLock lock (stateLock());
        auto& state = parameters.state;
        // Only properties missing from the capture are removed here; the others are overwritten
        // below. Counting down keeps the remaining indices right while properties are removed.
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
            if (! state.getChild (i).hasType (parameterType) && ! state.getChild (i).hasType (learn::referenceProfileType))
                state.removeChild (i, nullptr);
        // Copies again: the step keeps its own tree, which a later undo or redo needs unchanged.
        for (const auto& child : settings)
            if (! child.hasType (learn::referenceProfileType))
                state.appendChild (child.createCopy(), nullptr);

        // With the children swapped, the tree alone has the old correction back. Installing it
        // also updates the message thread's copies and publishes it to the audio thread. Both
        // reads finish before setSmartCorrection removes the child they read from.
        const auto stored = state.getChildWithName (smart::smartCorrectionType);
        setSmartCorrection (smart::readSmartCorrection (stored), smart::readCorrectionReport (stored));
    }
    // Runs after the block above has released its lock, once the tree holds the restored preset
    // record.
    if (auto* manager = presetManager())
        manager->restoreFromState (true);
    // Compared with the program from before the swap, so an undo that stays within one program
    // triggers no program change for the host.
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

std::optional<double> LirraProcessor::learnLoudnessTarget() const
{
    const juce::ScopedLock lock (stateLock());
    const auto& stored = parameters.state.getProperty (learnLoudnessId);
    // An absent property is a void var, which would convert to 0.0 and look like a target of 0
    // LUFS; here it means off. Text is accepted because a tree read back from XML holds its
    // properties as strings.
    if (! (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isString()))
        return std::nullopt;
    return learn::validLoudnessTarget (static_cast<double> (stored));
}

void LirraProcessor::setLearnLoudnessTarget (std::optional<double> lufs)
{
    // A value that validLoudnessTarget refuses ends like no value at all: the property is removed
    // and the target is off.
    const auto valid = lufs ? learn::validLoudnessTarget (*lufs) : std::nullopt;
    const juce::ScopedLock lock (stateLock());
    if (valid)
        parameters.state.setProperty (learnLoudnessId, *valid, nullptr);
    else
        parameters.state.removeProperty (learnLoudnessId, nullptr);
}

void LirraProcessor::startLearn()
{
    AppliedRender::Values plain {};
    AppliedRender::Ranges ranges;
    // The render gets copies of the plain values and ranges, so knobs moved during the capture do
    // not change what it starts from.
    for (size_t i = 0; i < plain.size(); ++i)
    {
        plain[i] = values[i]->load (std::memory_order_relaxed);
        if (auto* p = parameters.getParameter (parameterIds[i]))
            ranges[i] = p->getNormalisableRange();
    }
    learnEngine.requestStart (learnSeconds(), deEsserKnobs(), std::make_shared<AppliedRender> (plain, ranges));
}

learn::LearnStatus LirraProcessor::learnStatus() const
{
    using learn::LearnState;
    using learn::LearnStatus;
    // Read once, so that the comparisons below judge the same state even if the engine moves on
    // meanwhile.
    const auto state = learnEngine.state();
    if (state == LearnState::Capturing || state == LearnState::Analysing)
        return LearnStatus::Busy;
    // Asked before the correction: a new result on top of an applied correction shows as
    // ResultReady, and once it is discarded the status falls back to Applied. Done without a
    // result falls through as well.
    if (state == LearnState::Done && learnEngine.takeResult() != nullptr)
        return LearnStatus::ResultReady;
    if (correctionCopy().active)
        return LearnStatus::Applied;
    return LearnStatus::Ready;
}

learn::LoudnessGoal LirraProcessor::loudnessGoal() const
{
    learn::LoudnessGoal goal;
    goal.targetLufs = learnLoudnessTarget();
    goal.ceilingDb = ceilingDb;
    if (const auto* output = parameters.getParameter ("output"))
    {
        // The limits come from the Output knob's own range, so the goal asks for no gain the knob
        // could not be set to.
        goal.minGainDb = output->getNormalisableRange().start;
        goal.maxGainDb = output->getNormalisableRange().end;
    }
    return goal;
}

void LirraProcessor::priceLoudness (learn::Recommendation& working) const
{
    // The order matters: the gain proposal is worked out for the loudness measured here with the
    // proposals now included.
    learn::measureLoudnessAgain (working);
    learn::proposeOutputGain (working, loudnessGoal());
}

std::shared_ptr<const learn::Recommendation> LirraProcessor::learnResult() const
{
    auto base = learnEngine.state() == learn::LearnState::Done ? learnEngine.takeResult() : nullptr;
    if (base == nullptr)
    {
        // A discarded result, and the capture it keeps, is not held here either.
        const std::lock_guard<std::mutex> lock (loudnessResultLock);
        loudnessResult = {};
        return {};
    }

    // Fetched before loudnessResultLock is taken, because it takes the state lock; the two are not
    // held together here.
    const auto goal = loudnessGoal();
    const std::lock_guard<std::mutex> lock (loudnessResultLock);
    auto& cached = loudnessResult;
    // Repeated calls get the same object until something changes: a target moved from -14 to -16
    // builds a new copy, the next call returns that one. Comparing base by pointer is enough, as
    // the cache keeps the old result alive and its address cannot be reused.
    if (cached.base != base || cached.target != goal.targetLufs || cached.ceiling != goal.ceilingDb)
    {
        // The engine's result is shared and const, so the proposal goes into a copy, and holders
        // of an earlier copy keep theirs unchanged.
        auto next = std::make_shared<learn::Recommendation> (*base);
        learn::proposeOutputGain (*next, goal);
        cached = { base, std::move (next), goal.targetLufs, goal.ceilingDb };
    }
    return cached.withProposal;
}

smart::SmartCorrection LirraProcessor::correctionCopy() const
{
    // The copy is made before the lock is released, so a restore on another thread cannot change
    // it halfway.
    const juce::ScopedLock lock (stateLock());
    return messageCorrection;
}

smart::CorrectionReport LirraProcessor::reportCopy() const
{
    const juce::ScopedLock lock (stateLock());
    return messageReport;
}

ParameterSnapshot LirraProcessor::effectiveParamsForDisplay() const noexcept
{
    // The locked copy is used because the audio thread may rewrite workingCorrection in any block.
    // The merge is the one the engine gets: intensity 40 scales by 0.4.
    return smart::applySmartCorrection (manualSnapshot(), correctionCopy(),
                                 value (param::intensity) * 0.01f);
}
} // namespace lirra
