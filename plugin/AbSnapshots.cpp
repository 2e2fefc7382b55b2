/*
 * Keeps two sets of plugin settings as children of the processor's state tree and switches between
 * them. selectSlot saves the live parameters to the slot being left, loads the target or fills it
 * on first use, and then records the new slot number. Snapshots travel as detached trees, built
 * from and written back through the same filtered parameter list. The state lock is taken for
 * single tree accesses, not across a whole switch.
 */
#include "plugin/AbSnapshots.h"

#include "pluginframework/ParameterChange.h"
#include "pluginframework/StateTree.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"
#include "smart/SmartCorrectionXml.h"

#include <cmath>

namespace lirra
{
namespace
{
int clampSlot (int slot) noexcept
{
    return juce::jlimit (0, 1, slot);
}

template <typename Visit>
void forEachSnapshotParameter (juce::AudioProcessor& processor, Visit&& visit)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (AbSnapshots::isSnapshotParameter (ranged->getParameterID()))
                visit (*ranged);
}
} // namespace

bool setParameterPlain (juce::RangedAudioParameter& parameter, float plainValue)
{
    // NaN fails both comparisons inside jlimit and would come out unchanged, so it has to be
    // refused before clamping.
    if (! std::isfinite (plainValue))
        return false;

    const auto& range = parameter.getNormalisableRange();
    const auto plain = range.snapToLegalValue (juce::jlimit (range.start, range.end, plainValue));
    // The second clamp catches rounding in the conversion that could land just outside 0 to 1.
    return tvn::setNormalisedInGesture (parameter, juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (plain)));
}

juce::Identifier AbSnapshots::slotName (int slot)
{
    static const juce::Identifier a ("SnapshotA"), b ("SnapshotB");
    return clampSlot (slot) == 0 ? a : b;
}

bool AbSnapshots::isSnapshotParameter (const juce::String& parameterId)
{
    // The same settings a user preset stores: Bypass and Monitor are moments, not settings.
    return isPresetParameter (parameterId, false);
}

int AbSnapshots::activeSlot() const
{
    const juce::ScopedLock lock (processor.stateLock());
    const auto& state = processor.parameterState().state;
    return clampSlot (static_cast<int> (state.getProperty (slotProperty, 0)));
}

void AbSnapshots::selectSlot (int index)
{
    const auto target = clampSlot (index);
    const auto leaving = activeSlot();
    if (target == leaving)
        return;

    // Must come before applySnapshot, which overwrites the live parameters this slot is meant to
    // keep.
    storeSnapshot (leaving, makeSnapshot());

    // A never-used slot starts as a copy of the current settings.
    if (const auto stored = storedSnapshot (target); stored.isValid())
        applySnapshot (stored);
    else
        storeSnapshot (target, makeSnapshot());

    const juce::ScopedLock lock (processor.stateLock());
    processor.parameterState().state.setProperty (slotProperty, target, nullptr);
}

void AbSnapshots::copyToOtherSlot()
{
    // Slots are 0 and 1, so 1 - slot is the other one. The active slot stays selected.
    storeSnapshot (1 - activeSlot(), makeSnapshot());
}

juce::ValueTree AbSnapshots::makeSnapshot() const
{
    juce::ValueTree snapshot (snapshotType);

    forEachSnapshotParameter (processor, [&snapshot] (juce::RangedAudioParameter& p)
    {
        snapshot.setProperty (p.getParameterID(), static_cast<double> (p.convertFrom0to1 (p.getValue())), nullptr);
    });

    if (const auto correction = processor.correctionCopy(); correction.active)
        snapshot.appendChild (smart::writeSmartCorrection (correction, processor.reportCopy()), nullptr);

    return snapshot;
}

void AbSnapshots::storeSnapshot (int slot, const juce::ValueTree& snapshot)
{
    const juce::ScopedLock lock (processor.stateLock());
    auto& state = processor.parameterState().state;
    const auto name = slotName (slot);

    // Leaves a single child per slot; getChildWithName returns the first match, so an older one
    // left in place would hide the new one.
    tvn::removeChildrenNamed (state, name);

    // A tree's type is fixed when it is created, so the content is copied into a new tree with the
    // slot's name. The caller's snapshot stays detached and can be used again.
    juce::ValueTree stored (name);
    stored.copyPropertiesAndChildrenFrom (snapshot, nullptr);
    state.appendChild (stored, nullptr);
}

void AbSnapshots::applySnapshot (const juce::ValueTree& snapshot)
{
    forEachSnapshotParameter (processor, [&snapshot] (juce::RangedAudioParameter& p)
    {
        // A parameter the snapshot does not hold keeps its current value.
        const auto id = juce::Identifier (p.getParameterID());
        if (snapshot.hasProperty (id))
            setParameterPlain (p, static_cast<float> (static_cast<double> (snapshot.getProperty (id))));
    });

    // An absent child reads as the inactive correction, which clears it.
    const auto stored = snapshot.getChildWithName (smart::smartCorrectionType);
    processor.setSmartCorrection (smart::readSmartCorrection (stored), smart::readCorrectionReport (stored));
}

juce::ValueTree AbSnapshots::storedSnapshot (int slot) const
{
    // A copy: the tree's own child may be replaced by a restore on another thread.
    const juce::ScopedLock lock (processor.stateLock());
    return processor.parameterState().state.getChildWithName (slotName (slot)).createCopy();
}
} // namespace lirra
