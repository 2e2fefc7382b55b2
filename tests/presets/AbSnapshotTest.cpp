/*
 * Tests how the processor keeps two sets of settings, slots A and B, and how these travel through
 * host state, user presets, factory programs and the restoring of unsaved edits. The helpers build
 * two clearly different settings and corrections, put them into the slots, and read back
 * normalised values and correction trees for comparison. The usual path is to edit the live
 * parameters, switch slots with selectSlot, and check that the live state and the stored snapshots
 * agree with what was captured earlier. Captures must be taken before the switch, because the
 * parameters and the correction belong to whichever slot is active. Bypass and monitor stay
 * outside the snapshots, so the comparisons leave them out.
 */
#include "PresetTestSupport.h"

#include "plugin/PresetHooks.h"
#include "smart/SmartCorrectionXml.h"

#include <limits>
#include <map>
#include <tuple>

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
using Settings = std::map<juce::String, float>;

// Only the high-pass frequency and the first band's gain vary; the rest is fixed, so two
// corrections made here differ exactly where the arguments do. bandCount must match the number of
// bands filled in below it.
lirra::smart::SmartCorrection correction (float hpfHz, float bandDb)
{
    lirra::smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = hpfHz;
    c.bandCount = 2;
    c.bands[0] = { 0, 310.0f, bandDb, 2.0f };
    c.bands[1] = { 2, 8500.0f, -1.5f, 0.7071f };
    c.dsUsed = true;
    c.dsRange = -2.0f;
    c.cpUsed = true;
    c.cpThresh = -3.0f;
    c.cpLogRatio = 0.25f;
    return c;
}

// Only the title varies, so reports "A" and "B" differ in that one text. That is enough to show
// whether a correction came back with its own report or with the other slot's.
lirra::smart::CorrectionReport report (const juce::String& title)
{
    lirra::smart::CorrectionReport r;
    r.titles = { title };
    r.details = { "310 Hz" };
    r.reasons = { "Energy above the reference" };
    r.summary = "Level -20 dBFS";
    return r;
}

// The correction as stored; compares every field and text at once.
juce::ValueTree correctionTree (const lirra::LirraProcessor& p)
{
    // Without an active correction a bare tree of another type stands in. Two cleared states then
    // compare as equal, while a cleared and an active one never do.
    if (! p.currentCorrection().active)
        return juce::ValueTree ("none");
    return lirra::smart::writeSmartCorrection (p.currentCorrection(), p.currentReport());
}

// Plain values, not normalised ones. Both lists name the same nine parameters with a different
// value for each, so applying settingsB over settingsA leaves none of A's values behind, and a
// parameter that a switch misses shows up.
const Settings settingsA { { "inGain", 3.5f },   { "b2Gain", -4.0f },   { "b2Freq", 1250.0f },
                           { "cpThresh", -26.0f }, { "cpMode", 2.0f },  { "eqLpfOn", 1.0f },
                           { "d1Range", -7.5f },  { "intensity", 65.0f }, { "routing", 2.0f } };
const Settings settingsB { { "inGain", -6.0f },  { "b2Gain", 5.5f },    { "b2Freq", 480.0f },
                           { "cpThresh", -12.0f }, { "cpMode", 0.0f },  { "eqLpfOn", 0.0f },
                           { "d1Range", -2.0f },  { "intensity", 20.0f }, { "routing", 0.0f } };

// The static helpers take the processor as an argument because several tests compare the fixture's
// processor with a second, fresh one.
class AbSnapshotTest : public ProductLibraryTest
{
protected:
    static void apply (lirra::LirraProcessor& p, const Settings& settings)
    {
        for (const auto& [id, plain] : settings)
            setPlain (p, id.toRawUTF8(), plain);
    }

