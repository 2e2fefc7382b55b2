/*
 * Drives a whole LirraProcessor the way a host does: it negotiates buses, opens editors, sends
 * blocks, saves and restores state, and chooses programs. Settings go in through setPlain or
 * activeSettings, audio through processBlock after prepareToPlay, and results are compared as
 * samples, as state bytes or as the normalised values from plainValues. Many comparisons are
 * exact, since the same input and history must give the same output. The tests build their own
 * processors; what they share is the registered editor factory, which the test that sets it clears
 * again.
 */
#include "pluginframework/presets/PresetManager.h"
#include "plugin/LirraProcessor.h"
#include "support/Signals.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace lirra
{
namespace
{
using test::stateOf;

using Layout = juce::AudioProcessor::BusesLayout;

// Gives one bus each way, matching the processor's own bus count. JUCE refuses a layout with
// another count before it looks at the channel sets, so such a layout would say nothing about mono
// or stereo support.
Layout layoutOf (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    Layout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

// Returns void because ASSERT_NE needs that. The assertion leaves only this helper: after an
// unknown id the test is marked as failed but carries on with the next statement. The value is
// snapped to the parameter's step and listeners are notified, as for an edit in the user
// interface.
void setPlain (LirraProcessor& p, const char* id, float plain)
{
    auto* param = p.parameterState().getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}

// Collects getValue() results, so the numbers are normalised, 0 to 1, and in host order: inGain at
// -6 dB appears as (-6 + 24) / 48 = 0.375. The param constants can index the result.
std::vector<float> plainValues (LirraProcessor& p)
{
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());
    return values;
}

// Runs a stereo signal through the processor in host blocks of the given sizes.
juce::AudioBuffer<float> render (LirraProcessor& p, const std::vector<float>& left,
                                 const std::vector<float>& right, const std::vector<int>& blocks)
{
    // The block sizes have to add up to the length of the signals, with left and right equally
    // long. Nothing here checks that: a larger sum would read and write past the ends, and a
    // smaller one would leave the tail of out unwritten.
    juce::AudioBuffer<float> out (2, static_cast<int> (left.size()));
    juce::MidiBuffer midi;
    int start = 0;
    for (int size : blocks)
    {
        // processBlock works in place, so the input is copied into a block of its own and the
        // result is copied out before the next one. A size of 0 copies nothing and leaves start
        // where it was.
        juce::AudioBuffer<float> block (2, size);
        block.copyFrom (0, 0, left.data() + start, size);
        block.copyFrom (1, 0, right.data() + start, size);
        p.processBlock (block, midi);
        out.copyFrom (0, start, block, 0, 0, size);
        out.copyFrom (1, start, block, 1, 0, size);
        start += size;
    }
    return out;
}

// Settings under which every section changes the sound.
void activeSettings (LirraProcessor& p)
{
    // The EQ, the de-esser and the compressor are on by default, so this switches on or moves what
    // a default leaves off or neutral. The threshold of -30 dB lies well below the test signals: a
    // sine of 0.3 peaks near -10.5 dB and is raised by 6 dB of input gain.
    setPlain (p, "inGain", 6.0f);
    setPlain (p, "inHpfOn", 1.0f);
    setPlain (p, "b2Gain", 6.0f);
    setPlain (p, "eqHpfOn", 1.0f);
    setPlain (p, "d1On", 1.0f);
    setPlain (p, "cpThresh", -30.0f);
    setPlain (p, "cpRatio", 6.0f);
    setPlain (p, "cpAuto", 1.0f);
    setPlain (p, "output", -3.0f);
}
} // namespace

TEST (Processor, Identity)
{
    LirraProcessor p;
    EXPECT_EQ (p.getName(), "Quillmere Lirra");
    // Hosts delay other tracks by the reported latency, so processing that adds a delay would have
    // to change this figure too.
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    // Fatal, since getBus returns null for a bus that does not exist and the names are read
    // through it below.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 2);
    EXPECT_GE (p.getNumPrograms(), 1);
    EXPECT_FALSE (p.getProgramName (0).isEmpty());
}

// The processor knows nothing of its views: a program that registers an editor gets it
// from createEditor, any other the framework's generic one (this executable links no
// registration of the product's editor).
TEST (Processor, EditorComesFromTheRegisteredFactoryOrIsTheGenericOne)
{
    // A type known only to this test, so finding it through dynamic_cast proves that the
    // registered factory built the editor.
    struct MarkedEditor : juce::AudioProcessorEditor
    {
        explicit MarkedEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    };
    // Static, so that the factory lambda can write it without capturing anything.
    static LirraProcessor* builtFor = nullptr;
    // Plays the host's part for one editor: it creates it, notes which kind it is, tells the
    // processor that it is going, and then lets unique_ptr delete it on return. The pair reads
    // marked, generic, and exactly one of them should be true.
    const auto opened = [] (LirraProcessor& p)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        const bool marked = dynamic_cast<MarkedEditor*> (editor.get()) != nullptr;
        const bool generic = dynamic_cast<juce::GenericAudioProcessorEditor*> (editor.get()) != nullptr;
        p.editorBeingDeleted (editor.get());
        return std::pair { marked, generic };
    };
    // The factory belongs to the class and not to one processor, so a leftover registration would
    // reach later tests. The destructor clears it even if an exception ends the test early.
    struct Unregister
    {
        ~Unregister() { LirraProcessor::setEditorFactory (nullptr); }
    } const unregister;

    LirraProcessor p;
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (opened (p), std::pair (false, true));

    LirraProcessor::setEditorFactory ([] (LirraProcessor& processor) -> juce::AudioProcessorEditor*
                                      {
                                          builtFor = &processor;
                                          return new MarkedEditor (processor);
                                      });
    EXPECT_EQ (opened (p), std::pair (true, false));
    // The factory must be handed the very processor whose editor is being opened.
    EXPECT_EQ (builtFor, &p);

    LirraProcessor::setEditorFactory (nullptr);
    EXPECT_EQ (opened (p), std::pair (false, true));
    EXPECT_TRUE (p.hasEditor());
}

