/*
 * Drives the preset manager through a real processor and reads the outcome back from the
 * parameters, the manager and the saved state. A typical test loads a factory or user preset,
 * moves knobs with setPlain, and checks which values, key and modified mark result. The state
 * tests take the block from getStateInformation, sometimes edit its XML, and feed it to a second
 * processor whose hooks were installed first. The baseline stored with the state links the two
 * halves, because the modified mark comes from comparing the knobs with it.
 */
#include "PresetTestSupport.h"

using namespace tvn::presets;
using namespace lirra::testing;

namespace
{
// Each test works on the processor, manager and scratch folder it gets from the base fixture, so
// library files written by one test go to that folder. A test that needs other hooks installs them
// over these.
class PresetManagerTest : public ProductLibraryTest
{
protected:
    // The product's parameter filter alone, without its extras.
    Hooks hooksFor (lirra::LirraProcessor&) override { return productFilterHooks(); }

    // Looks the preset up by name, so a test using it does not depend on the order of the factory
    // table.
    int indexOf (const juce::String& name) { return manager().findFactory (name); }
};
} // namespace

TEST_F (PresetManagerTest, StartsOnTheFirstFactoryPreset)
{
    EXPECT_EQ (manager().currentKey(), "factory:Default");
    EXPECT_EQ (manager().currentName(), "Default");
    EXPECT_EQ (manager().currentProgram(), 0);
    EXPECT_FALSE (manager().isModified());
    EXPECT_EQ (manager().presetsFolder(), scratch.get());

    // The state names the first preset although nothing has been loaded, but it has no baseline
    // yet. A load is what adds that child, as the factory load test checks.
    const auto state = processor.parameterState().state;
    EXPECT_EQ (state.getProperty ("presetKey").toString(), "factory:Default");
    EXPECT_EQ (static_cast<int> (state.getProperty ("program")), 0);
    EXPECT_FALSE (state.getChildWithName ("PresetBaseline").isValid());

    // Only the end of the path is compared, since the part before it depends on the platform and
    // the user.
    const auto folder = PresetManager::defaultPresetsFolder ("Lirra");
    EXPECT_TRUE (folder.getFullPathName().endsWith (juce::File::addTrailingSeparator ("Quillmere") + "Presets"
                                                    + juce::File::getSeparatorString() + "Lirra"));
}