    // Every parameter's normalised value.
    static Settings normalised (lirra::LirraProcessor& p)
    {
        // Keyed by parameter ID, so two processors can be compared whatever the order. Bypass and
        // monitor are included here; it is the comparison below that skips them.
        Settings values;
        for (auto* param : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values[ranged->getParameterID()] = ranged->getValue();
        return values;
    }

    static void expectSameSettings (const Settings& actual, const Settings& expected)
    {
        // A failed size check leaves only this helper, not the calling test, which goes on to its
        // next line.
        ASSERT_EQ (actual.size(), expected.size());
        for (const auto& [id, value] : expected)
        {
            // A slot switch leaves these two as they are, so they may rightly differ from the
            // values captured earlier.
            if (id != "bypass" && id != "monitor")
            {
                // Snapshots hold plain values, so a restored parameter has been converted from
                // normalised to plain and back. The tolerance allows for the rounding in that.
                EXPECT_NEAR (actual.at (id), value, 1.0e-6f) << id;
            }
        }
    }

    // Slot A with settingsA and one correction, then slot B (left active) with
    // settingsB and another; returns what each slot holds.
    std::tuple<Settings, juce::ValueTree, Settings, juce::ValueTree> fillBothSlots()
    {
        apply (processor, settingsA);
        processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
        // Captured before the switch: after selectSlot (1) the edits below go to B, and A's values
        // can no longer be read from the live parameters.
        auto a = normalised (processor);
        auto correctionA = correctionTree (processor);
        processor.selectSlot (1);
        apply (processor, settingsB);
        processor.setSmartCorrection (correction (140.0f, 2.0f), report ("B"));
        return { a, correctionA, normalised (processor), correctionTree (processor) };
    }

    // Saves the current settings as a user preset the way a save does and returns its key.
    juce::String saveUserPreset (const juce::String& name)
    {
        // Presets store plain values, so each normalised value is converted first. The correction
        // and the A/B section come from captureExtras, the same hook the manager uses. Writing
        // does not load the preset; the tests do that with the returned key.
        std::map<juce::String, float> values;
        for (auto* p : manager().presetParameters (false))
            values[p->getParameterID()] = p->convertFrom0to1 (p->getValue());
        return writeUserPreset (manager(), name, std::move (values), manager().hooks().captureExtras());
    }

    // Writes a single parameter, cpThresh at -30, with extras chosen by the caller instead of
    // captured from the processor. Tests can thus store a preset with no A/B section, or with one
    // that is damaged.
    juce::String writeRawPreset (const juce::String& name, const juce::ValueTree& extras)
    {
        return writeUserPreset (manager(), name, { { "cpThresh", -30.0f } }, extras);
    }
};
} // namespace

TEST_F (AbSnapshotTest, NewInstanceHasNoSnapshotsAndSlotA)
{
    // Both snapshots stay invalid until a slot is first switched or copied, so an invalid tree
    // means that the slot was never filled.
    EXPECT_EQ (processor.activeSlot(), 0);
    EXPECT_FALSE (processor.storedSnapshot (0).isValid());
    EXPECT_FALSE (processor.storedSnapshot (1).isValid());
}

TEST_F (AbSnapshotTest, SnapshotHoldsPlainValuesExceptBypassAndMonitorAndTheCorrection)
{
    apply (processor, settingsA);
    auto snapshot = processor.makeSnapshot();
    EXPECT_EQ (snapshot.getType().toString(), "Snapshot");
    EXPECT_FALSE (snapshot.hasProperty ("bypass"));
    EXPECT_FALSE (snapshot.hasProperty ("monitor"));
    // The map counts every ranged parameter, and the snapshot lacks just two of them, bypass and
    // monitor.
    EXPECT_EQ (snapshot.getNumProperties(), static_cast<int> (normalised (processor).size()) - 2);
    // Processor order: the first property is the first parameter.
    const auto* first = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[0]);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (snapshot.getPropertyName (0).toString(), first->getParameterID());
    EXPECT_NEAR (static_cast<double> (snapshot.getProperty ("cpThresh")), -26.0, 1.0e-4);
    EXPECT_NEAR (static_cast<double> (snapshot.getProperty ("intensity")), 65.0, 1.0e-4);
    EXPECT_EQ (static_cast<double> (snapshot.getProperty ("cpMode")), 2.0);
    EXPECT_EQ (snapshot.getNumChildren(), 0);

    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    // The snapshot has to be made again: it records the moment it was taken, and the earlier one
    // has no correction child.
    snapshot = processor.makeSnapshot();
    ASSERT_EQ (snapshot.getNumChildren(), 1);
    EXPECT_TRUE (snapshot.getChild (0).isEquivalentTo (correctionTree (processor)));
}

