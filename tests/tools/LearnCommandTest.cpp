/*
 * Runs the lirra command line in-process on audio written to the test's folder and checks exit
 * codes, printed text and rendered files. Most tests follow one path: synthesise a signal, write
 * it as a WAV, call run with the arguments, then read the text or the output file back. The learn
 * tests look at the printed proposals, while the render tests check that learned settings, presets
 * and output gain really change the sound. Failing commands must explain themselves on the error
 * stream, and where a render is refused the tests also check that no output file appears.
 */
#include "ToolTestSupport.h"

#include "support/AnalysisSignals.h"
#include "support/Signals.h"

#include "pluginframework/presets/PresetFormat.h"
#include "pluginframework/presets/PresetManager.h"
#include "plugin/FactoryPresets.h"
#include "plugin/LirraProcessor.h"
#include "tools/InputAudio.h"
#include "tools/MeasureCommand.h"

#include <cmath>

namespace lirra::test
{
namespace
{
constexpr double fs = 48000.0;

// The result must hold fs samples for each second, because callers write it at fs and expect the
// tool to report the same length, such as 12.0 s.
std::vector<float> singing (double seconds)
{
    VoicePlan plan;
    plan.seconds = seconds;
    plan.sibilantEvery = 1.3;
    return vocalPassage (plan);
}

bool contains (const std::string& text, const char* part)
{
    return text.find (part) != std::string::npos;
}
} // namespace

class LearnCommandTest : public ToolTest
{
};

TEST_F (LearnCommandTest, PrintsTheSummaryAndEveryProposal)
{
    writeAudio (file ("take.wav"), { singing (12.0) }, fs);

    const auto r = run ({ "learn", "take.wav" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (r.err.empty()) << r.err;
    // Searching backwards from position 0 can match only at position 0, so rfind returning 0 means
    // the output starts with this text.
    EXPECT_EQ (r.out.rfind ("Analysed 12.0 s, voice present ", 0), 0u) << r.out;
    EXPECT_TRUE (contains (r.out, "\nProposals (measured, conservative):\n"));
    // The leading dot and space tie the match to a numbered list entry, not to the bare word
    // somewhere else in the output.
    EXPECT_TRUE (contains (r.out, ". De-esser ")) << r.out;
    EXPECT_TRUE (contains (r.out, ". Compressor ")) << r.out;
    EXPECT_TRUE (contains (r.out, "syllables/s (estimate)\n"));

    const auto part = run ({ "learn", "take.wav", "--seconds", "5" });
    ASSERT_EQ (part.exitCode, 0) << part.err;
    EXPECT_EQ (part.out.rfind ("Analysed 5.0 s,", 0), 0u) << part.out;
}

TEST_F (LearnCommandTest, AFailedMeasurementExitsWithItsMessage)
{
    writeAudio (file ("short.wav"), { singing (2.0) }, fs);
    // Six seconds is 288000 zero samples, twice the 3-second minimum that --seconds accepts, so
    // this case is about missing voice and not about length.
    writeAudio (file ("silence.wav"), { std::vector<float> (static_cast<size_t> (fs * 6), 0.0f) }, fs);

    for (const char* name : { "short.wav", "silence.wav" })
    {
        SCOPED_TRACE (name);
        const auto r = run ({ "learn", name });
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_TRUE (r.out.empty()) << r.out;
        EXPECT_EQ (r.err.rfind ("lirra learn: ", 0), 0u) << r.err;
        EXPECT_EQ (lineCount (r.err), 1);
    }
}

TEST_F (LearnCommandTest, BadArgumentsAreRefusedWithOneLine)
{
    // The good input is a valid file of 4 s, so the rows that name it can fail only because of
    // their other arguments.
    writeAudio (file ("take.wav"), { singing (4.0) }, fs);
    file ("noise.wav").replaceWithText ("not audio");

    // Exit code 2 marks a wrong command line and 1 a file that cannot be used. The --seconds rows
    // cover both sides of the range, 2 and 121, and text that a lenient number parser would accept
    // in part or in full: "5.5.5" starts with 5.5, and "1e1" is 10, which lies inside the range
    // yet is refused.
    const struct { juce::StringArray args; int exitCode; const char* message; } cases[] = {
        { { "learn" }, 2, "learn needs an input file" },
        { { "learn", "take.wav", "other.wav" }, 2, "learn takes one input file" },
        { { "learn", "take.wav", "--seconds", "2" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "121" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "ten" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "." }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "5.5.5" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "0x10" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds", "1e1" }, 2, "3 to 120 seconds" },
        { { "render", "take.wav", "out.wav", "--learn", "5.5.5" }, 2, "3 to 120 seconds" },
        { { "learn", "take.wav", "--seconds" }, 2, "--seconds needs" },
        { { "learn", "take.wav", "--loud" }, 2, "unknown option --loud" },
        { { "learn", "missing.wav" }, 1, "cannot find input file" },
        { { "learn", "noise.wav" }, 1, "as audio (WAV, AIFF or FLAC expected)" },
        { { "render", "take.wav", "out.wav", "--learn", "500" }, 2, "3 to 120 seconds" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = run (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode);
        EXPECT_TRUE (contains (r.err, c.message)) << r.err;
        EXPECT_EQ (lineCount (r.err), 1);
    }
    EXPECT_FALSE (file ("out.wav").exists());
}

TEST_F (LearnCommandTest, RenderWithLearnAppliesTheProposalsFirst)
{
    const auto voice = singing (10.0);
    writeAudio (file ("take.wav"), { voice }, fs);

    // Without Learn the de-esser and compressor stay off; with it they come on.
    const juce::StringArray plain { "render", "take.wav", "plain.wav", "--set", "dsOn=0", "--set", "cpOn=0" };
    ASSERT_EQ (run (plain).exitCode, 0);

    juce::StringArray learned (plain);
    // Index 2 is the output path. Apart from it and the added --learn, both command lines are
    // identical, including the two switches set to 0, so a difference in the audio comes from
    // Learn.
    learned.set (2, "learned.wav");
    learned.add ("--learn");
    const auto r = run (learned);
    ASSERT_EQ (r.exitCode, 0) << r.err;
    ASSERT_EQ (lineCount (r.out), 2) << r.out;
    EXPECT_EQ (r.out.rfind ("Learn applied ", 0), 0u) << r.out;
    EXPECT_TRUE (contains (r.out, "De-esser ")) << r.out;

    const auto a = readAudio (file ("plain.wav"));
    const auto b = readAudio (file ("learned.wav"));
    ASSERT_EQ (b.length(), static_cast<juce::int64> (voice.size()));
    EXPECT_FALSE (a.channels == b.channels);
    EXPECT_FALSE (contains (r.out, "de-esser max 0.0 dB")) << r.out;

    // Intensity 0 keeps the knobs as Apply left them: the modules idle at range 0 and ratio 1.
    learned.set (2, "idle.wav");
    // These join the --learn already in the list, so the proposals are still applied and only the
    // intensity differs from the previous render.
    learned.addArray ({ "--intensity", "0" });
    const auto idle = run (learned);
    ASSERT_EQ (idle.exitCode, 0) << idle.err;
    EXPECT_TRUE (contains (idle.out, "compressor max 0.0 dB, de-esser max 0.0 dB")) << idle.out;
}

TEST_F (LearnCommandTest, RenderWithAFailedLearnWritesNothing)
{
    writeAudio (file ("short.wav"), { singing (2.0) }, fs);
    const auto r = run ({ "render", "short.wav", "out.wav", "--learn" });
    EXPECT_EQ (r.exitCode, 1);
    EXPECT_EQ (r.err.rfind ("lirra render: Learn: ", 0), 0u) << r.err;
    // The folder must hold the input alone, which rules out a leftover temporary file as well as
    // out.wav.
    EXPECT_EQ (folderContents(), juce::StringArray ({ "short.wav" }));
}

TEST_F (LearnCommandTest, TelephonePresetBandLimitsTheOutput)
{
    const int n = 48000;
    std::vector<float> tones (static_cast<size_t> (n));
    const auto low = sine (150.0, fs, n, 0.1f), mid = sine (1000.0, fs, n, 0.1f), high = sine (8000.0, fs, n, 0.1f);
    for (size_t i = 0; i < tones.size(); ++i)
        tones[i] = low[i] + mid[i] + high[i];
    writeAudio (file ("tones.wav"), { tones }, fs);

    ASSERT_EQ (run ({ "render", "tones.wav", "phone.wav", "--preset", "Telephone" }).exitCode, 0);
    const auto out = readAudio (file ("phone.wav"));
    // Measures the second half only, past the filters' settling. Half a second holds whole cycles
    // of each tone (75, 500 and 4000), so they do not leak into each other's reading.
    const auto level = [&] (double hz) { return toDb (amplitudeAt (out.channels[0], hz, fs, n / 2, n)); };
    // 400 Hz to 3.4 kHz: both outer tones sit far below the one inside the band.
    EXPECT_LT (level (150.0) - level (1000.0), -15.0);
    EXPECT_LT (level (8000.0) - level (1000.0), -15.0);
}

TEST_F (LearnCommandTest, PresetFileIsLoadedLikeTheLibraryLoadsIt)
{
    // A user preset file, written by the product's own writer, that switches the
    // compressor off and sets an output gain of -6 dB.
    LirraProcessor source;
    // With the three modules off, the output gain is what should change the level of the tone.
    source.setParameterPlain ("cpOn", 0.0f);
    source.setParameterPlain ("dsOn", 0.0f);
    source.setParameterPlain ("eqOn", 0.0f);
    source.setParameterPlain ("output", -6.0f);
    auto* manager = source.presetManager();
    ASSERT_NE (manager, nullptr);
    tvn::presets::PresetData data;
    data.info.name = "Quiet";
    // getValue is normalised from 0 to 1, and the preset stores plain units, so the output gain is
    // written as -6 and not as a fraction of its range.
    for (auto* p : manager->presetParameters (false))
        data.parameters[p->getParameterID()] = p->convertFrom0to1 (p->getValue());
    tvn::presets::stampProduct (data, manager->product().id, manager->product().productName);
    juce::String message;
    ASSERT_TRUE (tvn::presets::writePresetFile (file ("quiet.qmpreset"), data, message)) << message;

    writeAudio (file ("tone.wav"), { sine (1000.0, fs, 24000, 0.5f) }, fs);
    const auto r = run ({ "render", "tone.wav", "out.wav", "--preset", "quiet.qmpreset" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto out = readAudio (file ("out.wav"));
    // Both levels are taken with the same offset of 12000 samples, which leaves out the start of
    // the render. A gain of -6 dB halves the level, from about 0.354 to 0.177.
    EXPECT_NEAR (toDb (rms (out.channels[0], 12000) / rms (sine (1000.0, fs, 24000, 0.5f), 12000)), -6.0, 0.1);

    // A name with the preset extension is reported as a missing file, while a plain name is
    // reported as an unknown preset.
    const auto missing = run ({ "render", "tone.wav", "out2.wav", "--preset", "gone.qmpreset" });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (contains (missing.err, "cannot find preset file")) << missing.err;
    const auto unknown = run ({ "render", "tone.wav", "out2.wav", "--preset", "No Such Preset" });
    EXPECT_EQ (unknown.exitCode, 1);
    EXPECT_TRUE (contains (unknown.err, "unknown preset \"No Such Preset\"")) << unknown.err;

    // A folder is named as one, with or without the preset extension; an empty name is refused.
    file ("presets").createDirectory();
    file ("kept.qmpreset").createDirectory();
    for (const char* folder : { "presets", "kept.qmpreset", "./presets/" })
    {
        SCOPED_TRACE (folder);
        const auto r = run ({ "render", "tone.wav", "out2.wav", "--preset", folder });
        EXPECT_EQ (r.exitCode, 1);
        EXPECT_TRUE (contains (r.err, "is a folder, not a preset file")) << r.err;
    }
    for (const char* empty : { "", " " })
    {
        const auto r = run ({ "render", "tone.wav", "out2.wav", "--preset", empty });
        EXPECT_EQ (r.exitCode, 2);
        EXPECT_TRUE (contains (r.err, "--preset needs a factory preset name or a preset file")) << r.err;
    }
    // Each refused render above names out2.wav, so this one check covers them all.
    EXPECT_FALSE (file ("out2.wav").exists());
}
} // namespace lirra::test

namespace lirra::test
{
namespace
{
// A file that cannot be opened gives back the readings untouched and drops the error text, so a
// failure shows up only as a wrong loudness in the caller.
LoudnessMeter::Readings measuredFile (const juce::File& f)
{
    juce::String error;
    auto input = tools::InputAudio::open (f, error);
    LoudnessMeter::Readings r;
    if (input != nullptr)
        tools::measureFile (*input, r);
    return r;
}
} // namespace

// The Output gain Learn proposes for a target, set on a render with the other
// proposals applied, lands the file on the target.
TEST_F (LearnCommandTest, ALoudnessTargetProposesTheOutputGainThatLandsTheRender)
{
    writeAudio (file ("take.wav"), { singing (12.0) }, fs);
    for (const double target : { -16.0, -23.0 })
    {
        SCOPED_TRACE (target);
        const auto r = run ({ "learn", "take.wav", "--loudness-target", juce::String (target, 0) });
        ASSERT_EQ (r.exitCode, 0) << r.err;
        const auto at = r.out.find (". Output gain ");
        ASSERT_NE (at, std::string::npos) << r.out;
        // Cuts out the entry without its number. With the dot at 100 and the line end at 140, it
        // takes 38 characters from 102, as in "Output gain -2.1 dB to -16 LUFS".
        const auto line = juce::String (r.out.substr (at + 2, r.out.find ('\n', at) - at - 2));
        EXPECT_TRUE (line.endsWith (" dB to " + juce::String (target, 0) + " LUFS")) << line;
        const auto gain = line.fromFirstOccurrenceOf ("Output gain ", false, false).upToFirstOccurrenceOf (" dB", false, false);

        // The gain is passed on exactly as printed. --learn must be repeated here because the gain
        // was worked out for a render with the other proposals in place.
        const auto rendered = run ({ "render", "take.wav", "out.wav", "--learn", "--set", "output=" + gain });
        ASSERT_EQ (rendered.exitCode, 0) << rendered.err;
        EXPECT_NEAR (measuredFile (file ("out.wav")).integrated, target, 0.5) << "Output " << gain;
    }

    EXPECT_EQ (run ({ "learn", "take.wav" }).out.find ("Output gain"), std::string::npos) << "no target, no proposal";

    // -3 and -50 lie just outside the two ends of the range, and "-16x" begins with a valid number
    // but is refused for the text after it.
    for (const char* bad : { "-3", "-50", "loud", "-16x", "" })
    {
        SCOPED_TRACE (bad);
        const auto r = run ({ "learn", "take.wav", "--loudness-target", bad });
        EXPECT_EQ (r.exitCode, tools::exitUsage);
        EXPECT_NE (r.err.find ("--loudness-target needs a loudness from -40 to -5 LUFS"), std::string::npos) << r.err;
    }
    const auto missing = run ({ "learn", "take.wav", "--loudness-target" });
    EXPECT_EQ (missing.exitCode, tools::exitUsage);
}
} // namespace lirra::test