TEST_F (PresetManagerTest, FactoryLoadResetsUnlistedParametersAndLeavesIntensityBypassMonitor)
{
    // These are set before any load and read again after each one, so a factory load that wrote to
    // them would be noticed.
    setPlain (processor, "intensity", 40.0f);
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "monitor", 2.0f);

    // This preset gives values to parameters that the next one does not list. Checking them here
    // makes sure the second load has something to reset.
    ASSERT_TRUE (manager().loadFactory (indexOf ("Forward Without Harshness")).ok());
    EXPECT_EQ (plainValue (processor, "routing"), 1.0f);
    EXPECT_EQ (plainValue (processor, "d1On"), 1.0f);
    EXPECT_EQ (plainValue (processor, "cpAuto"), 1.0f);
    EXPECT_NEAR (plainValue (processor, "d1Freq"), 3300.0f, 0.01f);

    const auto result = manager().loadFactory (indexOf ("Barely Touched"));
    ASSERT_TRUE (result.ok());
    EXPECT_EQ (result.key, "factory:Barely Touched");
    EXPECT_EQ (result.message, "");
    // None of these is listed by the second preset, so each must be back at its default and not
    // keep what the first load left.
    for (const char* id : { "routing", "d1On", "d1Freq", "cpAuto", "eqHpfOn", "cpMode" })
        EXPECT_EQ (plainValue (processor, id), defaultPlain (processor, id)) << id;
    EXPECT_NEAR (plainValue (processor, "cpRatio"), 1.5f, 1.0e-4f);
    EXPECT_NEAR (plainValue (processor, "output"), -0.6f, 1.0e-4f);

    EXPECT_NEAR (plainValue (processor, "intensity"), 40.0f, 1.0e-3f);
    EXPECT_EQ (plainValue (processor, "bypass"), 1.0f);
    EXPECT_EQ (plainValue (processor, "monitor"), 2.0f);

    EXPECT_EQ (manager().currentKey(), "factory:Barely Touched");
    // The manager's program is the index in the factory table, and the processor reports the same
    // number to the host.
    EXPECT_EQ (manager().currentProgram(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_FALSE (manager().isModified());
    EXPECT_TRUE (processor.parameterState().state.getChildWithName ("PresetBaseline").isValid());

    // "Default" lists nothing: every preset parameter returns to its default.
    ASSERT_TRUE (manager().loadPreset ("factory:Default").ok());
    // getValue and getDefaultValue are both normalised to 0..1, which is why the tolerance is so
    // much smaller than for plain values.
    for (auto* p : manager().presetParameters (true))
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << p->getParameterID();
    EXPECT_NEAR (plainValue (processor, "intensity"), 40.0f, 1.0e-3f);
}

TEST_F (PresetManagerTest, UserLoadSetsStoredAndDefaultValuesButNeverBypassOrMonitor)
{
    // The file below does not list cpRatio, so 7 must give way to the default. It does list
    // monitor as 2, yet the 1 set here must stay.
    setPlain (processor, "cpRatio", 7.0f);
    setPlain (processor, "monitor", 1.0f);
    const auto key = writeUserPreset (manager(), "Warm Take", { { "cpThresh", -20.0f }, { "intensity", 55.0f },
                                                     { "bypass", 1.0f }, { "monitor", 2.0f }, { "b1Freq", 300.0f } });

    const auto result = manager().loadPreset (key);
    ASSERT_TRUE (result.ok()) << result.message;
    EXPECT_EQ (result.key, "user:Warm Take.qmpreset");
    EXPECT_NEAR (plainValue (processor, "cpThresh"), -20.0f, 1.0e-4f);
    EXPECT_NEAR (plainValue (processor, "b1Freq"), 300.0f, 0.01f);
    // Intensity is taken from a user preset, unlike a factory load, which leaves it where it was.
    EXPECT_NEAR (plainValue (processor, "intensity"), 55.0f, 1.0e-3f);
    EXPECT_EQ (plainValue (processor, "cpRatio"), defaultPlain (processor, "cpRatio"));
    EXPECT_EQ (plainValue (processor, "bypass"), 0.0f);
    EXPECT_EQ (plainValue (processor, "monitor"), 1.0f);

    EXPECT_EQ (manager().currentKind(), PresetKind::user);
    EXPECT_EQ (manager().currentName(), "Warm Take");
    EXPECT_FALSE (manager().isModified());
    // A user preset has no place in the factory table, so the state stores -1 as its program.
    EXPECT_EQ (static_cast<int> (processor.parameterState().state.getProperty ("program")), -1);
}

TEST_F (PresetManagerTest, FailedLoadsChangeNothing)
{
    // The changed ratio is an unsaved edit on top of factory preset 3. A load that got through
    // would reset it and set the edits aside, so the checks at the end would catch either.
    ASSERT_TRUE (manager().loadFactory (3).ok());
    setPlain (processor, "cpRatio", 9.0f);

    // All four loads run while the array is being filled, before the first check. The table's
    // indexes go from 0 to 39, so 40 is the first one past its end.
    const struct
    {
        PresetResult result;
        juce::String message;
    } cases[] = {
        { manager().loadFactory (40), "No such factory preset." },
        { manager().loadFactory (-1), "No such factory preset." },
        { manager().loadPreset ("factory:Nope"), "That factory preset no longer exists." },
        { manager().loadPreset ("user:Nope.qmpreset"), "The preset file no longer exists." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.result.code, ResultCode::notFound);
        EXPECT_EQ (c.result.message, c.message);
    }

    // A file that turns bad after the scan is refused with the reader's message.
    const auto key = writeUserPreset (manager(), "Soon Broken", { { "cpThresh", -30.0f } });
    // The file is replaced once its key is known, so the load finds it and has to refuse its
    // content. That gives invalidInput, where a missing file gives notFound.
    ASSERT_TRUE (scratch.child ("Soon Broken.qmpreset").replaceWithText ("<QuillmerePreset format=\"7\"/>"));
    const auto broken = manager().loadPreset (key);
    EXPECT_EQ (broken.code, ResultCode::invalidInput);
    EXPECT_EQ (broken.message, "The preset was saved by a newer version of the plugin (format 7).");
    EXPECT_EQ (manager().lastMessage(), broken.message);

    EXPECT_NEAR (plainValue (processor, "cpRatio"), 9.0f, 1.0e-4f);
    EXPECT_EQ (manager().currentKey(), "factory:Warm Conversation");
    // A refused load must not set the edited ratio aside, since the user is still working on it.
    EXPECT_FALSE (manager().hasPendingEdits());
}

TEST_F (PresetManagerTest, ModifiedFollowsTheKnobsWithATolerance)
{
    ASSERT_TRUE (manager().loadFactory (9).ok());
    auto& ratio = parameter (processor, "cpRatio");
    const float loaded = ratio.getValue();

    // Offsets are in normalised units. A shift of 0.00005 falls within the tolerance and 0.01
    // falls outside it.
    ratio.setValueNotifyingHost (loaded + 0.00005f);
    EXPECT_FALSE (manager().isModified());
    ratio.setValueNotifyingHost (loaded + 0.01f);
    EXPECT_TRUE (manager().isModified());
    // The mark is not a latch: it is worked out from the present values, so putting the knob back
    // clears it.
    ratio.setValueNotifyingHost (loaded);
    EXPECT_FALSE (manager().isModified());

    // Intensity, Bypass and Monitor are no part of a factory preset.
    setPlain (processor, "intensity", 10.0f);
    setPlain (processor, "bypass", 1.0f);
    setPlain (processor, "monitor", 2.0f);
    EXPECT_FALSE (manager().isModified());
}

TEST_F (PresetManagerTest, ExtrasFingerprintMarksOnlyUserPresetsModified)
{
    juce::String fingerprint = "none|0";
    auto hooks = productFilterHooks();
    // The string is captured by reference, so each assignment below changes what the manager gets
    // the next time it asks.
    hooks.extrasFingerprint = [&fingerprint] { return fingerprint; };
    install (processor, hooks);

    ASSERT_TRUE (manager().loadFactory (2).ok());
    fingerprint = "none|1";
    EXPECT_FALSE (manager().isModified());

    // Loading a user preset takes the fingerprint of that moment, "none|1", as its reference.
    // Going back to "none|0" therefore counts as a change, although no knob has moved.
    const auto key = writeUserPreset (manager(), "Print", { { "cpThresh", -25.0f } });
    ASSERT_TRUE (manager().loadPreset (key).ok());
    EXPECT_FALSE (manager().isModified());
    fingerprint = "none|0";
    EXPECT_TRUE (manager().isModified());
}

TEST_F (PresetManagerTest, UnsavedEditsAreRememberedOnceAndRestored)
{
    ASSERT_TRUE (manager().loadFactory (4).ok());
    setPlain (processor, "cpRatio", 8.0f);
    setPlain (processor, "output", 5.0f);
    ASSERT_TRUE (manager().isModified());

    // Leaving modified settings is what stores the edits. The new preset itself starts unmodified.
    ASSERT_TRUE (manager().loadFactory (5).ok());
    EXPECT_TRUE (manager().hasPendingEdits());
    EXPECT_FALSE (manager().isModified());

    // A load from unmodified settings keeps the earlier edits.
    ASSERT_TRUE (manager().loadFactory (6).ok());
    EXPECT_TRUE (manager().hasPendingEdits());

    // Restoring brings back the preset's key and program along with the values, so the two moved
    // knobs again count as changes to preset 4.
    manager().restoreUnsavedEdits();
    EXPECT_FALSE (manager().hasPendingEdits());
    EXPECT_EQ (manager().lastMessage(), "Unsaved edits restored.");
    EXPECT_EQ (manager().currentKey(), "factory:Natural Presence");
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    EXPECT_TRUE (manager().isModified());
    EXPECT_NEAR (plainValue (processor, "cpRatio"), 8.0f, 1.0e-4f);
    EXPECT_NEAR (plainValue (processor, "output"), 5.0f, 1.0e-4f);
    // Values of "Natural Presence" that the edits did not touch are back too.
    EXPECT_NEAR (plainValue (processor, "b3Freq"), 3500.0f, 0.5f);

    // Nothing left to restore.
    manager().restoreUnsavedEdits();
    EXPECT_NEAR (plainValue (processor, "cpRatio"), 8.0f, 1.0e-4f);
}

TEST_F (PresetManagerTest, LibraryListsFactoryThenReadableUserPresetsInNaturalOrder)
{
    writeUserPreset (manager(), "take 10", { { "cpThresh", -25.0f } });
    writeUserPreset (manager(), "Take 2", { { "cpThresh", -25.0f } });
    // The file is valid, but the product's filter drops its only parameter, so it must not be
    // listed.
    writeUserPreset (manager(), "Refused", { { "bypass", 1.0f } }); // lists no parameter this product takes
    ASSERT_TRUE (scratch.child ("Broken.qmpreset").replaceWithText ("<QuillmerePreset"));
    ASSERT_TRUE (scratch.child ("notes.txt").replaceWithText ("x"));
    juce::String message;
    // The favourites file is written directly, behind the manager's back, so the rescan below has
    // to pick it up together with the new presets.
    ASSERT_TRUE (writeFavourites (manager().favouritesFile(), manager().product().id, { "user:Take 2.qmpreset" }, message));
    manager().rescan();

    const auto& list = manager().entries();
    // The 40 factory presets take indexes 0 to 39 and the two readable user files take 40 and 41.
    // The refused preset, the broken file and the text file add nothing. The assert also guards
    // the indexing below.
    ASSERT_EQ (list.size(), 42u);
    EXPECT_EQ (list[0].key, "factory:Default");
    EXPECT_EQ (list[0].info.author, "Quillmere");
    EXPECT_EQ (list[39].key, "factory:Shoegaze Buried");
    // Natural order compares the numbers as numbers, so 2 comes before 10. Comparing character by
    // character without regard to case would put "take 10" first, because '1' sorts before '2'.
    EXPECT_EQ (list[40].info.name, "Take 2");
    EXPECT_EQ (list[41].info.name, "take 10");
    EXPECT_EQ (list[40].kind, PresetKind::user);
    EXPECT_EQ (list[40].factoryIndex, -1);
    EXPECT_NE (manager().findEntry ("user:take 10.qmpreset"), nullptr);
    EXPECT_EQ (manager().findEntry ("user:Broken.qmpreset"), nullptr);
    EXPECT_EQ (manager().favourites(), juce::StringArray ({ "user:Take 2.qmpreset" }));
}

TEST_F (PresetManagerTest, PresetStateSurvivesAProcessorStateRoundTrip)
{
    const auto key = writeUserPreset (manager(), "Session", { { "cpThresh", -28.0f }, { "cpRatio", 4.0f } });
    ASSERT_TRUE (manager().loadPreset (key).ok());
    // The block then holds a ratio of 6 next to a baseline taken at 4, and that difference must
    // survive the trip.
    setPlain (processor, "cpRatio", 6.0f);
    ASSERT_TRUE (manager().isModified());

    juce::MemoryBlock block;
    processor.getStateInformation (block);

    lirra::LirraProcessor restored;
    // The hooks go in before the state, so the restored manager filters parameters just as the
    // first one does.
    install (restored, productFilterHooks());
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    auto& other = *restored.presetManager();
    EXPECT_EQ (other.currentKey(), key);
    EXPECT_EQ (other.currentName(), "Session");
    EXPECT_EQ (other.currentKind(), PresetKind::user);
    EXPECT_TRUE (other.isModified());
    EXPECT_EQ (other.current().baseline, manager().current().baseline);
    EXPECT_NEAR (plainValue (restored, "cpRatio"), 6.0f, 1.0e-4f);

    // Moving the knob back to the loaded value clears the mark in the restored copy too.
    setPlain (restored, "cpRatio", 4.0f);
    EXPECT_FALSE (other.isModified());
}

TEST_F (PresetManagerTest, StateWithOnlyAProgramComparesAgainstTheTable)
{
    ASSERT_TRUE (manager().loadFactory (3).ok());
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // With key, name and baseline gone, the program number is all that tells which preset was
    // loaded.
    xml->removeAttribute ("presetKey");
    xml->removeAttribute ("presetName");
    xml->deleteAllChildElementsWithTagName ("PresetBaseline");
    juce::MemoryBlock programOnly;
    juce::AudioProcessor::copyXmlToBinary (*xml, programOnly);

    lirra::LirraProcessor restored;
    install (restored, productFilterHooks());
    // The receiving processor gets another preset and an edited knob first, so that the restore
    // has something to replace. None of it may show up afterwards as pending edits.
    ASSERT_TRUE (restored.presetManager()->loadFactory (20).ok());
    ASSERT_TRUE (restored.presetManager()->loadFactory (21).ok());
    setPlain (restored, "cpRatio", 9.5f);
    restored.setStateInformation (programOnly.getData(), static_cast<int> (programOnly.getSize()));

    auto& other = *restored.presetManager();
    EXPECT_EQ (other.currentKey(), "factory:Warm Conversation");
    EXPECT_EQ (other.currentProgram(), 3);
    // The baseline stays empty, so the unmodified result comes from comparing with the values of
    // factory preset 3.
    EXPECT_TRUE (other.current().baseline.empty());
    EXPECT_FALSE (other.isModified());
    EXPECT_FALSE (other.hasPendingEdits());
    // Moving a knob shows that the comparison really takes place without a baseline.
    setPlain (restored, "cpRatio", 9.0f);
    EXPECT_TRUE (other.isModified());
}

TEST_F (PresetManagerTest, DamagedBaselineEntryCountsAsModified)
{
    const auto key = writeUserPreset (manager(), "Session", { { "cpRatio", 4.0f } });
    ASSERT_TRUE (manager().loadPreset (key).ok());
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // A NaN baseline would compare as unchanged whatever the knob does.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* baseline = xml->getChildByName ("PresetBaseline");
    ASSERT_NE (baseline, nullptr);
    ASSERT_TRUE (baseline->hasAttribute ("cpRatio"));
    baseline->setAttribute ("cpRatio", "nan");
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);

    lirra::LirraProcessor restored;
    install (restored);
    restored.setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
    auto& other = *restored.presetManager();
    EXPECT_EQ (other.currentKey(), key);
    // The unreadable value is dropped on restore, not stored. The missing entry then marks the
    // preset as modified, even though the knob still stands at the loaded 4.
    EXPECT_EQ (other.current().baseline.count ("cpRatio"), 0u);
    EXPECT_TRUE (other.isModified());
}

