// `lirra measure` and `lirra render --loudness`: the figures printed, the target
// reached on voices of different levels (checked again by ffmpeg's meter when it is
// installed), and the mistakes a user makes.

#include "ToolTestSupport.h"

#include "dsp/LoudnessReference.h"
#include "tools/InputAudio.h"
#include "tools/MeasureCommand.h"
#include "tools/SyntheticVoice.h"

#include <cmath>
#include <iostream>

namespace lirra::test
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279;
constexpr double fs = 48000.0;

// Gain is applied after synthesis, so a case sets its input level without changing the voice. The
// braces in the return hold two pointers, which select the vector's range constructor and copy
// channel 0.
std::vector<float> voice (bool sung, bool fricatives, float gainDb, double seconds = 10.0, unsigned seed = 3)
{
    tools::VoiceStyle style;
    style.sung = sung;
    style.fricatives = fricatives;
    style.seed = seed;
    auto v = tools::syntheticVoice (fs, seconds, style);
    v.applyGain (juce::Decibels::decibelsToGain (gainDb));
    return { v.getReadPointer (0), v.getReadPointer (0) + v.getNumSamples() };
}

// Reads the file back from disk, so the tests judge what was really written and not the figures
// the render command reports. A file that cannot be opened leaves the readings at their defaults.
LoudnessMeter::Readings measured (const juce::File& f)
{
    juce::String error;
    auto input = tools::InputAudio::open (f, error);
    LoudnessMeter::Readings r;
    if (input != nullptr)
        tools::measureFile (*input, r);
    return r;
}
} // namespace

class LoudnessCommandTest : public ToolTest
{
};

TEST_F (LoudnessCommandTest, RenderLandsOnTheTargetWhateverTheLevel)
{
    // Asked once before the cases. Without ffmpeg the test still runs in full against the built-in
    // meter and leaves out just the second opinion.
    const bool reference = referenceMeterAvailable();
    if (! reference)
        std::cout << "[ SKIPPED  ] check with ffmpeg's ebur128 filter: ffmpeg is not installed\n";

    struct Case
    {
        const char* name;
        std::vector<float> input;
        double target;
        juce::StringArray extra;
    };
    // The inputs differ in level by up to 10 dB and one is compressed through --set, yet they have
    // to meet their targets within 0.2.
    const Case cases[] {
        { "quiet speech, -16", voice (false, true, -9.0f), -16.0, {} },
        { "sung at a usual level, -16", voice (true, true, -6.0f, 10.0, 5), -16.0, { "--preset", "Default" } },
        { "hot speech with compression, -16", voice (false, false, 0.0f, 10.0, 9), -16.0,
          { "--set", "cpOn=1", "--set", "cpThresh=-30", "--set", "cpRatio=4" } },
        { "sung, broadcast target", voice (true, false, -10.0f, 10.0, 11), -23.0, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeAudio (file ("in.wav"), { c.input }, fs);
        // One decimal is passed on, so -16 reaches the command as -16.0.
        juce::StringArray args { "render", "in.wav", "out.wav", "--loudness", juce::String (c.target, 1) };
        args.addArray (c.extra);
        const auto r = run (args);
        ASSERT_EQ (r.exitCode, 0) << r.err;
        EXPECT_EQ (r.err.find ("range"), std::string::npos) << r.err; // reachable within the output gain
        const auto written = measured (file ("out.wav"));
        EXPECT_NEAR (written.integrated, c.target, 0.2);
        // What it prints is what it wrote.
        EXPECT_NE (r.out.find ("integrated " + juce::String (written.integrated, 1).toStdString() + " LUFS"),
                   std::string::npos) << r.out;
        EXPECT_NE (r.out.find ("output gain"), std::string::npos) << r.out;

        // An independent meter guards against an error that rendering and measuring might share,
        // which the comparison above could not show.
        if (reference)
        {
            const auto ref = referenceLoudness (file ("out.wav"));
            ASSERT_TRUE (ref.has_value());
            EXPECT_NEAR (ref->integrated, c.target, 0.2);
            std::printf ("  %-36s target %6.1f  ours %7.2f  ffmpeg %7.2f LUFS\n", c.name, c.target,
                         written.integrated, ref->integrated);
        }
    }
}

TEST_F (LoudnessCommandTest, TargetOutOfTheGainRangeWarns)
{
    // -40 dB of voice needs far more than +12 dB: the gain stops at its end and says so.
    writeAudio (file ("in.wav"), { voice (false, true, -40.0f, 6.0) }, fs);
    const auto r = run ({ "render", "in.wav", "out.wav", "--loudness", "-16" });
    // Falling short of the target is a warning, not a failure: the command still exits with 0 and
    // reports the gain it stopped at.
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.err.find ("output gain's range"), std::string::npos) << r.err;
    EXPECT_NE (r.out.find ("output gain 12.00 dB"), std::string::npos) << r.out;

    // A silent file has no loudness to move.
    writeAudio (file ("silent.wav"), { std::vector<float> (48000 * 4, 0.0f) }, fs);
    const auto s = run ({ "render", "silent.wav", "out2.wav", "--loudness", "-16" });
    // Here no gain could help, so the command fails and must not leave an output file.
    EXPECT_EQ (s.exitCode, 1);
    EXPECT_NE (s.err.find ("silent"), std::string::npos) << s.err;
    EXPECT_FALSE (file ("out2.wav").exists());
}

