// Writes the seed corpora of the fuzz targets with the product's own writers, so the
// fuzzers start from files the product really produces:
//   fuzz_seed_writer <folder>  ->  <folder>/{state,preset,correction,favourites}/...

#include "pluginframework/presets/Presets.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "plugin/PresetHooks.h"
#include "smart/SmartCorrectionXml.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

namespace
{
// A fixed correction with every part filled in: high-pass, bands, dynamics, de-esser and
// compressor. The values lie inside the ranges that SmartCorrectionFuzz.cpp requires of a
// correction after reading, for example a Q of 0.7 against 0.3..12. bandCount has to match the
// bands filled in below it, because code that walks the bands stops at that count.
lirra::smart::SmartCorrection learnedCorrection()
{
    lirra::smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = 95.0f;
    c.bandCount = 3;
    c.bands[0] = { 0, 320.0f, -3.5f, 2.5f };
    c.bands[1] = { 1, 140.0f, 1.5f, 0.7f };
    c.bands[2] = { 2, 9500.0f, 2.0f, 0.7f };
    c.dynUsed = { true, false };
    c.dynRange = { 2.0f, 0.0f };
    c.dsUsed = c.cpUsed = true;
    c.dsRange = 1.5f;
    c.cpThresh = -2.0f;
    c.cpLogRatio = 0.3f;
    return c;
}

// The three lists run in parallel: entry i of titles, details and reasons describes the same item.
// An item added to one list needs an entry in the other two, as the correction fuzz target
// requires equal lengths.
lirra::smart::CorrectionReport learnedReport()
{
    lirra::smart::CorrectionReport r;
    r.summary = "Level -18.2 dBFS, range 9 dB";
    r.titles = { "Boxiness", "Sibilance" };
    r.details = { "Bell 320 Hz -3.5 dB Q 2.5", "De-esser range +1.5 dB" };
    r.reasons = { "Narrow build-up at 320 Hz", "Sibilant events above the baseline" };
    return r;
}

// The folder is created first because the file cannot be written without it; a folder that already
// exists counts as success.
bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    return file.getParentDirectory().createDirectory() && file.replaceWithData (bytes.getData(), bytes.getSize());
}

bool writeText (const juce::File& file, const juce::String& text)
{
    // The two false arguments choose UTF-8 without a byte order mark, and the fixed line ending
    // keeps the seeds the same on every platform.
    return file.getParentDirectory().createDirectory() && file.replaceWithText (text, false, false, "\n");
}

bool writeState (lirra::LirraProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return writeBytes (file, block);
}

// The processor's state with only the first `keep` parameters (a restore gives the
// others their defaults) and, unless `withSnapshots`, without the A/B slots: the same
// paths through the reader in a fraction of the text, so the fuzzer runs faster.
bool writeCompactState (lirra::LirraProcessor& processor, int keep, bool withSnapshots, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr)
        return false;

    int params = 0;
    // Only direct children are visited, so whatever lies inside a kept snapshot stays whole and is
    // not counted towards the limit.
    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        // The next element is fetched before the removal, since removing a child deletes it and
        // its link to the next one.
        auto* next = child->getNextElement();
        // The counter moves only on PARAM elements, because && skips the increment for other tags.
        // With keep = 2 the first two give 1 > 2 and 2 > 2 and stay; the third gives 3 > 2 and is
        // dropped.
        const bool drop = (child->hasTagName ("PARAM") && ++params > keep)
                       || (! withSnapshots && (child->hasTagName ("SnapshotA") || child->hasTagName ("SnapshotB")));
        if (drop)
            xml->removeChildElement (child, true);
        child = next;
    }

    juce::MemoryBlock compact;
    // Puts the host's binary header back around the shortened XML, so that the seed is again a
    // block getXmlFromBinary accepts.
    juce::AudioProcessor::copyXmlToBinary (*xml, compact);
    return writeBytes (file, compact);
}