// The output has to be stereo, and the input may be mono or stereo. Mono to mono is refused
// although a mono input is accepted, and so is an input of three channels.
TEST (Processor, BusLayouts)
{
    LirraProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (mono, stereo)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (stereo, mono)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (mono, mono)));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::createLCR(), stereo)));
}

TEST (Processor, MonoInputFeedsBothChannels)
{
    LirraProcessor p;
    // The layout is set before prepareToPlay, so that the processor is prepared for the buses it
    // will run with.
    ASSERT_TRUE (p.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    p.prepareToPlay (48000.0, 256);
    activeSettings (p);

    const auto x = test::sine (440.0, 48000.0, 256, 0.3f);
    // Two channels although the input is mono: the buffer is shared by input and output and must
    // hold the wider of the two. Channel 0 brings the input, and channel 1 is there for output
    // only.
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.copyFrom (0, 0, x.data(), 256);
    buffer.clear (1, 0, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        // The previous pass overwrote both channels in place. The input is written again, and
        // channel 1 is silenced so that sound found there afterwards must come from this call.
        // Twenty blocks of 256 samples are about 107 ms, and the last one is judged.
        buffer.copyFrom (0, 0, x.data(), 256);
        buffer.applyGain (1, 0, 256, 0.0f);
        p.processBlock (buffer, midi);
    }

    // Without this check two silent channels would pass the comparison below.
    EXPECT_GT (buffer.getMagnitude (1, 0, 256), 0.05f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST (Processor, LongBlocksAreProcessedInChunksOf512)
{
    // A 1300-sample block is processed as 512 + 512 + 276: identical to a host
    // that sends those three blocks.
    const auto left = test::sine (220.0, 48000.0, 1300, 0.5f);
    const auto right = test::sine (330.0, 48000.0, 1300, 0.4f);

    // Two processors, because a render leaves its history behind. Both are prepared for 1300
    // samples and set up in the same order, so the way the signal is split is the one difference
    // between them.
    LirraProcessor a, b;
    for (auto* p : { &a, &b })
    {
        p->prepareToPlay (48000.0, 1300);
        activeSettings (*p);
    }

    const auto one = render (a, left, right, { 1300 });
    const auto three = render (b, left, right, { 512, 512, 276 });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ (one.getSample (ch, i), three.getSample (ch, i)) << ch << " " << i;
}

TEST (Processor, AnyBlockSizeAndSampleRate)
{
    LirraProcessor p;
    juce::MidiBuffer midi;
    // The same processor is prepared again for each rate without being rebuilt, as happens when a
    // host changes its sample rate.
    for (double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        p.prepareToPlay (rate, 4096);
        // The sizes lie on both sides of the 512-sample chunk: 511 fits in one, 513 leaves a chunk
        // of a single sample, and 1023 leaves one of 511. 4096 is the largest size announced to
        // prepareToPlay.
        for (int size : { 0, 1, 7, 511, 513, 1023, 4096 })
        {
            juce::AudioBuffer<float> buffer (2, size);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin (0.01f * static_cast<float> (i + ch)));
            p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        }
    }
    EXPECT_EQ (p.engine().invalidBlockCount(), 0);
}

TEST (Processor, ZeroLengthBlockLeavesEngineUntouched)
{
    LirraProcessor p;
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p.processBlock (empty, midi);

    // Nothing ran: no meter was published.
    auto& meters = p.engine().meters();
    // The processor is new and has seen nothing but the empty block, so a value other than 0 could
    // only come from that block.
    EXPECT_EQ (MeterBlock::take (meters.inRms), 0.0f);
    EXPECT_EQ (MeterBlock::take (meters.outPeakL), 0.0f);

    // An empty block between two others changes nothing in what is heard.
    const auto left = test::sine (330.0, 48000.0, 512, 0.4f), right = test::sine (550.0, 48000.0, 512, 0.3f);
    // Both renders hear the same 512 samples, cut at the same place. The empty block between the
    // halves is the one difference, so a step in smoothing or metering that changed the sound
    // would show up as unequal samples.
    LirraProcessor a, b;
    for (auto* q : { &a, &b })
    {
        activeSettings (*q);
        q->prepareToPlay (48000.0, 512);
    }
    const auto withEmpty = render (a, left, right, { 256, 0, 256 });
    const auto without = render (b, left, right, { 256, 256 });
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (withEmpty.getSample (ch, i), without.getSample (ch, i)) << ch << " " << i;
}

TEST (ProcessorState, RoundTripRestoresEveryParameter)
{
    LirraProcessor source;
    activeSettings (source);
    // activeSettings leaves the choices and the bypass alone, so these three move them off their
    // defaults as well. Otherwise a restore that skipped them would go unnoticed.
    setPlain (source, "routing", 2.0f);
    setPlain (source, "dsMode", 0.0f);
    setPlain (source, "bypass", 1.0f);
    const auto block = stateOf (source);

    LirraProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (plainValues (restored), plainValues (source));
    EXPECT_GE (restored.getBypassParameter()->getValue(), 0.5f);
}

TEST (ProcessorState, RestorePutsEveryNormalisedValueBack)
{
    // A host leaves every parameter between legal values (a switch at 0.38 still reads
    // as off, one at 0.62 as on), then restores the state saved before: each normalised
    // value must be the stored one again, even where the plain value did not change.
    LirraProcessor p;
    activeSettings (p);
    const auto saved = stateOf (p);
    const auto expected = plainValues (p);

    // Each value stays on its own side of 0.5, so a switch keeps its meaning while its normalised
    // value moves: one that is on goes from 1 to 0.62. A restore that compared plain values and
    // skipped equal ones would leave it at 0.62.
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (param->getValue() >= 0.5f ? 0.62f : 0.38f);
    // Makes sure the loop above really moved something, as the restore would otherwise have
    // nothing to prove.
    ASSERT_NE (plainValues (p), expected);

    p.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    const auto restored = plainValues (p);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (restored[i], expected[i]) << p.getParameters()[static_cast<int> (i)]->getName (64);
}

TEST (ProcessorState, BlockFormat)
{
    LirraProcessor p;
    const auto block = stateOf (p);
    // The frame alone takes 9 bytes, so a block with any text in it is longer than that.
    ASSERT_GT (block.getSize(), 9u);

    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());
    // Reads four bytes, lowest first, whatever the byte order of the machine. Each byte is widened
    // to unsigned before the shift, because shifting a byte of 0x80 or more by 24 would overflow a
    // signed int.
    const auto word = [bytes] (int at)
    {
        return static_cast<std::uint32_t> (bytes[at]) | (static_cast<std::uint32_t> (bytes[at + 1]) << 8)
             | (static_cast<std::uint32_t> (bytes[at + 2]) << 16) | (static_cast<std::uint32_t> (bytes[at + 3]) << 24);
    };
    EXPECT_EQ (word (0), 0x21324356u);
    // The stored length counts the text alone. The 9 is made up of 4 bytes for the first word, 4
    // for the length itself and 1 for the closing zero.
    EXPECT_EQ (word (4) + 9, block.getSize());
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8),
                                                             static_cast<int> (word (4))));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("TVNState"));
    EXPECT_EQ (xml->getIntAttribute ("tvnStateVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("tvnPluginVersion"), "1.0.0");
    // The processor is untouched, so a full count shows that parameters at their defaults are
    // written too.
    int params = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
        ++params;
    }
    EXPECT_EQ (params, numParameters);
}

