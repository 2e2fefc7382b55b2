/*
 * Checks that learning a vocal take against a reference recording moves the take's tone towards
 * that reference. Voices are synthesised or loaded, coloured with shelf filters and written to the
 * fixture's folder; one file is measured into a profile and another is learned against it in
 * process, while the render command learns and applies on its own. A second learning pass on the
 * rendered file gives the deviations that are compared with the first ones. Files have to be
 * written before the step that names them, and take.wav is overwritten from case to case. Further
 * tests pin command output, refusals and measuring speed.
 */
#include "ToolTestSupport.h"

#include "plugin/LirraProcessor.h"
#include "learn/BalanceRanges.h"
#include "learn/SemitoneBands.h"
#include "support/CpuTime.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/LearnPass.h"
#include "tools/ProfileCommand.h"
#include "tools/SyntheticVoice.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>

namespace lirra::test
{
namespace
{
using learn::ProposalKind;
using learn::Recommendation;

constexpr double fs = 48000.0;
constexpr double seconds = 12.0;
constexpr int numRanges = learn::numBalanceRanges;

// Follows the member pointers in the table of balance ranges, so index i here is the same range as
// balanceRanges()[i]. The tests rely on that when they print a range's lower edge beside its
// value.
std::array<float, numRanges> deviations (const Recommendation& r)
{
    std::array<float, numRanges> d {};
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = r.measurements.*learn::balanceRanges()[i].deviation;
    return d;
}

// Absolute values are summed so that opposite errors cannot cancel: +3 dB in one range and -3 dB
// in another count as 6 dB, not 0.
float distance (const Recommendation& r)
{
    float sum = 0.0f;
    for (float v : deviations (r))
        sum += std::abs (v);
    return sum;
}

// Filters channel 0 in place with a shelf designed for fs; audio at another rate goes through
// tiltAt. A negative gain on the high shelf darkens the voice.
void tilt (juce::AudioBuffer<float>& audio, bool high, double hz, float gainDb)
{
    juce::IIRFilter filter;
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    filter.setCoefficients (high ? juce::IIRCoefficients::makeHighShelf (fs, hz, 0.7071, gain)
                                 : juce::IIRCoefficients::makeLowShelf (fs, hz, 0.7071, gain));
    filter.processSamples (audio.getWritePointer (0), audio.getNumSamples());
}

using Shape = std::function<void (juce::AudioBuffer<float>&)>;

// A recipe for a voice, not its audio: make() turns it into samples when a test needs them, so
// copying one into a pair or a list stays cheap.
struct Voice
{
    const char* name;
    bool sung = false;
    unsigned seed = 1;
    // May be empty, which leaves the voice as synthesised. Calling an empty std::function throws,
    // so make() tests it first.
    Shape shape;
};

const Voice plain { "plain" };
// Shares seed 1 with plain, so the shelf is the one difference between the two. The other voices
// have seeds of their own.
const Voice dull { "dull (high shelf -9 dB at 2.5 kHz)", false, 1, [] (auto& a) { tilt (a, true, 2500.0, -9.0f); } };
const Voice bright { "bright (high shelf +8 dB at 4 kHz)", false, 2, [] (auto& a) { tilt (a, true, 4000.0, 8.0f); } };
const Voice boomy { "boomy (low shelf +9 dB at 220 Hz)", false, 3, [] (auto& a) { tilt (a, false, 220.0, 9.0f); } };
const Voice thin { "thin (low shelf -8 dB at 300 Hz)", false, 4, [] (auto& a) { tilt (a, false, 300.0, -8.0f); } };
const Voice sibilant { "sibilant (high shelf +6 dB at 5.5 kHz)", false, 5, [] (auto& a) { tilt (a, true, 5500.0, 6.0f); } };
const Voice sung { "sung", true, 6, {} };
const Voice otherTake { "plain, another take", false, 7, {} };
const Voice sungDark { "sung, dark (high shelf -6 dB at 3 kHz)", true, 8, [] (auto& a) { tilt (a, true, 3000.0, -6.0f); } };

struct Pair
{
    Voice take, reference;
    // A sung take against a spoken reference differs in pitch, not in tone: its
    // 40-90 Hz and 200-500 Hz lie above the reference where 90-200 Hz lies below,
    // so each cut would take from a range already below. Only "no range further
    // away" holds there.
    bool sameVoice = true;
};

// Copies the voices while namespace-scope objects are being initialised. That runs in order of
// definition within a source file, so this array has to stay below the voices it names.
const Pair pairs[] {
    { dull, plain },   { plain, bright }, { dull, bright },    { bright, dull },      { boomy, plain },
    { thin, plain },   { plain, boomy },  { sibilant, plain }, { plain, otherTake },  { sungDark, sung },
    { sung, plain, false },
};

juce::AudioBuffer<float> make (const Voice& v)
{
    tools::VoiceStyle style;
    style.sung = v.sung;
    style.fricatives = true;
    style.seed = v.seed;
    auto audio = tools::syntheticVoice (fs, seconds, style);
    if (v.shape)
        v.shape (audio);
    return audio;
}

// Recordings from Debian packages (pocketsphinx-testdata, puredata-doc), joined
// into one mono passage at their own rate; empty when one is missing.
juce::AudioBuffer<float> loadJoined (const std::vector<std::string>& paths, int repeats, double& rate)
{
    juce::AudioFormatManager formats;
    // Without this the manager knows no formats and createReaderFor returns null even for a file
    // that exists.
    formats.registerBasicFormats();
    std::vector<float> joined;
    // Repeats the whole list, not each file in turn: two files with three repeats give 1 2 1 2 1
    // 2.
    for (int repeat = 0; repeat < repeats; ++repeat)
        for (const auto& path : paths)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (path)));
            // One unreadable file drops the whole passage, including what was already joined; the
            // caller sees zero samples and leaves the case out.
            if (reader == nullptr)
                return {};
            // Overwritten by each file, so the last one decides the rate. Nothing is resampled:
            // the files of one list must share a rate, or some would be joined at the wrong speed.
            rate = reader->sampleRate;
            const int n = static_cast<int> (reader->lengthInSamples);
            juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), n);
            reader->read (&buffer, 0, n, 0, true, true);
            for (int i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    sum += buffer.getSample (ch, i);
                // Dividing by the channel count keeps the level: 0.5 left and 0.3 right become
                // 0.4.
                joined.push_back (sum / static_cast<float> (buffer.getNumChannels()));
            }
        }
    juce::AudioBuffer<float> audio (1, static_cast<int> (joined.size()));
    audio.copyFrom (0, 0, joined.data(), static_cast<int> (joined.size()));
    return audio;
}