TEST_F (AbSnapshotTest, SwitchingAToBToARestoresAExactly)
{
    apply (processor, settingsA);
    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    const auto a = normalised (processor);
    const auto correctionA = correctionTree (processor);

    // The first switch copies the current settings into B: nothing changes.
    processor.selectSlot (1);
    EXPECT_EQ (processor.activeSlot(), 1);
    expectSameSettings (normalised (processor), a);
    EXPECT_TRUE (correctionTree (processor).isEquivalentTo (correctionA));
    ASSERT_TRUE (processor.storedSnapshot (0).isValid());
    ASSERT_TRUE (processor.storedSnapshot (1).isValid());

    apply (processor, settingsB);
    // B now has no correction while A has one, so the switches below must both bring a correction
    // back and take it away.
    processor.clearSmartCorrection();
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "monitor", 2.0f);
    const auto b = normalised (processor);

    processor.selectSlot (0);
    EXPECT_EQ (processor.activeSlot(), 0);
    expectSameSettings (normalised (processor), a);
    EXPECT_TRUE (correctionTree (processor).isEquivalentTo (correctionA));
    // A was captured before these two were changed. They still hold the values set while B was
    // active, so switching to A did not reset them.
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ (plainValue (processor, "monitor"), 2.0f);

    processor.selectSlot (1);
    expectSameSettings (normalised (processor), b);
    EXPECT_FALSE (processor.currentCorrection().active);
    // The correction must also be gone from the state tree, not merely be inactive in the
    // processor, or it would be saved with the host state.
    EXPECT_FALSE (processor.parameterState().state.getChildWithName ("SmartCorrection").isValid());
}

TEST_F (AbSnapshotTest, SelectingTheActiveSlotChangesNothing)
{
    apply (processor, settingsA);
    processor.selectSlot (1);
    apply (processor, settingsB);
    // A ValueTree is a shared handle to its data. Without the copy, the comparison below would set
    // the live tree against itself and could not fail.
    const auto before = processor.parameterState().state.createCopy();

    for (int index : { 1, 5 })  // out of range clamps to B
    {
        processor.selectSlot (index);
        EXPECT_EQ (processor.activeSlot(), 1);
        EXPECT_TRUE (processor.parameterState().state.isEquivalentTo (before));
    }
}

TEST_F (AbSnapshotTest, CopyOverwritesTheOtherSlotAndKeepsTheActiveOne)
{
    apply (processor, settingsA);
    processor.selectSlot (1);
    apply (processor, settingsB);
    processor.selectSlot (0);
    // Slot A now gets the same settings as slot B, and then a correction, which B does not have.
    // The correction is therefore what the copy has to carry over.
    apply (processor, settingsB);
    processor.setSmartCorrection (correction (120.0f, 1.0f), report ("copy"));
    const auto current = normalised (processor);
    const auto correctionNow = correctionTree (processor);

    processor.copyToOtherSlot();
    EXPECT_EQ (processor.activeSlot(), 0);
    expectSameSettings (normalised (processor), current);

    const auto storedB = processor.storedSnapshot (1);
    // The stored tree is named after its slot, while makeSnapshot returns the type "Snapshot".
    // isEquivalentTo compares types too, so the contents are moved into a tree of the expected
    // type first.
    juce::ValueTree expectedB ("SnapshotB");
    expectedB.copyPropertiesAndChildrenFrom (processor.makeSnapshot(), nullptr);
    EXPECT_TRUE (storedB.isEquivalentTo (expectedB));

    // A later switch to B changes nothing the user hears.
    processor.selectSlot (1);
    expectSameSettings (normalised (processor), current);
    EXPECT_TRUE (correctionTree (processor).isEquivalentTo (correctionNow));
}

