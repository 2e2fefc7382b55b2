/*
 * Lists factory presets and user preset files, applies them to the processor's parameters and
 * tracks which one is loaded and whether the sound has moved away from it. A successful load
 * remembers unsaved edits, sets the parameters, replaces the record of the current preset, then
 * captures the live values as its baseline. That order matters, because the modified check
 * compares live values with whichever record is in place. The record is mirrored into the state
 * tree after these changes, and restoreFromState reads it back from there. Separate locks guard
 * the record, the remembered edits with the message, and the state tree.
 */
#include "pluginframework/presets/PresetManager.h"

#include "pluginframework/ParameterChange.h"
#include "pluginframework/StateTree.h"
#include "pluginframework/presets/Favourites.h"
#include "pluginframework/presets/PresetFormat.h"

#include <algorithm>
#include <cmath>

namespace tvn::presets
{
namespace
{
// A set closer than this to the current value would only be noise to the host.

// Normalised distance below which a knob still counts as where the preset put it.
constexpr float modifiedTolerance = 0.0001f;

const juce::Identifier keyProperty ("presetKey");
const juce::Identifier nameProperty ("presetName");
const juce::Identifier programProperty ("program");
const juce::Identifier baselineType ("PresetBaseline");
const juce::Identifier fingerprintProperty ("qmExtrasFingerprint");
} // namespace

// The initialisers depend on the members' declaration order: ownStateLock comes before the
// stateLock reference that may bind to it, and productInfo before folder, which reads
// productInfo.folderName.
PresetManager::PresetManager (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& state,
                              ProductInfo product, std::vector<FactoryPreset> table, Hooks hooks,
                              const juce::File& libraryFolder, juce::CriticalSection* treeLock)
    : processor (owner),
      parameters (state),
      stateLock (treeLock != nullptr ? *treeLock : ownStateLock),
      productInfo (std::move (product)),
      factory (std::move (table)),
      productHooks (std::move (hooks)),
      folder (libraryFolder.getFullPathName().isNotEmpty() ? libraryFolder
                                                           : defaultPresetsFolder (productInfo.folderName))
{
    // presetParameters and expectation call this filter without testing it, and calling an empty
    // std::function throws.
    if (! productHooks.isPresetParameter)
        productHooks.isPresetParameter = Hooks::defaultIsPresetParameter;

    // Names the first factory preset as current without applying it. Its baseline stays empty, so
    // isModified compares the parameters with the preset's table values until a load or a restored
    // state brings a baseline.
    if (! factory.empty())
    {
        CurrentPreset first;
        first.key = factoryKeyPrefix + factory.front().name;
        first.name = factory.front().name;
        first.kind = PresetKind::factory;
        first.factoryIndex = 0;
        setCurrent (std::move (first));
        program = 0;
        writeToState();
    }
}

juce::File PresetManager::defaultPresetsFolder (const juce::String& folderName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quillmere")
        .getChildFile ("Presets")
        .getChildFile (folderName);
}

juce::File PresetManager::favouritesFile() const
{
    return folder.getChildFile (favouritesFileName);
}

int PresetManager::findFactory (const juce::String& name) const
{
    // The match is case-sensitive, and with equal names the first one in the table wins. Factory
    // keys are built from the name alone, so a second preset of that name cannot be reached by
    // key.
    for (size_t i = 0; i < factory.size(); ++i)
        if (factory[i].name == name)
            return static_cast<int> (i);
    return -1;
}

Expectation PresetManager::expectation() const
{
    Expectation e;
    e.product = productInfo.id;
    e.processor = &processor;
    // The filter is captured by value, so the test keeps working after this manager's hooks are
    // gone. The false flag selects the parameters of user presets, since files hold no factory
    // presets.
    e.accept = [filter = productHooks.isPresetParameter] (const juce::String& id) { return filter (id, false); };
    e.validateExtras = productHooks.validateExtras;
    return e;
}

void PresetManager::rescan()
{
    // Rebuilds the list from nothing, so pointers that findEntry gave out earlier must not be used
    // after this call.
    scanned = true;
    entryList.clear();

    for (size_t i = 0; i < factory.size(); ++i)
    {
        const auto& preset = factory[i];
        PresetEntry entry;
        entry.kind = PresetKind::factory;
        entry.factoryIndex = static_cast<int> (i);
        entry.info = { preset.name, preset.category, preset.description, preset.intendedUse, "Quillmere" };
        entry.key = factoryKeyPrefix + preset.name;
        entryList.push_back (std::move (entry));
    }

    // User entries are gathered apart from the factory ones, so that sorting them leaves the
    // factory table order alone.
    std::vector<PresetEntry> user;
    const auto check = expectation();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
    {
        // The extension is tested here, ignoring case, so a file with an upper-case extension is
        // listed on file systems that tell case apart too.
        if (! file.getFileName().endsWithIgnoreCase (presetExtension))
            continue;

        // Each file is read in full just to obtain its info. One that fails is left out of the
        // list without a message, and the values are dropped, since a load reads the file again.
        PresetData data;
        juce::String ignored;
        if (! readPresetFile (file, check, data, ignored))
            continue;

        PresetEntry entry;
        entry.kind = PresetKind::user;
        entry.file = file;
        entry.info = data.info;
        entry.key = userKeyPrefix + file.getFileName();
        user.push_back (std::move (entry));
    }

    // Natural order ("Take 2" before "Take 10"); the file name settles equal names.
    std::sort (user.begin(), user.end(), [] (const PresetEntry& a, const PresetEntry& b)
    {
        const int byName = a.info.name.compareNatural (b.info.name, false);
        return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName();
    });

    for (auto& entry : user)
        entryList.push_back (std::move (entry));

    favouriteKeys = readFavourites (favouritesFile());
}

const std::vector<PresetEntry>& PresetManager::entries()
{
    if (! scanned)
        rescan();
    return entryList;
}

// May scan the folder on first use. The result points into entryList and lasts until the next
// rescan; null means no entry has that key.
const PresetEntry* PresetManager::findEntry (const juce::String& key)
{
    for (const auto& entry : entries())
        if (entry.key == key)
            return &entry;
    return nullptr;
}

const juce::StringArray& PresetManager::favourites()
{
    if (! scanned)
        rescan();
    return favouriteKeys;
}

std::vector<juce::RangedAudioParameter*> PresetManager::presetParameters (bool factoryFlag) const
{
    std::vector<juce::RangedAudioParameter*> list;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (productHooks.isPresetParameter (ranged->getParameterID(), factoryFlag))
                list.push_back (ranged);
    return list;
}

float PresetManager::defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    // convertFrom0to1 clamps to 0..1 and snaps to a legal value.
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

// The table holds plain values, not normalised ones. With a linear range of 0 to 10 in steps of
// 0.5, a listed 3.3 becomes 3.5. A parameter the table does not list gets its default, so nothing
// of the previous sound stays in it.
float PresetManager::factoryValue (const FactoryPreset& preset, const juce::RangedAudioParameter& parameter)
{
    if (const auto* listed = preset.find (parameter.getParameterID()))
        return parameter.getNormalisableRange().snapToLegalValue (*listed);
    return defaultPlainValue (parameter);
}

// The hook must run the change before it returns: the load callers pass lambdas that write to a
// local result by reference and return that result straight afterwards.
template <typename Change>
void PresetManager::asOneStep (const juce::String& name, Change&& change)
{
    if (productHooks.asOneStep)
        productHooks.asOneStep (name, change);
    else
        change();
}

PresetResult PresetManager::loadFactory (int index, ProgramChoice choice)
{
    PresetResult result;
    asOneStep ("Load preset", [&] { result = loadFactoryNow (index, choice); });
    return result;
}

PresetResult PresetManager::loadPreset (const juce::String& key)
{
    PresetResult result;
    asOneStep ("Load preset", [&] { result = loadPresetNow (key); });
    return result;
}

void PresetManager::restoreUnsavedEdits()
{
    asOneStep ("Restore unsaved edits", [this] { restoreUnsavedEditsNow(); });
}

PresetResult PresetManager::loadFactoryNow (int index, ProgramChoice choice)
{
    if (index < 0 || index >= factoryCount())
        return PresetResult::failure (ResultCode::notFound, "No such factory preset.");

    const auto& preset = factory[static_cast<size_t> (index)];
    CurrentPreset next;
    next.key = factoryKeyPrefix + preset.name;
    next.name = preset.name;
    next.kind = PresetKind::factory;
    next.factoryIndex = index;

    {
        // Hosts choose programs from threads of their own, while another may restore
        // the state. Under the state's lock the two happen one after the other: a
        // restore in the middle of a load put this preset's baseline into the record
        // of the preset it restored.
        const juce::ScopedLock lock (stateLock);
        // Has to come before the first parameter is set. Afterwards the live values would be the
        // new preset's, and the edits would be lost.
        rememberUnsavedEdits();
        if (productHooks.beforeApply)
            productHooks.beforeApply();

        // Extras are left alone: a factory preset carries only parameter values.
        for (auto* p : presetParameters (true))
            tvn::setNormalisedInGesture (*p, p->convertTo0to1 (factoryValue (preset, *p)));

        // The record must be in place before captureBaseline, which reads the preset kind from it
        // and stores the baseline in it. That call also takes stateLock again through
        // writeToState, which works because a juce::CriticalSection is re-entrant.
        setCurrent (next);
        program = index;
        captureBaseline();  // writes the state too
    }

    // An empty result is stored as well, which clears the message of an earlier load.
    const auto notes = joinedLoadNotes();
    setLastMessage (notes);
    if (choice == ProgramChoice::plugin)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
    return PresetResult::success (notes, next.key);
}

void PresetManager::applyPresetData (const PresetData& data)
{
    if (productHooks.beforeApply)
        productHooks.beforeApply();

    for (auto* p : presetParameters (false))
    {
        const auto stored = data.parameters.find (p->getParameterID());
        const float plain = stored != data.parameters.end() ? stored->second : defaultPlainValue (*p);
        tvn::setNormalisedInGesture (*p, p->convertTo0to1 (plain));
    }

    // The hook is called even when the preset has no extras, and then gets an empty but valid
    // tree. That gives the product its chance to drop extras of the previous preset.
    if (productHooks.applyExtras)
        productHooks.applyExtras (data.extras.isValid() ? data.extras : juce::ValueTree ("Extras"));
}

PresetResult PresetManager::loadPresetNow (const juce::String& key)
{
    if (key.startsWith (factoryKeyPrefix))
    {
        // The prefix is cut at its first occurrence, which is the start of the key, so a name that
        // contains the same text further on stays whole.
        const int index = findFactory (key.fromFirstOccurrenceOf (factoryKeyPrefix, false, false));
        if (index < 0)
            return PresetResult::failure (ResultCode::notFound, "That factory preset no longer exists.");
        return loadFactoryNow (index, ProgramChoice::plugin);
    }

    const auto* entry = findEntry (key);
    if (entry == nullptr)
        return PresetResult::failure (ResultCode::notFound, "The preset file no longer exists.");
    // A copy of the path, because entry points into a list that a rescan would replace.
    const auto file = entry->file;

    PresetData data;
    juce::String error;
    // The file is read completely before anything is changed. On failure the parameters, the
    // current record and the remembered edits stay as they were, and the error is kept as the last
    // message.
    if (! readPresetFile (file, expectation(), data, error))
    {
        setLastMessage (error);
        return PresetResult::failure (ResultCode::invalidInput, error);
    }

    rememberUnsavedEdits();
    applyPresetData (data);

    CurrentPreset next;
    // The key comes from the file name and the shown name from the file's content, so the two can
    // differ.
    next.key = userKeyPrefix + file.getFileName();
    next.name = data.info.name;
    next.kind = PresetKind::user;
    next.factoryIndex = -1;
    setCurrent (next);
    captureBaseline();  // writes the state too

    const auto notes = joinedLoadNotes();
    setLastMessage (notes);
    return PresetResult::success (notes, next.key);
}

// Returns a copy taken under one lock, so key, kind and baseline belong together. Separate calls
// to the single getters could straddle a load on another thread.
CurrentPreset PresetManager::current() const
{
    const std::lock_guard<std::mutex> lock (currentLock);
    return currentPreset;
}

juce::String PresetManager::currentKey() const
{
    const std::lock_guard<std::mutex> lock (currentLock);
    return currentPreset.key;
}

juce::String PresetManager::currentName() const
{
    const std::lock_guard<std::mutex> lock (currentLock);
    return currentPreset.name;
}

PresetKind PresetManager::currentKind() const
{
    const std::lock_guard<std::mutex> lock (currentLock);
    return currentPreset.kind;
}

void PresetManager::setCurrent (CurrentPreset preset)
{
    const std::lock_guard<std::mutex> lock (currentLock);
    currentPreset = std::move (preset);
}

// Takes the values from the live parameters, not from the preset, so any rounding on the way into
// a parameter does not count as an edit.
void PresetManager::captureBaseline()
{
    const bool factoryFlag = currentKind() == PresetKind::factory;

    std::map<juce::String, float> baseline;
    for (auto* p : presetParameters (factoryFlag))
        baseline[p->getParameterID()] = p->getValue();

    // The hook runs before currentLock is taken. That mutex is not recursive, so a hook asking for
    // the current preset would otherwise deadlock.
    const auto fingerprint = productHooks.extrasFingerprint ? productHooks.extrasFingerprint() : juce::String();

    {
        const std::lock_guard<std::mutex> lock (currentLock);
        currentPreset.baseline = std::move (baseline);
        currentPreset.fingerprint = fingerprint;
    }
    writeToState();
}

// The index must be valid; isModified checks it before calling.
bool PresetManager::differsFromFactory (int index) const
{
    const auto& preset = factory[static_cast<size_t> (index)];
    // Compares normalised values. On a linear range of 0 to 100 the tolerance equals 0.01, so with
    // a table value of 50 a knob at 50.005 is unmodified and one at 50.02 is modified.
    for (auto* p : presetParameters (true))
        if (std::abs (p->getValue() - p->convertTo0to1 (factoryValue (preset, *p))) > modifiedTolerance)
            return true;
    return false;
}

bool PresetManager::isModified() const
{
    const auto cur = current();
    if (cur.key.isEmpty())
        return false;

    const bool factoryFlag = cur.kind == PresetKind::factory;
    // A user preset is compared with its baseline even when that is empty. Having no table to fall
    // back on, it then shows as modified as soon as there is one preset parameter.
    if (! factoryFlag || ! cur.baseline.empty())
    {
        for (auto* p : presetParameters (factoryFlag))
        {
            const auto stored = cur.baseline.find (p->getParameterID());
            // A parameter missing from the baseline counts as modified, since there is nothing to
            // show that it still stands where the preset put it.
            if (stored == cur.baseline.end() || std::abs (p->getValue() - stored->second) > modifiedTolerance)
                return true;
        }

        // Extras belong to user presets only; a factory preset never carries them.
        if (! factoryFlag && productHooks.extrasFingerprint && productHooks.extrasFingerprint() != cur.fingerprint)
            return true;

        return false;
    }

    // A factory preset without a baseline (after construction, or a state holding only
    // "program") is compared against its table values.
    if (cur.factoryIndex < 0 || cur.factoryIndex >= factoryCount())
        return true;
    return differsFromFactory (cur.factoryIndex);
}

// There is room for one set of edits. Edit A, load B, then load C without touching B: the edits of
// A are still held, because an unmodified preset returns early. Had B been edited, its edits would
// replace those of A.
void PresetManager::rememberUnsavedEdits()
{
    const auto cur = current();
    if (cur.key.isEmpty() || ! isModified())
        return;

    PendingEdits edits;
    edits.preset = cur;
    // Uses the user-preset selection even when a factory preset was edited, and
    // restoreUnsavedEditsNow walks the same selection. The values are normalised and go back
    // without conversion.
    for (auto* p : presetParameters (false))
        edits.values[p->getParameterID()] = p->getValue();
    if (productHooks.captureExtras)
        edits.extras = productHooks.captureExtras();

    const std::lock_guard<std::mutex> lock (editsLock);
    pendingEdits = std::move (edits);
}

bool PresetManager::hasPendingEdits() const
{
    const std::lock_guard<std::mutex> lock (editsLock);
    return pendingEdits.has_value();
}

void PresetManager::discardPendingEdits()
{
    const std::lock_guard<std::mutex> lock (editsLock);
    pendingEdits.reset();
}

void PresetManager::restoreUnsavedEditsNow()
{
    std::optional<PendingEdits> edits;
    {
        const std::lock_guard<std::mutex> lock (editsLock);
        // Swapping takes the edits out, so a second restore finds none, and editsLock is free
        // again while parameters and hooks run.
        edits.swap (pendingEdits);
    }
    if (! edits)
        return;

    if (productHooks.beforeApply)
        productHooks.beforeApply();

    // Unlike a preset load, a parameter without a remembered value keeps its present setting and
    // is not reset to the default.
    for (auto* p : presetParameters (false))
    {
        const auto remembered = edits->values.find (p->getParameterID());
        if (remembered != edits->values.end())
            tvn::setNormalisedInGesture (*p, remembered->second);
    }

    if (productHooks.applyExtras && edits->extras.isValid())
        productHooks.applyExtras (edits->extras);

    // The old baseline comes back with the record, so the preset shows as modified again.
    const bool wasFactory = edits->preset.kind == PresetKind::factory && edits->preset.factoryIndex >= 0;
    // Read before the record is moved into setCurrent on the next line.
    const int factoryIndex = edits->preset.factoryIndex;
    setCurrent (std::move (edits->preset));
    // For a user preset the program number stays as it was, just as when a user preset is loaded.
    if (wasFactory)
        program = factoryIndex;
    // Calling captureBaseline here would take the restored edits as the new baseline, and the
    // preset would show as unmodified.
    writeToState();
    setLastMessage ("Unsaved edits restored.");
}

juce::String PresetManager::lastMessage() const
{
    const std::lock_guard<std::mutex> lock (editsLock);
    return message;
}

void PresetManager::setLastMessage (const juce::String& text)
{
    const std::lock_guard<std::mutex> lock (editsLock);
    message = text;
}

juce::String PresetManager::joinedLoadNotes() const
{
    return productHooks.loadNotes ? productHooks.loadNotes().joinIntoString (" ") : juce::String();
}

void PresetManager::writeToState()
{
    // The copy is made and currentLock released before stateLock is taken. A factory load takes
    // stateLock first and currentLock inside it; holding currentLock here would reverse that order
    // and could deadlock.
    const auto cur = current();
    const juce::ScopedLock lock (stateLock);
    // A ValueTree is a handle to shared data, so writing through this copy changes the processor's
    // own state.
    auto state = parameters.state;

    // The null undo manager keeps these writes from becoming undo steps of their own.
    state.setProperty (keyProperty, cur.key, nullptr);
    state.setProperty (nameProperty, cur.name, nullptr);
    state.setProperty (programProperty, cur.kind == PresetKind::factory ? cur.factoryIndex : -1, nullptr);

    // A damaged state may carry more than one; a stale one left behind would come back
    // on the next restore. The new one takes the first one's place.
    const int position = removeChildrenNamed (state, baselineType);
    // Returns after the removal, so a record without a baseline does not leave the previous
    // preset's baseline in the tree.
    if (cur.key.isEmpty() || cur.baseline.empty())
        return;

    juce::ValueTree baseline (baselineType);
    // Parameter IDs serve directly as property names beside the fingerprint, so no parameter may
    // use the fingerprint's name as its ID: the value would be overwritten below.
    for (const auto& [id, value] : cur.baseline)
        baseline.setProperty (id, static_cast<double> (value), nullptr);
    baseline.setProperty (fingerprintProperty, cur.fingerprint, nullptr);
    state.addChild (baseline, position, nullptr);
}

// Rebuilds the record from the tree and sets no parameters. A stored key takes precedence; the
// program number decides only when the key is empty. With five factory presets, no key and program
// 3, the preset at index 3 becomes current without a baseline and is compared with its table
// values.
void PresetManager::restoreFromState (bool keepPendingEdits)
{
    const juce::ScopedLock lock (stateLock);
    const auto state = parameters.state;
    const auto key = state.getProperty (keyProperty).toString();
    const int storedProgram = static_cast<int> (state.getProperty (programProperty, -1));

    CurrentPreset next;
    if (key.isNotEmpty())
    {
        next.key = key;
        next.name = state.getProperty (nameProperty).toString();

        // The file is not looked for here. The record keeps its name and baseline even if the file
        // is gone, and a later load by that key reports the failure.
        if (key.startsWith (userKeyPrefix))
        {
            next.kind = PresetKind::user;
            next.factoryIndex = -1;
        }
        else
        {
            next.kind = PresetKind::factory;
            next.factoryIndex = key.startsWith (factoryKeyPrefix)
                                    ? findFactory (key.fromFirstOccurrenceOf (factoryKeyPrefix, false, false))
                                    : -1;
            // A factory preset that is no longer in the table, or a key with neither prefix,
            // clears the whole record. No preset is then current and isModified returns false.
            if (next.factoryIndex < 0)
                next = CurrentPreset();
        }

        if (next.key.isNotEmpty())
        {
            const auto baseline = state.getChildWithName (baselineType);
            // Without a baseline child the tree is invalid and has no properties, so the loop does
            // not run.
            for (int i = 0; i < baseline.getNumProperties(); ++i)
            {
                const auto name = baseline.getPropertyName (i);
                if (name == fingerprintProperty)
                    next.fingerprint = baseline.getProperty (name).toString();
                else if (const auto value = static_cast<float> (baseline.getProperty (name)); std::isfinite (value))
                    next.baseline[name.toString()] = value;  // a damaged entry counts as modified
            }
        }
    }
    else if (storedProgram >= 0 && storedProgram < factoryCount())
    {
        const auto& preset = factory[static_cast<size_t> (storedProgram)];
        next.key = factoryKeyPrefix + preset.name;
        next.name = preset.name;
        next.kind = PresetKind::factory;
        next.factoryIndex = storedProgram;
    }

    const bool isFactory = next.key.isNotEmpty() && next.kind == PresetKind::factory && next.factoryIndex >= 0;
    // Kept aside because next is moved from on the following line.
    const int index = next.factoryIndex;
    setCurrent (std::move (next));
    // Without a factory preset the stored number is limited to the table. With five presets, -1
    // gives 0 and 9 gives 4; with an empty table the inner jmax keeps the upper limit at 0 instead
    // of -1.
    program = isFactory ? index : juce::jlimit (0, juce::jmax (0, factoryCount() - 1), storedProgram);

    if (! keepPendingEdits)
        discardPendingEdits();
}
} // namespace tvn::presets