// Does what tilt does at a rate given by the caller, because recordings keep their own. A shelf
// designed at 2000 Hz for 48 kHz but run on 16 kHz audio would sit near 667 Hz.
void tiltAt (juce::AudioBuffer<float>& audio, double rate, bool high, double hz, float gainDb)
{
    juce::IIRFilter filter;
    const float gain = juce::Decibels::decibelsToGain (gainDb);
    filter.setCoefficients (high ? juce::IIRCoefficients::makeHighShelf (rate, hz, 0.7071, gain)
                                 : juce::IIRCoefficients::makeLowShelf (rate, hz, 0.7071, gain));
    filter.processSamples (audio.getWritePointer (0), audio.getNumSamples());
}

juce::String titles (const Recommendation& r)
{
    juce::StringArray list;
    for (const auto& p : r.proposals)
        list.add (p.title);
    return list.joinIntoString ("; ");
}
} // namespace

class LearnReferenceTest : public ToolTest
{
protected:
    // Labels the file with fs whatever the buffer holds, so it suits audio made at fs. Recordings
    // with a rate of their own go through writeAudio directly.
    void writeMono (const juce::String& name, const juce::AudioBuffer<float>& audio)
    {
        writeAudio (file (name), { std::vector<float> (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples()) },
                    fs);
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one. After a failure the test goes on, so callers that need a profile
    // check for null themselves.
    std::shared_ptr<const learn::ReferenceProfile> profileOf (const juce::String& name)
    {
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        const auto outcome = tools::measureReferenceFile (file (name), context);
        EXPECT_TRUE (outcome.ok()) << outcome.error;
        return outcome.profile;
    }

    // Runs one learning pass on a processor of its own, so no processor state carries over from an
    // earlier call. A null reference leaves the built-in balance as the target. Returns null when
    // the file cannot be opened, hence the null checks in the tests.
    std::shared_ptr<const Recommendation> learnAgainst (const juce::String& name,
                                                        std::shared_ptr<const learn::ReferenceProfile> reference)
    {
        juce::String error;
        auto input = tools::InputAudio::open (file (name), error);
        if (input == nullptr)
            return nullptr;
        LirraProcessor processor;
        processor.learn().setReference (std::move (reference));
        tools::setHostLayout (processor, input->getNumChannels());
        // prepareToPlay does not store the rate and block size in the JUCE base class. A host sets
        // them with this call first; without it getSampleRate() would not report the file's rate.
        processor.setRateAndBufferSizeDetails (input->getSampleRate(), 512);
        processor.prepareToPlay (input->getSampleRate(), 512);
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        return tools::learnFromFile (processor, *input, 0.0, context).recommendation;
    }

    // Builds a table row in the order of balanceRanges(), the sum last. Deviations of 1.26 and
    // -0.5 with the other ranges at 0 print as +1.3, -0.5 and +0.0 for the rest, then 1.8 after
    // the bar.
    static std::string cells (const Recommendation& r)
    {
        std::string row;
        char cell[32];
        for (float v : deviations (r))
        {
            std::snprintf (cell, sizeof (cell), " %+.1f", static_cast<double> (v));
            row += cell;
        }
        std::snprintf (cell, sizeof (cell), " | %.1f", static_cast<double> (distance (r)));
        return row + cell;
    }
};

// A take learned against a recording of itself is on target: nothing to match.
TEST_F (LearnReferenceTest, ATakeLearnedAgainstItselfProposesNoEqAndNoDeEsserChange)
{
    for (const auto& voice : { plain, dull, boomy, sibilant, sung })
    {
        SCOPED_TRACE (voice.name);
        writeMono ("take.wav", make (voice));
        const auto r = learnAgainst ("take.wav", profileOf ("take.wav"));
        ASSERT_TRUE (r != nullptr && r->ok) << (r != nullptr ? r->note : juce::String());
        EXPECT_EQ (r->referenceName, "take.wav");
        EXPECT_TRUE (r->eqBands.empty()) << titles (*r);
        EXPECT_EQ (r->hpfHz, 0.0f) << titles (*r);
        for (const auto& p : r->proposals)
            EXPECT_NE (p.kind, ProposalKind::DeEsser) << p.title;
        // One dB is the limit for the sum over six ranges, so they average under 0.17 dB.
        EXPECT_LT (distance (*r), 1.0f) << cells (*r);
    }
}

// Learn against a reference, Apply at 100 %, render, and measure the result against
// the same reference: each range at least as close, and a clear difference
// shrinks by a third or more.
TEST_F (LearnReferenceTest, ApplyBringsATakeTowardsItsReference)
{
    std::cout << "| take | reference | before: 40-90 90-200 200-500 1.2-2.5k 2.5-5k 5-10k | sum"
                 " | after | sum | proposals |\n";
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (std::string (pair.take.name) + " against " + pair.reference.name);
        writeMono ("take.wav", make (pair.take));
        writeMono ("reference.wav", make (pair.reference));
        // One profile serves both learning passes, so before and after are held against the same
        // figures. The render command gets the file name and measures the reference itself.
        const auto reference = profileOf ("reference.wav");
        ASSERT_TRUE (reference != nullptr);

        const auto before = learnAgainst ("take.wav", reference);
        const auto rendered = run ({ "render", "take.wav", "applied.wav", "--learn", "--reference", "reference.wav", "--float" });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
        const auto after = learnAgainst ("applied.wav", reference);
        ASSERT_TRUE (before != nullptr && before->ok && after != nullptr && after->ok);

        std::cout << "| " << pair.take.name << " | " << pair.reference.name << " |" << cells (*before) << " |"
                  << cells (*after) << " | " << titles (*before) << " |\n";

        const auto b = deviations (*before), a = deviations (*after);
        // Compares sizes without sign, so overshooting is accepted within the same limit: from
        // -3.0 dB a range may end anywhere from -3.5 to +3.5.
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_LE (std::abs (a[i]), std::abs (b[i]) + 0.5f)
                << learn::balanceRanges()[i].loHz << " Hz range from " << b[i] << " to " << a[i] << "\n" << rendered.out;
        // Six dB is a mean of 1 dB over six ranges. Above it a same-voice pair must lose a third:
        // 9.0 before allows 6.0 after. Smaller distances, and the sung take against speech, may
        // not grow by more than 0.2, so 5.0 may become 5.2.
        if (pair.sameVoice && distance (*before) > 6.0f)
            EXPECT_LE (distance (*after), distance (*before) * 2.0f / 3.0f) << rendered.out;
        else
            EXPECT_LE (distance (*after), distance (*before) + 0.2f) << rendered.out;
    }
}
// Real voices against real references: other speakers and microphones, and a
// recording against a darkened or boomy copy of itself.
TEST_F (LearnReferenceTest, ApplyBringsARecordingTowardsItsReference)
{
    const std::string librivox = "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-";
    const std::string cards = "/usr/share/pocketsphinx/test/data/cards/";
    const std::vector<std::string> reading { librivox + "0870.wav", librivox + "0880.wav", librivox + "0890.wav",
                                             librivox + "0920.wav", librivox + "0930.wav" };
    const std::vector<std::string> phrases { cards + "001.wav", cards + "002.wav", cards + "003.wav",
                                             cards + "004.wav", cards + "005.wav" };
    const std::vector<std::string> pd { "/usr/share/puredata/doc/sound/voice.wav", "/usr/share/puredata/doc/sound/voice2.wav" };

    struct Source { const char* name; std::vector<std::string> files; int repeats; Shape shape; };
    // Returns a shape that keeps its own copy of the rate, because the parameter is gone by the
    // time the shape runs. The rate has to be the recording's own, since a shape sees samples
    // without their rate.
    auto dark = [] (double rate) { return [rate] (juce::AudioBuffer<float>& a) { tiltAt (a, rate, true, 2000.0, -8.0f); }; };
    auto boom = [] (double rate) { return [rate] (juce::AudioBuffer<float>& a) { tiltAt (a, rate, false, 250.0, 8.0f); }; };
    // The first two cases are the same pair of passages in both directions. The others set a
    // filtered recording against the unfiltered one, so the shelf is what has to be undone.
    const struct { Source take, reference; } cases[] = {
        { { "read speech (librivox, 16 kHz)", reading, 1, {} }, { "spoken phrases (cards, 16 kHz)", phrases, 1, {} } },
        { { "spoken phrases (cards, 16 kHz)", phrases, 1, {} }, { "read speech (librivox, 16 kHz)", reading, 1, {} } },
        { { "read speech, high shelf -8 dB at 2 kHz", reading, 1, dark (16000.0) }, { "read speech", reading, 1, {} } },
        { { "spoken phrase x3 (puredata, 44.1 kHz), low shelf +8 dB at 250 Hz", pd, 3, boom (44100.0) },
          { "the same, as recorded", pd, 3, {} } },
        { { "spoken phrase x3, high shelf -8 dB at 2 kHz", pd, 3, dark (44100.0) }, { "the same, as recorded", pd, 3, {} } },
    };

    int found = 0;
    std::cout << "| take | reference | before: 40-90 90-200 200-500 1.2-2.5k 2.5-5k 5-10k | sum"
                 " | after | sum | proposals |\n";
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.take.name) + " against " + c.reference.name);
        double takeRate = 0.0, referenceRate = 0.0;
        auto take = loadJoined (c.take.files, c.take.repeats, takeRate);
        auto reference = loadJoined (c.reference.files, c.reference.repeats, referenceRate);
        if (take.getNumSamples() == 0 || reference.getNumSamples() == 0)
            continue;
        ++found;
        if (c.take.shape)
            c.take.shape (take);
        // Written at the rate read from the files: 16 kHz audio labelled 48 kHz would run three
        // times too fast and shift its spectrum out of the ranges it belongs to.
        writeAudio (file ("take.wav"), { std::vector<float> (take.getReadPointer (0), take.getReadPointer (0) + take.getNumSamples()) },
                    takeRate);
        writeAudio (file ("reference.wav"),
                    { std::vector<float> (reference.getReadPointer (0), reference.getReadPointer (0) + reference.getNumSamples()) },
                    referenceRate);
        const auto profile = profileOf ("reference.wav");
        ASSERT_TRUE (profile != nullptr);
        const auto before = learnAgainst ("take.wav", profile);
        const auto rendered = run ({ "render", "take.wav", "applied.wav", "--learn", "--reference", "reference.wav", "--float" });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
        const auto after = learnAgainst ("applied.wav", profile);
        ASSERT_TRUE (before != nullptr && before->ok && after != nullptr && after->ok);
        std::cout << "| " << c.take.name << " | " << c.reference.name << " |" << cells (*before) << " |"
                  << cells (*after) << " | " << titles (*before) << " |\n";

        // A real voice is re-weighted by the compressor (its quiet frames come up):
        // 1 dB a range, as the built-in rules are held to.
        const auto b = deviations (*before), a = deviations (*after);
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_LE (std::abs (a[i]), std::abs (b[i]) + 1.0f) << learn::balanceRanges()[i].loHz << " Hz range";
        // Tighter than the ranges taken singly: six ranges each 1 dB worse would pass the loop
        // above but add 6 dB here, where 0.5 is allowed.
        EXPECT_LE (distance (*after), distance (*before) + 0.5f);
    }
    // Separates a real pass from a machine without the recordings. One installed package is enough
    // for its cases to run and count.
    if (found == 0)
        GTEST_SKIP() << "the recordings are not installed (pocketsphinx-testdata, puredata-doc)";
}