// The processor's current settings as a user preset file.
bool writeUserPreset (lirra::LirraProcessor& processor, const tvn::presets::FactoryPreset& source,
                      const juce::File& file)
{
    using namespace tvn::presets;
    auto& manager = *processor.presetManager();

    PresetData data;
    data.info = { source.name, source.category, source.description, source.intendedUse, "Quillmere" };
    // Values are stored in the parameter's own unit, not as 0..1, hence convertFrom0to1. The cast
    // passes over parameters that have no ID or range, and isPresetParameter decides which of the
    // others belong in a preset.
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (lirra::isPresetParameter (ranged->getParameterID(), false))
                data.parameters[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
    // The descriptive texts come from the factory preset passed in, but values and extras come
    // from the live processor, so the caller has to set the processor up first.
    data.extras = manager.hooks().captureExtras();
    stampProduct (data, manager.product().id, manager.product().productName);

    juce::String message;
    file.getParentDirectory().createDirectory();
    return writePresetFile (file, data, message);
}
// A short user preset (three values, the correction, the A/B section without its
// snapshots) that carries two embedded files, one of them referred to from its
// extras: an import extracts them into the library's "Resources" folder.
bool writePresetWithResources (lirra::LirraProcessor& processor, const juce::File& file)
{
    using namespace tvn::presets;
    // The processor supplies only the product's identity here; the values, the correction and the
    // resources are all fixed below, whatever its current settings.
    auto& manager = *processor.presetManager();

    PresetData data;
    data.info = { "Room Take", "Rooms", "A take with its room", "Spoken word", "Fuzz" };
    data.parameters = { { "cpThresh", -24.0f }, { "dsRange", 4.5f }, { "intensity", 60.0f } };
    data.extras.appendChild (lirra::smart::writeSmartCorrection (learnedCorrection(), learnedReport()), nullptr);
    juce::ValueTree ab ("AB");
    ab.setProperty ("active", 1, nullptr);
    data.extras.appendChild (ab, nullptr);
    juce::ValueTree reference ("Room");
    reference.setProperty ("qmResourceId", "ir1", nullptr);
    reference.setProperty ("qmResourcePath", "", nullptr);
    data.extras.appendChild (reference, nullptr);

    // "ir1" is the ID the Room element above refers to; "ir2" has no reference, so the seed covers
    // both kinds of embedded file.
    const std::pair<const char*, const char*> files[] = { { "ir1", "room.wav" }, { "ir2", "notes.txt" } };
    for (const auto& [id, name] : files)
    {
        juce::ValueTree resource ("Resource");
        resource.setProperty ("id", id, nullptr);
        resource.setProperty ("fileName", name, nullptr);
        // The content of each embedded file is just its own name: "room.wav" holds those 8
        // characters, without a terminating zero, and no audio.
        resource.setProperty ("data", juce::MemoryBlock (name, std::strlen (name)).toBase64Encoding(), nullptr);
        data.resources.appendChild (resource, nullptr);
    }
    stampProduct (data, manager.product().id, manager.product().productName);

    juce::String message;
    file.getParentDirectory().createDirectory();
    return writePresetFile (file, data, message);
}
} // namespace

