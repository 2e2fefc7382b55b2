/*
 * Connects the processor to the preset manager through a set of callbacks. Besides the parameter
 * values, a preset holds an Extras tree with the smart correction, when one is active, and the A/B
 * snapshots with the active slot. captureExtras writes that tree, validateExtras checks it without
 * touching the processor, and applyExtras puts it back into the processor and its state tree.
 * extrasFingerprint reduces the correction and the active slot to a text that can be compared.
 */
#include "plugin/PresetHooks.h"

#include "pluginframework/StateTree.h"
#include "plugin/LirraProcessor.h"
#include "smart/SmartCorrectionXml.h"

namespace lirra
{
namespace
{
const juce::Identifier abType ("AB");
const juce::Identifier activeProperty ("active");

juce::ValueTree captureExtras (LirraProcessor& processor)
{
    juce::ValueTree extras ("Extras");

    if (const auto correction = processor.correctionCopy(); correction.active)
        extras.appendChild (smart::writeSmartCorrection (correction, processor.reportCopy()), nullptr);

    // Always written, so every preset of this product has an Extras element.
    juce::ValueTree ab (abType);
    ab.setProperty (activeProperty, processor.activeSlot(), nullptr);
    for (int slot = 0; slot < 2; ++slot)
        if (const auto stored = processor.storedSnapshot (slot); stored.isValid())
            ab.appendChild (stored, nullptr);
    extras.appendChild (ab, nullptr);

    return extras;
}

bool validateExtras (const juce::ValueTree& extras, juce::String& message)
{
    // A preset without an A/B section is accepted; applyExtras then leaves both slots empty and
    // makes slot 0 active.
    const auto ab = extras.getChildWithName (abType);
    if (! ab.isValid())
        return true;

    const auto active = static_cast<int> (ab.getProperty (activeProperty, 0));
    if (active < 0 || active > 1)
    {
        message = "The preset's A/B section is damaged.";
        return false;
    }
    return true;
}

void applyExtras (LirraProcessor& processor, const juce::ValueTree& extras)
{
    // Runs even when the extras hold no correction, so the previous preset's correction does not
    // simply stay in place.
    const auto correction = extras.getChildWithName (smart::smartCorrectionType);
    processor.setSmartCorrection (smart::readSmartCorrection (correction), smart::readCorrectionReport (correction));

    // One lock spans removal, insertion and the slot property, so other code holding it never sees
    // a half-replaced A/B state. Both old snapshots go first; otherwise a slot missing from the
    // preset would keep its earlier contents.
    const juce::ScopedLock lock (processor.stateLock());
    auto& state = processor.parameterState().state;
    for (int slot = 0; slot < 2; ++slot)
        tvn::removeChildrenNamed (state, AbSnapshots::slotName (slot));

    // The snapshots' values are not applied: the preset's own list set the knobs.
    const auto ab = extras.getChildWithName (abType);
    // A ValueTree node can have only one parent, so a copy is added and the extras tree stays
    // whole.
    for (int slot = 0; slot < 2; ++slot)
        if (const auto stored = ab.getChildWithName (AbSnapshots::slotName (slot)); stored.isValid())
            state.appendChild (stored.createCopy(), nullptr);

    const auto active = juce::jlimit (0, 1, static_cast<int> (ab.getProperty (activeProperty, 0)));
    state.setProperty (AbSnapshots::slotProperty, active, nullptr);
}

// Changes with the correction or the active slot; storing or copying a snapshot
// leaves it alone.
juce::String extrasFingerprint (LirraProcessor& processor)
{
    // With no active correction and slot 0 selected, the result is "none|0".
    juce::String text ("none");
    if (const auto correction = processor.correctionCopy(); correction.active)
        if (auto xml = smart::writeSmartCorrection (correction, processor.reportCopy()).createXml())
            text = xml->toString (juce::XmlElement::TextFormat().singleLine());

    return text + "|" + juce::String (processor.activeSlot());
}
} // namespace

bool isPresetParameter (const juce::String& parameterId, bool factory)
{
    if (parameterId == "bypass" || parameterId == "monitor")
        return false;
    // Intensity is left out of factory presets only; a user's own preset includes it.
    return ! (factory && parameterId == "intensity");
}

tvn::presets::Hooks presetHooks (LirraProcessor& processor)
{
    // The lambdas hold the processor by reference, so the hooks must not be called after it is
    // destroyed.
    tvn::presets::Hooks hooks;
    hooks.isPresetParameter = isPresetParameter;
    hooks.captureExtras = [&processor] { return captureExtras (processor); };
    hooks.validateExtras = validateExtras;
    hooks.applyExtras = [&processor] (const juce::ValueTree& extras) { applyExtras (processor, extras); };
    hooks.extrasFingerprint = [&processor] { return extrasFingerprint (processor); };
    hooks.asOneStep = [&processor] (const juce::String& name, const std::function<void()>& change)
    {
        // The step object has to live until change() returns, so that the whole change falls
        // within its scope.
        const EditHistory::ScopedStep step (processor.editHistory(), name);
        change();
    };
    hooks.categoryOrder = { "Natural", "Controlled", "Podcast & Spoken",
                            "Backing & Harmony", "Atmospheric", "Creative" };
    return hooks;
}
} // namespace lirra