TEST_F (AbSnapshotTest, ApplyIgnoresUnknownNamesClampsRangesAndClearsAMissingCorrection)
{
    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    const auto before = normalised (processor);

    // Each property tests one rule: an unknown name, a value far below the range, one far above
    // it, an excluded parameter and a value that is not a number. The tree has no correction
    // child, so the correction set above must be cleared.
    juce::ValueTree snapshot ("Snapshot");
    snapshot.setProperty ("noSuchKnob", 3.0, nullptr);
    snapshot.setProperty ("cpThresh", -500.0, nullptr);
    snapshot.setProperty ("inGain", 1.0e9, nullptr);
    snapshot.setProperty ("bypass", 1.0, nullptr);
    snapshot.setProperty ("b2Gain", std::numeric_limits<double>::quiet_NaN(), nullptr);
    processor.applySnapshot (snapshot);

    auto& thresh = parameter (processor, "cpThresh");
    auto& gain = parameter (processor, "inGain");
    // Out-of-range values land on the ends of the range: -500 becomes normalised 0 and 1.0e9
    // becomes normalised 1.
    EXPECT_EQ (thresh.getValue(), 0.0f);
    EXPECT_EQ (gain.getValue(), 1.0f);
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
    // NaN has no nearest value in the range, so the parameter keeps what it had, as does b2Freq,
    // which the snapshot does not name.
    EXPECT_EQ (parameter (processor, "b2Gain").getValue(), before.at ("b2Gain"));
    EXPECT_EQ (parameter (processor, "b2Freq").getValue(), before.at ("b2Freq"));
    EXPECT_FALSE (processor.currentCorrection().active);
}

TEST_F (AbSnapshotTest, SetParameterPlainUsesOneGestureAndATolerance)
{
    // Counts changes, gesture starts and gesture ends separately, so that a missing or doubled
    // gesture shows in the totals.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
        int changes = 0, begins = 0, ends = 0;
    } counter;

    auto& p = parameter (processor, "cpThresh");
    p.addListener (&counter);
    const auto start = p.getValue();

    // Setting the value already held returns false and sends nothing, so a host would record no
    // empty gesture. An unknown ID behaves the same way.
    EXPECT_FALSE (processor.setParameterPlain ("cpThresh", p.convertFrom0to1 (start)));
    EXPECT_FALSE (processor.setParameterPlain ("noSuchKnob", 1.0f));
    EXPECT_EQ (counter.changes + counter.begins + counter.ends, 0);

    EXPECT_TRUE (processor.setParameterPlain ("cpThresh", -31.0f));
    EXPECT_EQ (counter.begins, 1);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (counter.ends, 1);
    EXPECT_NEAR (plainValue (processor, "cpThresh"), -31.0f, 1.0e-4f);
    // The parameter holds a plain pointer to the counter, which is local to this test, so it must
    // be removed before the counter goes out of scope.
    p.removeListener (&counter);
}

TEST_F (AbSnapshotTest, SlotsAndSnapshotsSurviveAHostStateRoundTrip)
{
    // B is left active, so the block has to carry B's live settings as well as both stored slots.
    const auto [a, correctionA, b, correctionB] = fillBothSlots();

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    lirra::LirraProcessor restored;
    install (restored);
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    EXPECT_EQ (restored.activeSlot(), 1);
    for (int slot : { 0, 1 })
        EXPECT_TRUE (restored.storedSnapshot (slot).isEquivalentTo (processor.storedSnapshot (slot))) << slot;
    expectSameSettings (normalised (restored), b);
    EXPECT_TRUE (correctionTree (restored).isEquivalentTo (correctionB));

    // Equal trees alone would not prove that the stored slot can be used; switching to A applies
    // it to the parameters.
    restored.selectSlot (0);
    expectSameSettings (normalised (restored), a);
    EXPECT_TRUE (correctionTree (restored).isEquivalentTo (correctionA));
}