TEST (ProcessorState, WriteRestoreWriteIsByteIdentical)
{
    LirraProcessor p;
    const auto first = stateOf (p);
    // Restores into the same processor, and the second write must match byte for byte. A host that
    // compares states can then tell that nothing has changed.
    p.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
    EXPECT_EQ (stateOf (p), first);

    // Also after edits, including awkward values on skewed ranges.
    activeSettings (p);
    // Values like these do not fall on round normalised numbers. Each passes from plain to
    // normalised and through text, and a digit lost on the way would make the second write differ
    // from the first.
    setPlain (p, "b1Freq", 1234.56f);
    setPlain (p, "cpAttack", 0.37f);
    setPlain (p, "bypass", 1.0f);
    const auto edited = stateOf (p);
    LirraProcessor other;
    other.setStateInformation (edited.getData(), static_cast<int> (edited.getSize()));
    EXPECT_EQ (stateOf (other), edited);
    EXPECT_GE (other.getBypassParameter()->getValue(), 0.5f);
}

TEST (ProcessorState, BadBlocksChangeNothing)
{
    LirraProcessor p;
    activeSettings (p);
    const auto before = stateOf (p);

    // A well-formed block with another root tag. It carries an attribute named like one of our
    // parameters, which must not be picked up.
    juce::MemoryBlock foreign;
    juce::XmlElement other ("OtherPlugin");
    other.setAttribute ("inGain", 12);
    juce::AudioProcessor::copyXmlToBinary (other, foreign);

    // Cut in half, but its stored length still names the whole text, which is more than the bytes
    // that remain.
    juce::MemoryBlock truncated (before.getData(), before.getSize() / 2);
    juce::MemoryBlock garbage (64);
    // MemoryBlock does not clear its memory by default, so it is filled by a formula: 11, 48, 85
    // and so on, the same on every run.
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = static_cast<char> (i * 37 + 11);
    // Eight bytes are the two leading words without any text after them.
    juce::MemoryBlock tiny (before.getData(), 8);
    juce::MemoryBlock wrongLength (before.getData(), before.getSize());
    static_cast<std::uint8_t*> (wrongLength.getData())[7] = 0x80; // negative stored length

    for (const auto* block : { &foreign, &truncated, &garbage, &tiny, &wrongLength })
    {
        // The blocks go one after another into the same processor, and the state is compared after
        // each, so the first one to change something is the one that fails.
        p.setStateInformation (block->getData(), static_cast<int> (block->getSize()));
        EXPECT_EQ (stateOf (p), before);
    }
    p.setStateInformation (nullptr, 0);
    EXPECT_EQ (stateOf (p), before);
}

