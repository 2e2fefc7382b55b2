#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lirra
{
class LirraProcessor;

// The two stored settings the user compares, kept in the processor's state tree
// ("abSlot", "SnapshotA", "SnapshotB") so the host's project and user presets carry
// them. A snapshot holds every ranged parameter except Bypass and Monitor as a
// plain value, plus the applied smart correction. Message thread only; the tree is
// read and changed under the processor's state lock.
class AbSnapshots
{
public:
    static constexpr const char* slotProperty = "abSlot";
    static constexpr const char* snapshotType = "Snapshot";

    // "SnapshotA" for slot 0, "SnapshotB" for slot 1 (other values clamped).
    static juce::Identifier slotName (int slot);

    // Bypass and Monitor belong to the moment, not to a setting.
    static bool isSnapshotParameter (const juce::String& parameterId);

    explicit AbSnapshots (LirraProcessor& owner) : processor (owner) {}

    int activeSlot() const;
    void selectSlot (int index);
    void copyToOtherSlot();

    juce::ValueTree makeSnapshot() const;
    void storeSnapshot (int slot, const juce::ValueTree& snapshot);
    void applySnapshot (const juce::ValueTree& snapshot);

    // A copy of the state's tree of the slot; invalid until first stored.
    juce::ValueTree storedSnapshot (int slot) const;

private:
    LirraProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (AbSnapshots)
};

// Sets a parameter by plain value (clamped to its range, snapped to a legal value)
// in one complete change gesture, and only when the normalised value moves by
// 1e-7 or more. A non-finite value is refused. Returns whether it set anything.
bool setParameterPlain (juce::RangedAudioParameter& parameter, float plainValue);
} // namespace lirra