TEST_F (AbSnapshotTest, UserPresetCarriesCorrectionSnapshotsAndActiveSlot)
{
    const auto [a, correctionA, b, correctionB] = fillBothSlots();

    const auto key = saveUserPreset ("Two Takes");
    PresetData read;
    juce::String message;
    ASSERT_TRUE (readPresetFile (scratch.child ("Two Takes.qmpreset"), manager().expectation(), read, message))
        << message;
    // The order is fixed by what is asserted here: the correction first, then the A/B section,
    // which holds the active slot and one child for each slot.
    ASSERT_EQ (read.extras.getNumChildren(), 2);
    EXPECT_EQ (read.extras.getChild (0).getType().toString(), "SmartCorrection");
    const auto ab = read.extras.getChild (1);
    EXPECT_EQ (ab.getType().toString(), "AB");
    EXPECT_EQ (static_cast<int> (ab.getProperty ("active")), 1);
    ASSERT_EQ (ab.getNumChildren(), 2);
    EXPECT_EQ (ab.getChild (0).getType().toString(), "SnapshotA");
    EXPECT_EQ (ab.getChild (1).getType().toString(), "SnapshotB");

    // Somewhere else entirely, then load it back into a fresh instance sharing the library.
    lirra::LirraProcessor other;
    install (other);
    auto& otherManager = *other.presetManager();
    // The preset was written through the first processor's manager, so this manager scans the
    // library before loading by key.
    otherManager.rescan();
    ASSERT_TRUE (otherManager.loadPreset (key).ok());

    EXPECT_EQ (other.activeSlot(), 1);
    expectSameSettings (normalised (other), b);  // the preset's own list
    EXPECT_TRUE (correctionTree (other).isEquivalentTo (correctionB));
    EXPECT_FALSE (otherManager.isModified());

    other.selectSlot (0);
    expectSameSettings (normalised (other), a);
    EXPECT_TRUE (correctionTree (other).isEquivalentTo (correctionA));
    EXPECT_TRUE (otherManager.isModified());

    other.selectSlot (1);
    expectSameSettings (normalised (other), b);
    EXPECT_TRUE (correctionTree (other).isEquivalentTo (correctionB));
    // The modified flag follows a comparison with the loaded preset rather than sticking once set:
    // switching to A raised it, and returning to B, the slot the preset was saved with, lowers it
    // again.
    EXPECT_FALSE (otherManager.isModified());
}

TEST_F (AbSnapshotTest, SlotSwitchMarksAUserPresetModifiedButCopyingDoesNot)
{
    const auto key = saveUserPreset ("Plain");
    ASSERT_TRUE (manager().loadPreset (key).ok());
    ASSERT_FALSE (manager().isModified());
    const auto fingerprint = manager().hooks().extrasFingerprint();
    // The fingerprint joins the correction and the active slot with a bar: "none" for no
    // correction and 0 for slot A.
    EXPECT_EQ (fingerprint, "none|0");

    processor.copyToOtherSlot();
    // Copying fills a stored snapshot, which the fingerprint leaves out, so the preset does not
    // count as modified.
    EXPECT_EQ (manager().hooks().extrasFingerprint(), fingerprint);
    EXPECT_FALSE (manager().isModified());

    processor.selectSlot (1);  // both slots hold the same settings
    // Nothing audible changed, yet the slot number did, from 0 to 1, and that alone marks the
    // preset as modified.
    EXPECT_EQ (manager().hooks().extrasFingerprint(), "none|1");
    EXPECT_TRUE (manager().isModified());

    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    const auto withCorrection = manager().hooks().extrasFingerprint();
    // With a correction, the first part is its XML text, written without line breaks, and the slot
    // number still follows the bar.
    EXPECT_TRUE (withCorrection.startsWith ("<?xml"));
    EXPECT_TRUE (withCorrection.endsWith ("|1"));
    EXPECT_FALSE (withCorrection.containsAnyOf ("\r\n"));
}

TEST_F (AbSnapshotTest, ValidationRefusesADamagedActiveSlot)
{
    juce::String message;
    const auto& validate = manager().hooks().validateExtras;
    // The hook is a callable that may be unset, so this is checked before the first call.
    ASSERT_TRUE (validate);
    EXPECT_TRUE (validate (juce::ValueTree ("Extras"), message));

    // A void value stands for an A/B section without an active property, which is accepted; a
    // value that is present must be 0 or 1.
    struct Case { juce::var active; bool ok; };
    for (const auto& c : { Case { 0, true }, Case { 1, true }, Case { 2, false }, Case { -1, false },
                           Case { juce::var(), true } })
    {
        juce::ValueTree extras ("Extras");
        juce::ValueTree ab ("AB");
        if (! c.active.isVoid())
            ab.setProperty ("active", c.active, nullptr);
        extras.appendChild (ab, nullptr);
        // Reset for each case, since the last one, which is valid, follows a refused one and would
        // otherwise still see that message.
        message = {};
        EXPECT_EQ (validate (extras, message), c.ok) << c.active.toString();
        EXPECT_EQ (message, c.ok ? juce::String() : juce::String ("The preset's A/B section is damaged."));
    }

    // Refused on reading, so the file is neither loaded nor listed.
    juce::ValueTree extras ("Extras");
    juce::ValueTree ab ("AB");
    ab.setProperty ("active", 2, nullptr);
    extras.appendChild (ab, nullptr);
    const auto key = writeRawPreset ("Damaged", extras);
    // Writing does not validate, so the file exists; it is the scan that leaves it out and the
    // load that refuses it.
    EXPECT_EQ (manager().findEntry (key), nullptr);
    const auto result = manager().loadPreset (key);
    EXPECT_FALSE (result.ok());
}