TEST (ProcessorState, UnreadableOrOutOfRangeValuesAreStoredAsTheParameterTookThem)
{
    // A damaged block: a non-finite value takes the default, an out-of-range one the
    // nearest end of the range, a text that is no number reads as 0. The state saved
    // afterwards holds those values, so it restores to the same bytes.
    const struct
    {
        const char* id;
        const char* stored;
        float expectedPlain; // NaN: the parameter's default
    } cases[] = {
        { "cpRatio", "nan", std::numeric_limits<float>::quiet_NaN() },
        { "inGain", "inf", std::numeric_limits<float>::quiet_NaN() },
        { "output", "-inf", std::numeric_limits<float>::quiet_NaN() },
        { "cpOn", "6.0", 1.0f },
        { "b1Freq", "1e30", 20000.0f },
        { "eqLowGain", "abc", 0.0f },
    };

    // Built by hand, with text that a processor holding legal values would not write. Parameters
    // that are not listed are missing from the block altogether.
    juce::XmlElement state ("TVNState");
    state.setAttribute ("tvnStateVersion", 1);
    for (const auto& c : cases)
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", c.id);
        param->setAttribute ("value", c.stored);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);

    LirraProcessor p;
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    for (const auto& c : cases)
    {
        auto* param = p.parameterState().getParameter (c.id);
        // NaN equals nothing, itself included, so it is recognised with isnan and replaced by the
        // parameter's own default in plain units.
        const float expected = std::isnan (c.expectedPlain) ? param->convertFrom0to1 (param->getDefaultValue())
                                                            : c.expectedPlain;
        EXPECT_TRUE (std::isfinite (param->getValue())) << c.id;
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), expected) << c.id;
        // The parameter state also keeps each plain value in an atomic of its own. It has to agree
        // with the parameter, or the sound and the display would follow different numbers.
        EXPECT_FLOAT_EQ (*p.parameterState().getRawParameterValue (c.id), expected) << c.id;
    }

    const auto saved = stateOf (p);
    LirraProcessor other;
    other.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (stateOf (other), saved);
    EXPECT_EQ (plainValues (other), plainValues (p));
}

