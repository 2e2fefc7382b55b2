#include "ToolTestSupport.h"

#include "support/Signals.h"

#include "tools/StopSignals.h"

#include <csignal>
#include <ctime>

#if ! JUCE_WINDOWS
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lirra::test
{
#if ! JUCE_WINDOWS
namespace
{
// Runs `body` in a child process (the handlers end processes) and returns its exit status.
template <typename Body>
int inChild (Body body)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        body();
        ::_exit (0);
    }
    int status = 0;
    ::waitpid (child, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -WTERMSIG (status);
}

void sleepSeconds (double seconds)
{
    timespec t { static_cast<time_t> (seconds), static_cast<long> ((seconds - static_cast<time_t> (seconds)) * 1.0e9) };
    ::nanosleep (&t, nullptr);
}

volatile std::sig_atomic_t childFlag = 0;
} // namespace
#endif

class StopSignalsTest : public ToolTest
{
};

#if ! JUCE_WINDOWS
// POSIX signals in forked children; Windows has neither.

TEST_F (StopSignalsTest, OneStopSetsTheFlagAndALaterOneEndsAtOnceWithoutItsTemporaryFile)
{
    const auto temporary = file (".lirra-00000000.tmp");
    ASSERT_TRUE (temporary.replaceWithText ("half written"));
    tools::setPendingTemporary (temporary);

    // A stop sent twice at once, as `timeout` does, is one stop: the command goes on
    // to stop by itself.
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGQUIT })
    {
        SCOPED_TRACE (signal);
        EXPECT_EQ (inChild ([signal] {
                       tools::installStopHandlers (childFlag);
                       ::raise (signal);
                       ::raise (signal);
                       ::_exit (childFlag == 1 ? 7 : 8);
                   }),
                   7);
        EXPECT_TRUE (temporary.existsAsFile());
    }

    // A closed pipe is no stop.
    EXPECT_EQ (inChild ([] {
                   tools::installStopHandlers (childFlag);
                   ::raise (SIGPIPE);
                   ::_exit (childFlag == 0 ? 7 : 8);
               }),
               7);

    // A stop that has not got through a second later ends the process and removes the file.
    EXPECT_EQ (inChild ([] {
                   tools::installStopHandlers (childFlag);
                   ::raise (SIGTERM);
                   sleepSeconds (1.2);
                   ::raise (SIGTERM);
                   ::_exit (8);
               }),
               130);
    EXPECT_FALSE (temporary.exists());
    tools::clearPendingTemporary();
}
#endif

TEST_F (StopSignalsTest, ALongOutputNameStillGetsATemporaryFile)
{
    // 250 characters are legal; the hidden temporary name must not grow past 255.
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    const auto name = juce::String::repeatedString ("a", 246) + ".wav";
    const auto r = run ({ "render", "in.wav", name });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_EQ (readAudio (file (name)).length(), 4800);
    juce::StringArray expected { name, juce::String ("in.wav") };
    expected.sort (false);
    EXPECT_EQ (folderContents(), expected);
}

#if defined(LIRRA_TOOL_PATH) && ! JUCE_WINDOWS
TEST_F (StopSignalsTest, TimeoutInAScriptLeavesNothingBehind)
{
    // `timeout` signals the render and its process group; the output goes into a pipe.
    // The alarm that ends `timeout`'s wait is raised by hand once the render has its
    // temporary file, so the stop lands mid-render however fast the machine renders.
    writeAudio (file ("long.wav"), { sine (220.0, 48000.0, 48000 * 200, 0.25f) }, 48000.0);
    const auto command = "cd \"" + folder.getFullPathName().toStdString() + "\" && { timeout 600 \"" + LIRRA_TOOL_PATH
                       + "\" render long.wav out.wav & t=$!; i=0;"
                         " until ls .lirra-*.tmp >/dev/null 2>&1; do"
                         " [ $i -ge 6000 ] && echo 'no temporary file after 30 s'; [ $i -ge 6000 ] && break;"
                         " sleep 0.005; i=$((i+1)); done;"
                         " kill -ALRM $t; wait $t; echo \"status $?\"; } 2>&1";
    std::FILE* pipe = ::popen (command.c_str(), "r");
    ASSERT_NE (pipe, nullptr);
    std::string output;
    char chunk[256];
    while (std::fgets (chunk, sizeof (chunk), pipe) != nullptr)
        output += chunk;
    ::pclose (pipe);

    ASSERT_EQ (output.find ("no temporary file"), std::string::npos) << output;
    EXPECT_NE (output.find ("status 124"), std::string::npos) << output;  // timed out
    EXPECT_NE (output.find ("interrupted; "), std::string::npos) << output;
    EXPECT_EQ (folderContents(), juce::StringArray (juce::String ("long.wav")));
}
#endif
} // namespace lirra::test