TEST_F (LoudnessCommandTest, MeasurePrintsTextAndJson)
{
    // Stereo 1 kHz at -20 dBFS reads -20 LUFS; mono reads 3 dB less (one channel).
    std::vector<float> tone (static_cast<size_t> (fs * 5));
    // An amplitude of 0.1 is 20 log10(0.1) = -20 dBFS at the peak, which is also what the true
    // peak figure has to show.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.1f * static_cast<float> (std::sin (2.0 * pi * 997.0 * static_cast<double> (i) / fs));
    writeAudio (file ("stereo.wav"), { tone, tone }, fs);
    writeAudio (file ("mono.wav"), { tone }, fs);

    const auto text = run ({ "measure", "stereo.wav" });
    ASSERT_EQ (text.exitCode, 0) << text.err;
    // Compares the whole line, so a change to wording, order or number of decimals shows up here.
    EXPECT_EQ (text.out, "stereo.wav: integrated -20.0 LUFS, range 0.0 LU, max momentary -20.0 LUFS, "
                         "max short-term -20.0 LUFS, true peak -20.0 dBTP\n");

    const auto json = run ({ "measure", "mono.wav", "--json" });
    ASSERT_EQ (json.exitCode, 0) << json.err;
    const auto parsed = juce::JSON::parse (juce::String (json.out));
    ASSERT_TRUE (parsed.isObject()) << json.out;
    // Two equal channels double the power, which is 10 log10(2) = 3.01 dB. One channel of the tone
    // that reads -20 in stereo therefore reads -23.01.
    EXPECT_NEAR (static_cast<double> (parsed["integratedLufs"]), -23.01, 0.02);
    EXPECT_NEAR (static_cast<double> (parsed["truePeakDbtp"]), -20.0, 0.02);
    EXPECT_NEAR (static_cast<double> (parsed["seconds"]), 5.0, 1e-9);
    EXPECT_NEAR (static_cast<double> (parsed["rangeLu"]), 0.0, 1e-9);

    // Too short for a short-term window: null, not a number.
    writeAudio (file ("short.wav"), { std::vector<float> (tone.begin(), tone.begin() + 48000) }, fs);
    const auto brief = run ({ "measure", "short.wav", "--json" });
    // The 48000 samples last 1 s, while a short-term loudness window spans 3 s. JUCE parses JSON
    // null to a void var.
    EXPECT_TRUE (juce::JSON::parse (juce::String (brief.out))["maxShortTermLufs"].isVoid()) << brief.out;
}

TEST_F (LoudnessCommandTest, Mistakes)
{
    // A valid input exists, so the cases that name it fail for their arguments and not for a
    // missing file.
    writeAudio (file ("in.wav"), { voice (false, false, -20.0f, 2.0) }, fs);
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    };
    // Exit code 2 goes with arguments that are wrong as typed, 1 with a file that cannot be read.
    // A word and a number above 0 get the same message, which states the accepted interval.
    const Case cases[] {
        { { "measure" }, 2, "give one audio file" },
        { { "measure", "in.wav", "in.wav" }, 2, "give one audio file" },
        { { "measure", "in.wav", "--loud" }, 2, "unknown option --loud" },
        { { "measure", "missing.wav" }, 1, "missing.wav" },
        { { "render", "in.wav", "out.wav", "--loudness" }, 2, "--loudness needs a target" },
        { { "render", "in.wav", "out.wav", "--loudness", "loud" }, 2, "from -50 to 0 LUFS" },
        { { "render", "in.wav", "out.wav", "--loudness", "3" }, 2, "from -50 to 0 LUFS" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto r = run (c.args);
        EXPECT_EQ (r.exitCode, c.exitCode);
        EXPECT_NE (r.err.find (c.says), std::string::npos) << r.err;
    }
    // Checked once after the loop, as the three render cases share this output name and none may
    // create it.
    EXPECT_FALSE (file ("out.wav").exists());
}
} // namespace lirra::test