TEST_F (LearnReferenceTest, ProfilePrintsTheMeasurementsAndTheirJson)
{
    writeMono ("liked.wav", make (bright));
    const auto text = run ({ "profile", "liked.wav" });
    ASSERT_EQ (text.exitCode, 0) << text.err;
    // rfind with a start of 0 can match at the very beginning and nowhere else, so this tests what
    // the output starts with. The 12.0 s is the length make() synthesises.
    EXPECT_EQ (text.out.rfind ("Reference liked.wav\nAnalysed 12.0 s, voice present ", 0), 0u) << text.out;
    EXPECT_NE (text.out.find ("\nBalance against 500-1200 Hz: 40-90 Hz "), std::string::npos) << text.out;
    EXPECT_NE (text.out.find ("\nSibilance "), std::string::npos);

    const auto json = run ({ "profile", "liked.wav", "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.err;
    const auto parsed = juce::JSON::parse (juce::String (json.out));
    ASSERT_TRUE (parsed.isObject()) << json.out;
    EXPECT_EQ (parsed["name"].toString(), "liked.wav");
    // JUCE's parser yields an int for a number written without a decimal point, so a count may
    // arrive as either type.
    for (const char* key : { "seconds", "voiceSeconds", "sibilanceVsVowelsDb", "sibilantEvents", "sibilantsPerMinute",
                             "phraseSpreadDb", "crestDb", "noiseFloorDb" })
        EXPECT_TRUE (parsed[key].isDouble() || parsed[key].isInt()) << key;
    for (const char* key : { "40-90", "90-200", "200-500", "1200-2500", "2500-5000", "5000-10000" })
        EXPECT_TRUE (parsed["balanceDb"][key].isDouble()) << key;
    EXPECT_EQ (parsed["spectrum"]["levelsDb"].size(), learn::numSemitoneBands);

    // The same measurement as the learn pass gives the take itself: the brightness
    // of 5-10 kHz against the built-in balance is the profile's level less the offset.
    const auto learned = learnAgainst ("liked.wav", nullptr);
    ASSERT_TRUE (learned != nullptr && learned->ok);
    // Index 5 is the 5-10 kHz range. If the profile said -12 dB and the built-in balance -15 dB,
    // the learned deviation should be +3 dB, within 0.3.
    EXPECT_NEAR (static_cast<double> (parsed["balanceDb"]["5000-10000"]) - learn::balanceRanges()[5].referenceDb,
                 learned->measurements.balanceHigh, 0.3);
}

TEST_F (LearnReferenceTest, LearnAndRenderTakeAReferenceAndPrintJson)
{
    writeMono ("take.wav", make (dull));
    writeMono ("liked.wav", make (plain));

    const auto text = run ({ "learn", "take.wav", "--reference", "liked.wav" });
    ASSERT_EQ (text.exitCode, 0) << text.err;
    EXPECT_NE (text.out.find ("\nBalance vs liked.wav: "), std::string::npos) << text.out;
    EXPECT_NE (text.out.find (" against liked.wav; this band moves it about "), std::string::npos) << text.out;

    const auto json = run ({ "learn", "take.wav", "--reference", "liked.wav", "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.err;
    const auto parsed = juce::JSON::parse (juce::String (json.out));
    ASSERT_TRUE (parsed.isObject()) << json.out;
    EXPECT_EQ (parsed["reference"].toString(), "liked.wav");
    EXPECT_TRUE (static_cast<bool> (parsed["ok"]));
    EXPECT_TRUE (parsed["measurements"]["balanceDb"]["5000-10000"].isDouble());
    ASSERT_TRUE (parsed["proposals"].isArray());
    ASSERT_GT (parsed["proposals"].size(), 1);
    EXPECT_EQ (parsed["proposals"][0]["kind"].toString(), "eqBand");
    for (const char* key : { "title", "detail", "reason" })
        EXPECT_TRUE (parsed["proposals"][0][key].isString()) << key;
    EXPECT_TRUE (parsed["settings"]["eqBands"].isArray());
    EXPECT_TRUE (parsed["settings"]["compressor"]["ratio"].isDouble());

    const auto builtIn = juce::JSON::parse (juce::String (run ({ "learn", "take.wav", "--json" }).out));
    EXPECT_TRUE (builtIn["reference"].isVoid()) << "null for the built-in balance";

    const auto rendered = run ({ "render", "take.wav", "out.wav", "--learn", "--reference", "liked.wav" });
    ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
    // Dull is plain with 9 dB cut by a high shelf, so the correction has to be a boost; the plus
    // sign is part of the check.
    EXPECT_NE (rendered.out.find ("High shelf +"), std::string::npos) << rendered.out;
}

TEST_F (LearnReferenceTest, LearnDrawsItsReportAsAPicture)
{
    writeMono ("take.wav", make (dull));
    writeMono ("liked.wav", make (plain));
    const auto r = run ({ "learn", "take.wav", "--reference", "liked.wav", "--report", "report.png" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto image = juce::ImageFileFormat::loadFrom (file ("report.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1200);
    EXPECT_EQ (image.getHeight(), 800);
    // Take, reference and picture make three: the command must not leave an extra file behind.
    EXPECT_EQ (folderContents().size(), 3) << folderContents().joinIntoString (", ");

    // Exit code 2 goes with a command line that is wrong as typed, 1 with a well-formed one that
    // fails when carried out, such as a report in a folder that does not exist.
    const struct { juce::StringArray args; int exitCode; const char* message; } refused[] = {
        { { "learn", "take.wav", "--report", "report.jpg" }, 2, "the report is a .png file" },
        { { "learn", "take.wav", "--report" }, 2, "--report needs a .png file" },
        { { "learn", "take.wav", "--report", "missing/report.png" }, 1, "does not exist" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto f = run (c.args);
        EXPECT_EQ (f.exitCode, c.exitCode);
        EXPECT_NE (f.err.find (c.message), std::string::npos) << f.err;
    }
}

TEST_F (LearnReferenceTest, ARecordingThatCannotBeAReferenceIsRefusedWithTheReason)
{
    writeMono ("take.wav", make (plain));
    file ("text.wav").replaceWithText ("not audio at all");
    // Six seconds is above the 3 s minimum, so this file is refused for its silence and not for
    // its length.
    writeAudio (file ("silent.wav"), { std::vector<float> (static_cast<size_t> (fs * 6), 0.0f) }, fs);
    // A 2 s clip cannot hold the 3 s of voice a reference needs, however much of it is detected.
    auto shortVoice = tools::syntheticVoice (fs, 2.0, 1u);
    writeMono ("short.wav", shortVoice);

    const struct { juce::StringArray args; int exitCode; const char* message; } cases[] = {
        { { "profile", "text.wav" }, 1, "lirra profile: " },
        { { "profile", "silent.wav" }, 1, "cannot be a reference: Only digital silence was received." },
        { { "profile", "short.wav" }, 1, "s of vocal signal was detected; at least 3 s are needed." },
        { { "profile", "missing.wav" }, 1, "lirra profile: " },
        { { "profile" }, 2, "give one reference recording" },
        { { "profile", "take.wav", "--xml" }, 2, "unknown option --xml" },
        { { "learn", "take.wav", "--reference", "silent.wav" }, 1, "lirra learn: " },
        { { "learn", "take.wav", "--reference" }, 2, "--reference needs a recording" },
        { { "render", "take.wav", "out.wav", "--learn", "--reference", "short.wav" }, 1, "reference: " },
        { { "render", "take.wav", "out.wav", "--reference", "take.wav" }, 2, "give --learn too" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto r = run (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode);
        EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;
        // A single line means the reason stands alone, with no usage text after it.
        EXPECT_EQ (lineCount (r.err), 1) << r.err;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

// A reference is measured while the user waits: 120 s of it, file reading
// included, in well under a second of processor time (the measurement runs on the
// calling thread; its processor time does not grow when other work loads the machine).
TEST_F (LearnReferenceTest, AReferenceOf120SecondsIsMeasuredAtLeast200TimesFasterThanRealTime)
{
    tools::VoiceStyle style;
    style.fricatives = true;
    const auto audio = tools::syntheticVoice (fs, 120.0, style);
    writeMono ("long.wav", audio);

    // Starts above any real time so that the first attempt replaces it. The smallest of three is
    // kept because disturbances such as a cold cache add time and do not take it away.
    double best = 1.0e9;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        std::ostringstream out, err;
        tools::ToolContext context { out, err };
        const auto start = threadCpuSeconds();
        const auto outcome = tools::measureReferenceFile (file ("long.wav"), context);
        best = std::min (best, threadCpuSeconds() - start);
        ASSERT_TRUE (outcome.ok()) << outcome.error;
        // Confirms that the whole file was analysed, so the speed cannot come from skipping part
        // of it.
        EXPECT_NEAR (outcome.profile->analysedSeconds, 120.0, 0.01);
    }
    std::cout << "120 s reference measured in " << best << " s of processor time: " << 120.0 / best << " x real time\n";
    // A clock that reads nothing would give 0 and meet the upper limit below, so zero has to fail
    // here.
    EXPECT_GT (best, 0.0) << "no processor time read";
    // Two hundred times faster than real time is 120 / 200 = 0.6 s.
    EXPECT_LT (best, 120.0 / 200.0);
}
} // namespace lirra::test