TEST (ProcessorState, MissingParametersTakeDefaultsAndOldVersionsAreRead)
{
    LirraProcessor p;
    // Moves the processor away from its defaults first. A restore that merely left missing
    // parameters alone would then differ from a new processor.
    activeSettings (p);

    // No version attribute is set, and the block must be read all the same.
    juce::XmlElement state ("TVNState");
    auto* gain = state.createNewChildElement ("PARAM");
    gain->setAttribute ("id", "inGain");
    gain->setAttribute ("value", -6.0);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // A new processor supplies the defaults. The one stored parameter is then replaced in that
    // list: -6 dB on a range of -24 to 24 is 0.375.
    LirraProcessor fresh;
    auto expected = plainValues (fresh);
    auto* inGain = p.parameterState().getParameter ("inGain");
    expected[param::inGain] = inGain->convertTo0to1 (-6.0f);
    EXPECT_EQ (plainValues (p), expected);
}
} // namespace lirra

namespace lirra
{
TEST (ProcessorPrograms, FactoryProgramsLeaveIntensityMonitorAndBypass)
{
    LirraProcessor p;
    // Fatal, because 39, the last legal index, is used below.
    ASSERT_EQ (p.getNumPrograms(), 40);
    EXPECT_EQ (p.getProgramName (0), "Default");

    // All three lie away from their defaults of 100 %, the first choice and off, so a program that
    // reset one of them would be noticed. 0.5 is the middle one of the three monitor choices.
    const float intensity = 0.4f, monitor = 0.5f, bypass = 1.0f;
    p.getParameters()[param::intensity]->setValueNotifyingHost (intensity);
    p.getParameters()[param::monitor]->setValueNotifyingHost (monitor);
    p.getParameters()[param::bypass]->setValueNotifyingHost (bypass);

    // Goes from one program to another without resetting in between and ends on 0. Even the
    // program named Default must leave the three alone.
    for (int program : { 5, 17, 39, 0 })
    {
        p.setCurrentProgram (program);
        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_EQ (p.getParameters()[param::intensity]->getValue(), intensity) << program;
        EXPECT_EQ (p.getParameters()[param::monitor]->getValue(), monitor) << program;
        EXPECT_EQ (p.getParameters()[param::bypass]->getValue(), bypass) << program;
    }
}
} // namespace lirra

