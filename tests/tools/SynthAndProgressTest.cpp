/*
 * Drives the synth command inside the test process, the progress bar on real streams, and the
 * built program as a child process. The synth tests run a command in the fixture's folder, then
 * read the written file back and measure its length, peak and level changes. The progress bar
 * tests compare what reaches a plain file with what reaches a pseudo-terminal. The last test
 * checks exit codes and output through pipes, where a render depends on the file that an earlier
 * synth call wrote.
 */
#include "ToolTestSupport.h"

#include "support/Signals.h"

#include "tools/ProgressBar.h"
#include "tools/SyntheticVoice.h"

#include <cstdio>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#endif

namespace lirra::test
{
namespace
{
// Copies channel 0 only, using the pointer pair as a begin and end range, so the buffer must have
// at least one channel.
std::vector<float> samples (const juce::AudioBuffer<float>& b)
{
    return { b.getReadPointer (0), b.getReadPointer (0) + b.getNumSamples() };
}
} // namespace

class SynthCommandTest : public ToolTest
{
};

TEST_F (SynthCommandTest, WritesThreeSecondsOfMonoVoiceLikeSignal)
{
    const auto r = run ({ "synth", "voice.wav" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    const auto audio = readAudio (file ("voice.wav"));
    ASSERT_EQ (audio.channels.size(), 1u);
    EXPECT_EQ (audio.sampleRate, 48000.0);
    // 3 s at 48000 Hz is 144000 samples.
    EXPECT_EQ (audio.length(), 144000);
    EXPECT_NEAR (toDb (peak (audio.channels[0])), -6.0, 0.05);

    // The same signal each time, so the example run is repeatable.
    const auto a = samples (tools::syntheticVoice (48000.0, 1.0));
    // Vector equality compares every sample exactly, so state carried over from the first call or
    // an unseeded random source would fail here.
    const auto b = samples (tools::syntheticVoice (48000.0, 1.0));
    EXPECT_EQ (a, b);

    // Syllables: quiet gaps between voiced parts (10 ms windows span a 40 dB range).
    float loudest = 0.0f, quietest = 1.0f;
    // 480 samples are 10 ms at 48 kHz, so 48000 samples give 100 windows. A shorter remainder at
    // the end is left out.
    for (int from = 0; from + 480 <= static_cast<int> (a.size()); from += 480)
    {
        const float level = rms (a, from, from + 480);
        loudest = std::max (loudest, level);
        quietest = std::min (quietest, level);
    }
    // The floor keeps a fully silent window from dividing by zero. 40 dB means the loudest window
    // has over 100 times the level of the quietest.
    EXPECT_GT (toDb (loudest / std::max (quietest, 1.0e-9f)), 40.0);
}

TEST_F (SynthCommandTest, OptionsTakePlainNumbersInTheirRange)
{
    // Each message is searched for as a substring, so a row may hold just the start of the full
    // text. The last row ends with the option itself, which covers a missing value.
    const struct { juce::StringArray args; const char* message; } refused[] = {
        { { "--seconds", "5.5.5" }, "--seconds takes 0.01 to 600, as a plain number" },
        { { "--seconds", "." }, "--seconds takes 0.01 to 600" },
        { { "--rate", "0x3E80" }, "--rate takes 8000 to 384000" },
        { { "--rate", "1.6e4" }, "--rate takes 8000 to 384000" },
        { { "--band-limit", "500" }, "--band-limit takes 1000 to 192000 (Hz)" },
        { { "--clip", "50" }, "--clip takes 1 to 40 (dB)" },
        { { "--seed", "1.5" }, "--seed takes a whole number" },
        { { "--seed" }, "--seed takes a whole number" },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        juce::StringArray args { "synth", "voice.wav" };
        args.addArray (c.args);
        const auto r = run (args);
        EXPECT_EQ (r.exitCode, 2);
        EXPECT_NE (r.err.find (c.message), std::string::npos) << r.err;
        // A refused option must stop the command before it creates its output. All rows share this
        // name, so a file left by one row would fail the later ones too.
        EXPECT_FALSE (file ("voice.wav").exists());
    }

    // Combines the options in one run, since the summary has to report them together: 2.5 reads
    // back as "2.50 s" and 3 as "3.0 dB".
    const auto r = run ({ "synth", "voice.wav", "--seconds", "2.5", "--rate", "16000", "--sung", "--fricatives",
                          "--band-limit", "6000", "--clip", "3", "--seed", "7" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_NE (r.out.find ("(sung), 2.50 s at 16000 Hz, mono 24-bit, nothing above 6000 Hz, clipped 3.0 dB past full scale"),
               std::string::npos) << r.out;
    const auto audio = readAudio (file ("voice.wav"));
    // 2.5 s at 16000 Hz is 40000 samples.
    EXPECT_EQ (audio.length(), 40000);
    // Clipping drives the peak up to full scale, where the plain signal peaks near -6 dB, about
    // 0.5.
    EXPECT_GT (peak (audio.channels[0]), 0.99f);
}

TEST (ProgressBarTest, StaysSilentWhenTheStreamIsNotATerminal)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE (stream, nullptr);
    {
        // With no delay, silence can only come from the kind of stream, not from the run being too
        // short.
        tools::ProgressBar bar (stream, 0.0);
        EXPECT_FALSE (bar.isEnabled());
        for (int i = 0; i <= 100; ++i)
            bar.update (i / 100.0);
        bar.finish();
    }
    // Checked after the bar's scope has ended, so anything its destructor wrote would count as
    // well.
    EXPECT_EQ (std::ftell (stream), 0L);
    std::fclose (stream);

    // A null stream is accepted: the bar reports itself disabled and an update does nothing
    // harmful.
    tools::ProgressBar none (nullptr, 0.0);
    EXPECT_FALSE (none.isEnabled());
    none.update (0.5);
}

#if ! JUCE_WINDOWS
// A POSIX pseudo-terminal stands in for the user's terminal.
TEST (ProgressBarTest, DrawsOnATerminalAfterTheDelayAndClearsTheLine)
{
    int master = -1, slave = -1;
    if (::openpty (&master, &slave, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    // The stream takes over the slave descriptor, so closing the stream closes it; the master is
    // closed separately.
    std::FILE* stream = ::fdopen (slave, "w");
    ASSERT_NE (stream, nullptr);

    const auto drained = [master]
    {
        ::fcntl (master, F_SETFL, O_NONBLOCK);
        std::string text;
        char chunk[512];
        // In non-blocking mode an empty terminal makes read return -1, which ends the loop instead
        // of hanging the test.
        for (ssize_t got; (got = ::read (master, chunk, sizeof (chunk))) > 0;)
            text.append (chunk, static_cast<size_t> (got));
        return text;
    };

    {
        // A long delay: a short run shows nothing.
        tools::ProgressBar quiet (stream, 60.0);
        // Being enabled depends on the stream, not on the delay: this bar is enabled yet has drawn
        // nothing.
        EXPECT_TRUE (quiet.isEnabled());
        quiet.update (0.5);
    }
    EXPECT_TRUE (drained().empty());

    {
        tools::ProgressBar bar (stream, 0.0);
        bar.update (0.42);
        bar.finish();
    }
    const auto text = drained();
    EXPECT_NE (text.find ("42 %"), std::string::npos) << text;
    EXPECT_EQ (text.back(), '\r');  // the summary then starts on a clean line

    std::fclose (stream);
    ::close (master);
}
#endif

#ifdef LIRRA_TOOL_PATH
// The built program: exit codes and messages through the real main.
TEST (LirraProgramTest, ExitCodesAndMessagesFromTheBinary)
{
    // Standard output and error come back together, through pipes, with the line ends
    // of a Windows console program (CR LF) read as LF.
    const auto runProgram = [] (const juce::StringArray& arguments, std::string& output)
    {
        auto args = arguments;
        args.insert (0, juce::File (LIRRA_TOOL_PATH).getFullPathName());
        juce::ChildProcess program;
        output.clear();
        // The output is already cleared, so a program that fails to start gives -1 and an empty
        // text.
        if (! program.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;
        // Reads until the pipes close before waiting for the exit; a child with a full pipe would
        // otherwise block and never end.
        output = program.readAllProcessOutput().replace ("\r\n", "\n").toStdString();
        return program.waitForProcessToFinish (60000) ? static_cast<int> (program.getExitCode()) : -1;
    };

    // Non-ASCII names too: the arguments reach the program whole on every platform.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile (juce::String (juce::CharPointer_UTF8 ("lirra-bin-test-\xc3\xa9t\xc3\xa9-\xe5\xa3\xb0-"))
                                            + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    // The literal is split before "cho" because a hex escape takes in every hex digit that
    // follows, and "c" is one. The space and apostrophe also check that the path arrives as one
    // argument.
    const auto in = folder.getChildFile (juce::CharPointer_UTF8 ("voix \xc3\xa0 l'\xc3\xa9" "cho.wav")).getFullPathName();
    const auto out = folder.getChildFile ("out.wav").getFullPathName();

    std::string output;
    EXPECT_EQ (runProgram (juce::StringArray { "--help" }, output), 0);
    // The input does not exist yet, so this render must fail with a single line of output and
    // leave no output file.
    EXPECT_NE (runProgram (juce::StringArray { "render", in, out }, output), 0);
    EXPECT_EQ (std::count (output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());

    // Creates the input for the render below, so the order of these two runs matters.
    EXPECT_EQ (runProgram (juce::StringArray { "synth", in, "--seconds", "0.5" }, output), 0) << output;
    EXPECT_TRUE (juce::File (in).existsAsFile());
    EXPECT_EQ (runProgram (juce::StringArray { "render", in, out, "--set", "cpRatio=4" }, output), 0) << output;
    // Standard error is a pipe here: the summary only, no progress bar.
    EXPECT_EQ (output.find ('\r'), std::string::npos);
    EXPECT_NE (output.find ("muted blocks 0"), std::string::npos) << output;
    EXPECT_TRUE (folder.getChildFile ("out.wav").existsAsFile());

    folder.deleteRecursively();
}
#endif
} // namespace lirra::test