TEST_F (AbSnapshotTest, PresetWithoutABClearsSnapshotsAndSelectsA)
{
    // Starts from slot B with both snapshots filled and a correction set, so every check after the
    // load has something to clear.
    apply (processor, settingsA);
    processor.selectSlot (1);
    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    ASSERT_TRUE (processor.storedSnapshot (0).isValid());

    const auto key = writeRawPreset ("Bare", juce::ValueTree ("Extras"));
    ASSERT_TRUE (manager().loadPreset (key).ok());
    EXPECT_EQ (processor.activeSlot(), 0);
    EXPECT_FALSE (processor.storedSnapshot (0).isValid());
    EXPECT_FALSE (processor.storedSnapshot (1).isValid());
    EXPECT_FALSE (processor.currentCorrection().active);
    EXPECT_NEAR (plainValue (processor, "cpThresh"), -30.0f, 1.0e-4f);
}

TEST_F (AbSnapshotTest, FactoryLoadLeavesSnapshotsSlotAndCorrection)
{
    apply (processor, settingsA);
    processor.selectSlot (1);
    processor.setSmartCorrection (correction (90.0f, -3.0f), report ("A"));
    const auto snapshotA = processor.storedSnapshot (0).createCopy();
    const auto snapshotB = processor.storedSnapshot (1).createCopy();
    const auto correctionNow = correctionTree (processor);

    // Unlike a user preset, a factory program brings no extras, so the slots and the correction
    // must stay as they were, even with B active.
    ASSERT_TRUE (manager().loadFactory (3).ok());
    EXPECT_EQ (processor.activeSlot(), 1);
    EXPECT_TRUE (processor.storedSnapshot (0).isEquivalentTo (snapshotA));
    EXPECT_TRUE (processor.storedSnapshot (1).isEquivalentTo (snapshotB));
    EXPECT_TRUE (correctionTree (processor).isEquivalentTo (correctionNow));
}

TEST_F (AbSnapshotTest, RestoredEditsBringBackTheSlotsAndCorrection)
{
    apply (processor, settingsA);
    const auto key = saveUserPreset ("Before");
    ASSERT_TRUE (manager().loadPreset (key).ok());

    processor.selectSlot (1);
    apply (processor, settingsB);
    processor.setSmartCorrection (correction (140.0f, 2.0f), report ("B"));
    const auto b = normalised (processor);
    const auto correctionB = correctionTree (processor);
    // Copied because loading the next preset clears the stored slots.
    const auto snapshotA = processor.storedSnapshot (0).createCopy();
    // There must be unsaved changes at this point, or the next load would have nothing to keep as
    // pending edits.
    ASSERT_TRUE (manager().isModified());

    // A preset without A/B clears them; restoring the abandoned edits brings them back.
    ASSERT_TRUE (manager().loadPreset (writeRawPreset ("Other", juce::ValueTree ("Extras"))).ok());
    // Proves that the load really cleared the slots, so that what is found after the restore was
    // brought back and not simply left over.
    ASSERT_FALSE (processor.storedSnapshot (0).isValid());
    ASSERT_TRUE (manager().hasPendingEdits());

    manager().restoreUnsavedEdits();
    EXPECT_EQ (processor.activeSlot(), 1);
    EXPECT_TRUE (processor.storedSnapshot (0).isEquivalentTo (snapshotA));
    expectSameSettings (normalised (processor), b);
    EXPECT_TRUE (correctionTree (processor).isEquivalentTo (correctionB));
    EXPECT_TRUE (manager().isModified());
}