namespace lirra
{
namespace
{
// What the processor tells its listeners, as the VST3 wrapper sees it.
struct ReportLog : juce::AudioProcessorListener
{
    // Runs on whichever thread changes the parameter, hence the lock. The map keeps the latest
    // value per index, while reports counts every call and so reveals repeats that the map would
    // hide.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        changes[index] = value;
        ++reports;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // This callback also announces other changes, such as a new latency, so only those flagged
        // as a program change are counted.
        if (details.programChanged)
            ++programAnnouncements;
    }

    // Leaves programAnnouncements as it is; this is for counting value reports from a known point.
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        changes.clear();
        reports = 0;
    }

    // Guards changes and reports. The tests read both without it, which relies on the other thread
    // having been joined and on processBlock running in the reading thread.
    std::mutex mutex;
    std::map<int, float> changes;
    int reports = 0;
    std::atomic<int> programAnnouncements { 0 };
};

// The sound does not matter here: the block is run because processBlock is where pending reports
// are passed on. Its 256 samples match what the test prepared.
void processSilence (LirraProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

TEST (ProcessorPrograms, OwnChangesAwayFromTheMessageThreadAreReportedAgainWithCurrentValues)
{
    LirraProcessor p;
    p.prepareToPlay (48000.0, 256);
    ReportLog log;
    p.addListener (&log);

    // A host thread chooses a program, then sets one of the values the program changed.
    const auto before = plainValues (p);
    const float hostRatio = 0.8f;
    // Stands for a host that chooses programs away from the message thread. The order inside
    // matters: the ratio is set after the program, so the later report must carry 0.8 and not the
    // program's own ratio.
    std::thread host ([&p, hostRatio]
    {
        p.setCurrentProgram (3);
        p.getParameters()[param::cpRatio]->setValueNotifyingHost (hostRatio);
    });
    // Joined before the values are read, so nothing is still changing while they are compared.
    host.join();
    auto after = plainValues (p);
    // Shows that program 3 really changes a value, as an empty list of expected reports would
    // prove little.
    ASSERT_NE (after[param::cpThresh], before[param::cpThresh]);

    // The next block reports exactly the parameters the program changed, with their
    // values now (the host's own for the one it set), and the block after reports none.
    log.clear();
    processSilence (p);
    std::map<int, float> expected;
    // The changed parameters are found by comparing values from before and after. cpRatio is named
    // as well, since a value set by the host could happen to equal the old one.
    for (size_t i = 0; i < before.size(); ++i)
        if (after[i] != before[i] || static_cast<int> (i) == param::cpRatio)
            expected[static_cast<int> (i)] = after[i];
    EXPECT_EQ (log.changes, expected);
    // The ratio moves in steps of 0.01, so the value kept may differ slightly from the 0.8 that
    // was sent.
    EXPECT_NEAR (log.changes[param::cpRatio], hostRatio, 1.0e-3f);

    log.clear();
    processSilence (p);
    EXPECT_EQ (log.reports, 0);

    // Changes on the message thread reach the host at once: nothing to repeat. Nor is
    // a change the host made itself from another thread.
    p.setCurrentProgram (17);
    // The temporary thread is joined at once, so its own live report has arrived before the log is
    // cleared. What is left to see is whether the next block repeats it.
    std::thread ([&p] { p.getParameters()[param::output]->setValueNotifyingHost (0.2f); }).join();
    log.clear();
    processSilence (p);
    EXPECT_EQ (log.reports, 0);

    // The log is declared after the processor and so destroyed before it. It has to leave the
    // listener list first, or the processor would keep a dangling pointer.
    p.removeListener (&log);
}

TEST (ProcessorPrograms, AProgramIsAnnouncedToTheHostOnlyWhenThePluginChoseIt)
{
    LirraProcessor p;
    ReportLog log;
    p.addListener (&log);

    p.setCurrentProgram (3);
    EXPECT_EQ (log.programAnnouncements.load(), 0);
    EXPECT_EQ (p.getCurrentProgram(), 3);

    // Loading through the preset manager is the plug-in's own choice, in contrast to
    // setCurrentProgram, which is the host's call. The announcement is checked straight away
    // without running a message loop, so it has to be made during the load.
    ASSERT_TRUE (p.presetManager()->loadFactory (5).ok());
    EXPECT_EQ (log.programAnnouncements.load(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 5);

    p.removeListener (&log);
}
} // namespace lirra