TEST_F (PresetManagerTest, ADamagedStateWithTwoBaselinesKeepsOnlyTheCurrentOne)
{
    const auto key = writeUserPreset (manager(), "Session", { { "cpRatio", 4.0f } });
    ASSERT_TRUE (manager().loadPreset (key).ok());
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    // A second, stale baseline after the real one.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // addChildElement takes ownership of the copy, so it is not deleted here.
    auto* stale = new juce::XmlElement (*xml->getChildByName ("PresetBaseline"));
    stale->setAttribute ("cpRatio", 0.9);
    xml->addChildElement (stale);
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);

    // Reloading the preset writes a fresh baseline: it must be the only one.
    lirra::LirraProcessor restored;
    install (restored);
    restored.setStateInformation (damaged.getData(), static_cast<int> (damaged.getSize()));
    ASSERT_TRUE (restored.presetManager()->loadPreset (key).ok());
    // The children are counted one by one because getChildWithName returns just the first match
    // and would hide a second baseline.
    int baselines = 0;
    for (const auto& child : restored.parameterState().state)
        baselines += child.hasType ("PresetBaseline") ? 1 : 0;
    EXPECT_EQ (baselines, 1);

    // The next restore compares against the current baseline, not the stale one.
    juce::MemoryBlock saved;
    restored.getStateInformation (saved);
    lirra::LirraProcessor reopened;
    install (reopened);
    reopened.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (reopened.presetManager()->currentKey(), key);
    EXPECT_FALSE (reopened.presetManager()->isModified());
}

TEST_F (PresetManagerTest, HostProgramCallsGoThroughTheFactoryTable)
{
    EXPECT_EQ (processor.getNumPrograms(), 40);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (39), "Shoegaze Buried");
    // Indexes on either side of the table give an empty name.
    EXPECT_EQ (processor.getProgramName (40), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (manager().currentKey(), "factory:Nocturnal Voice");
    EXPECT_NEAR (plainValue (processor, "cpMix"), 70.0f, 1.0e-3f);

    // Selecting the current program or one outside the table does nothing.
    setPlain (processor, "cpMix", 20.0f);
    processor.setCurrentProgram (5);
    processor.setCurrentProgram (40);
    processor.setCurrentProgram (-1);
    EXPECT_NEAR (plainValue (processor, "cpMix"), 20.0f, 1.0e-3f);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (manager().isModified());
}