// Exits with 2 on wrong usage, 1 if a write failed and 0 otherwise. The results are gathered with
// &=, which still runs the call on its right, so one failed write does not keep the later seeds
// from being written.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: fuzz_seed_writer <folder>\n");
        return 2;
    }

    // Declared before the processor so that it is destroyed after it; JUCE has to stay initialised
    // for as long as the processor lives.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument is resolved against the working directory; an absolute path is taken as
    // it is.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    bool ok = true;

    lirra::LirraProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Both default seeds are written before any program is chosen or value set, so this has to
    // stay ahead of the loop below.
    ok &= writeState (processor, out.getChildFile ("state/default.state"));
    ok &= writeCompactState (processor, 2, false, out.getChildFile ("state/default-compact.state"));

    const auto& factory = lirra::factoryPresets();
    for (int index : { 0, 6, 13, 27, 39 })
    {
        // The program has to change before the write: the same index picks the processor's values
        // here and the name and texts below.
        processor.setCurrentProgram (index);
        const auto name = "factory-" + juce::String (index);
        ok &= writeUserPreset (processor, factory[static_cast<size_t> (index)],
                               out.getChildFile ("preset/" + name + tvn::presets::presetExtension));
    }

    // A session after Learn: applied correction, both A/B slots, a chosen length.
    processor.setCurrentProgram (13);
    processor.setSmartCorrection (learnedCorrection(), learnedReport());
    processor.setLearnSeconds (30.0);
    // The copy and the switch to slot 1 come before the two edits, so that the edits are made with
    // slot 1 selected.
    processor.copyToOtherSlot();
    processor.selectSlot (1);
    processor.setParameterPlain ("cpThresh", -24.0f);
    processor.setParameterPlain ("inGain", 3.0f);
    ok &= writeState (processor, out.getChildFile ("state/learned.state"));
    ok &= writeCompactState (processor, 4, false, out.getChildFile ("state/learned-compact.state"));
    ok &= writeCompactState (processor, 4, true, out.getChildFile ("state/learned-ab.state"));
    // Carries the texts of factory preset 13 but the values edited above, so it differs from the
    // factory-13 seed.
    ok &= writeUserPreset (processor, factory[13], out.getChildFile (juce::String ("preset/learned") + tvn::presets::presetExtension));
    ok &= writePresetWithResources (processor, out.getChildFile (juce::String ("preset/resources") + tvn::presets::presetExtension));

    const auto stored = [] (const lirra::smart::SmartCorrection& c, const lirra::smart::CorrectionReport& r)
    {
        return lirra::smart::writeSmartCorrection (c, r).createXml()->toString();
    };
    ok &= writeText (out.getChildFile ("correction/learned.xml"), stored (learnedCorrection(), learnedReport()));
    // The empty braces give a default-constructed correction and report, which covers the stored
    // form of a correction that was never learned.
    ok &= writeText (out.getChildFile ("correction/inactive.xml"), stored ({}, {}));

    juce::String message;
    const auto favourites = out.getChildFile ("favourites/" + juce::String (tvn::presets::favouritesFileName));
    favourites.getParentDirectory().createDirectory();
    ok &= tvn::presets::writeFavourites (favourites, processor.presetManager()->product().id,
                                         { "factory:Default", "factory:" + factory[6].name, "user:My Take.qmpreset" },
                                         message);

    // Nesting at, just past and far past the depth the readers take, for each target.
    const auto nested = [] (int levels, const juce::String& tag)
    {
        juce::MemoryOutputStream text;
        for (int i = 0; i < levels; ++i)
            text << "<" << tag << ">";
        for (int i = 0; i < levels; ++i)
            text << "</" << tag << ">";
        return text.toString();
    };
    // The number counts only the inner elements. At 60 the deepest one is at level 61 in the state
    // and favourites files, 62 in the preset (root and Extras around it) and 60 in the correction
    // file, which has no wrapper.
    for (const int levels : { 60, 65, 30000 })
    {
        const auto suffix = juce::String (levels);
        const auto inner = nested (levels, "e");
        // The host's block: magic, text length, text, zero byte.
        juce::MemoryBlock block;
        {
            const auto text = "<TVNState tvnStateVersion=\"1\">" + inner + "</TVNState>";
            // This stream hides the output folder of the same name until the brace closes. Its end
            // also trims the block to the bytes written, so the block may be used only after that.
            juce::MemoryOutputStream out (block, false);
            out.writeInt (0x21324356);
            // The length is in bytes and leaves out the closing zero. For 60 levels it is 30 + 60
            // * 7 + 11 = 461.
            out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
            out << text;
            out.writeByte (0);
        }
        ok &= writeBytes (out.getChildFile ("state/nested-" + suffix + ".state"), block);
        ok &= writeText (out.getChildFile ("preset/nested-" + suffix + tvn::presets::presetExtension),
                         "<QuillmerePreset format=\"1\" product=\"com.quillmere.lirra\"><Info name=\"N\" category=\"User\"/>"
                         "<Parameters><Param id=\"cpThresh\" value=\"-20\"/></Parameters><Extras>" + inner
                         + "</Extras></QuillmerePreset>");
        ok &= writeText (out.getChildFile ("favourites/nested-" + suffix + ".xml"),
                         "<Favourites product=\"com.quillmere.lirra\"><Favourite key=\"factory:Default\"/>" + inner + "</Favourites>");
        ok &= writeText (out.getChildFile ("correction/nested-" + suffix + ".xml"), inner);
    }

    std::printf ("seeds %s in %s\n", ok ? "written" : "NOT all written", out.getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
