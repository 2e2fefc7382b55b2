// The tool given pipes and devices for files, a disk that fills while the output is
// closed, and a stop while it waits on an input: it refuses, reports and ends, and
// an older output stays as it was.

#include "ToolTestSupport.h"

#include "support/Signals.h"
#include "support/Waiting.h"
#include "tools/CheckedOutputStream.h"
#include "tools/InputAudio.h"
#include "tools/StopSignals.h"

#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <vector>

#if ! JUCE_WINDOWS
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace lirra::test
{
#if ! JUCE_WINDOWS
namespace
{
volatile std::sig_atomic_t childFlag = 0;

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}
} // namespace

class HostileInputTest : public ToolTest
{
protected:
    void makeFifo (const juce::String& name)
    {
        ASSERT_EQ (::mkfifo (file (name).getFullPathName().toRawUTF8(), 0600), 0);
        fifos.add (file (name));
    }

    // The command in process, failed rather than hung when it blocks on a pipe: the
    // pipes' other ends are then opened to let it go.
    Run runWithDeadline (const juce::StringArray& args)
    {
        auto running = std::async (std::launch::async, [this, args] { return run (args); });
        if (running.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
        {
            ADD_FAILURE() << args.joinIntoString (" ").toStdString() << " blocked";
            for (const auto& fifo : fifos)
                if (const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                    ::close (fd);
        }
        return running.get();
    }

    juce::Array<juce::File> fifos;
};

// /dev/zero as a preset aborted at 3.9 GB; a pipe for an input or a preset blocked for ever.
TEST_F (HostileInputTest, PipesAndDevicesAreRefusedAsInputsAndPresets)
{
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 4800, 0.25f) }, 48000.0);
    makeFifo ("pipe.wav");
    makeFifo ("pipe.qmpreset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("zero.wav"), true));

    struct Case
    {
        const char* what;
        juce::StringArray args;
        std::string message;
    };
    const Case cases[] = {
        { "a pipe to render", { "render", "pipe.wav", "out.wav" }, "is not a regular file" },
        { "a device to render", { "render", "/dev/zero", "out.wav" }, "is not a regular file" },
        { "a link to a device", { "render", "zero.wav", "out.wav" }, "is not a regular file" },
        { "a pipe to learn from", { "learn", "pipe.wav" }, "is not a regular file" },
        { "a device as the preset", { "render", "in.wav", "out.wav", "--preset", "/dev/zero" },
          "Not a regular file (a pipe or device is never read)" },
        { "a pipe as the preset", { "render", "in.wav", "out.wav", "--preset", "pipe.qmpreset" },
          "Not a regular file (a pipe or device is never read)" },
    };
    for (const auto& c : cases)
    {
        const auto r = runWithDeadline (c.args);
        EXPECT_EQ (r.exitCode, tools::exitFailure) << c.what;
        EXPECT_TRUE (contains (r.err, c.message)) << c.what << ": " << r.err;
        EXPECT_FALSE (file ("out.wav").exists()) << c.what;
    }
}

// Every write can succeed while the last block and the header, written as the output
// closes, find the disk full: that render said it succeeded and replaced the old
// output with a truncated file.
TEST_F (HostileInputTest, AFullDiskAtTheLastFlushFailsAndKeepsTheOldOutput)
{
    const auto mountPoint = file ("small");
    ASSERT_TRUE (mountPoint.createDirectory());
    if (::mount ("tmpfs", mountPoint.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    struct Unmount
    {
        juce::File point;
        ~Unmount() { ::umount (point.getFullPathName().toRawUTF8()); }
    } unmount { mountPoint };

    // The whole output (2000 stereo 24-bit frames, 12 KB) fits the streams' buffers, so
    // nothing reaches the disk before the output is closed; 4 KB are free.
    writeAudio (file ("in.wav"), { sine (300.0, 48000.0, 2000, 0.25f) }, 48000.0);
    const auto old = mountPoint.getChildFile ("out.wav");
    ASSERT_TRUE (old.replaceWithText ("the old output"));
    juce::MemoryBlock filler;
    filler.setSize (56 * 1024, true);
    ASSERT_TRUE (mountPoint.getChildFile ("filler").replaceWithData (filler.getData(), filler.getSize()));

    const auto r = run ({ "render", "in.wav", "small/out.wav" });
    EXPECT_EQ (r.exitCode, tools::exitFailure) << r.out;
    EXPECT_TRUE (contains (r.err, "(disk full?)")) << r.err;
    EXPECT_TRUE (r.out.empty()) << r.out;  // no summary
    EXPECT_EQ (old.loadFileAsString(), "the old output");
    juce::StringArray left;
    for (const auto& f : mountPoint.findChildFiles (juce::File::findFiles, false))
        left.add (f.getFileName());
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "filler", "out.wav" }));
}

// The stream itself, on a device whose every write fails for lack of space.
TEST_F (HostileInputTest, TheOutputStreamReportsAFailureItsOwnerWouldDrop)
{
    const struct
    {
        const char* what;
        juce::File target;
        bool failed;
    } cases[] = {
        { "a full device", juce::File ("/dev/full"), true },
        { "a plain file", file ("plain.bin"), false },
    };
    for (const auto& c : cases)
    {
        bool failed = false;
        {
            tools::CheckedOutputStream checked (c.target, failed);
            ASSERT_TRUE (checked.openedOk()) << c.what;
            EXPECT_TRUE (checked.write ("buffered", 8)) << c.what;  // held in the buffer
            EXPECT_FALSE (failed) << c.what;
        }
        EXPECT_EQ (failed, c.failed) << c.what;
    }
}

// The first stop only set a flag, and an open() waiting for a pipe's writer started
// again: `timeout` could not end the tool.
TEST_F (HostileInputTest, OneStopEndsTheToolWhileItWaitsBeforeItsOutput)
{
    makeFifo ("wait.wav");
    const auto path = file ("wait.wav").getFullPathName().toStdString();

    int ready[2];
    ASSERT_EQ (::pipe (ready), 0);
    const pid_t child = ::fork();
    if (child == 0)
    {
        tools::installStopHandlers (childFlag);
        tools::setStopEndsAtOnce (true);
        [[maybe_unused]] const auto said = ::write (ready[1], "r", 1);
        const int fd = ::open (path.c_str(), O_RDONLY);  // no writer: waits
        ::_exit (fd >= 0 ? 3 : 4);
    }
    ::close (ready[1]);
    char byte = 0;
    ASSERT_EQ (::read (ready[0], &byte, 1), 1);
    ::close (ready[0]);
    ASSERT_EQ (::kill (child, SIGTERM), 0);

    int status = 0;
    const bool ended = waitFor ([&] { return ::waitpid (child, &status, WNOHANG) == child; }, 5000);
    if (! ended)
    {
        ::kill (child, SIGKILL);
        ::waitpid (child, &status, 0);
    }
    ASSERT_TRUE (ended) << "one stop did not end the waiting tool within 5 s";
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), tools::exitInterrupted);
}

namespace
{
// A 16-bit WAV file whose header claims `channels`, as a 16-bit field.
juce::MemoryBlock wavClaimingChannels (int channels)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + 4800);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (static_cast<short> (channels));
    out.writeInt (48000);
    out.writeInt (96000);
    out.writeShort (2);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (4800);
    for (int i = 0; i < 4800; ++i)
        out.writeByte (static_cast<char> (i * 7));
    return out.getMemoryBlock();
}

void writeFloatWav (const juce::File& target, const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    buffer.copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace

// "4294967295 channels" for a header claiming -1; "-inf" for silence, "inf" for a
// file holding infinities.
TEST_F (HostileInputTest, RefusalsAndTheSummaryPrintOnlySensibleNumbers)
{
    const auto impossible = wavClaimingChannels (-1);
    ASSERT_TRUE (file ("minus.wav").replaceWithData (impossible.getData(), impossible.getSize()));
    const auto refused = run ({ "render", "minus.wav", "out.wav" });
    EXPECT_EQ (refused.exitCode, tools::exitFailure);
    EXPECT_FALSE (contains (refused.err, "4294967295")) << refused.err;
    EXPECT_TRUE (contains (refused.err, "an impossible channel count; mono or stereo files only")) << refused.err;

    const auto six = wavClaimingChannels (6);
    ASSERT_TRUE (file ("six.wav").replaceWithData (six.getData(), six.getSize()));
    EXPECT_TRUE (contains (run ({ "render", "six.wav", "out.wav" }).err, "has 6 channels; mono or stereo files only"));

    auto withInfinity = sine (300.0, 48000.0, 4800, 0.5f);
    withInfinity[1000] = std::numeric_limits<float>::infinity();
    withInfinity[1001] = -std::numeric_limits<float>::infinity();
    writeFloatWav (file ("inf.wav"), withInfinity);
    writeFloatWav (file ("silent.wav"), std::vector<float> (4800, 0.0f));

    struct Case { const char* input; const char* inPeak; };
    for (const auto& c : { Case { "inf.wav", "in peak -6.0 dBFS" }, Case { "silent.wav", "in peak -120.0 dBFS, out peak -120.0 dBFS" } })
    {
        const auto r = run ({ "render", c.input, "out.wav" });
        EXPECT_EQ (r.exitCode, 0) << c.input << ": " << r.err;
        EXPECT_TRUE (contains (r.out, c.inPeak)) << c.input << ": " << r.out;
        EXPECT_FALSE (contains (r.out, "inf")) << c.input << ": " << r.out;
    }
}

namespace
{
// The byte offsets of the frame sync codes (fixed block size) after the metadata.
std::vector<size_t> flacFrameStarts (const juce::MemoryBlock& bytes)
{
    const auto* b = static_cast<const unsigned char*> (bytes.getData());
    size_t at = 4;
    while (at + 4 <= bytes.getSize())
    {
        const bool last = (b[at] & 0x80) != 0;
        at += 4 + ((size_t (b[at + 1]) << 16) | (size_t (b[at + 2]) << 8) | size_t (b[at + 3]));
        if (last)
            break;
    }
    std::vector<size_t> starts;
    for (size_t i = at; i + 1 < bytes.getSize(); ++i)
        if (b[i] == 0xff && b[i + 1] == 0xf8)
            starts.push_back (i);
    return starts;
}
} // namespace

// A damaged frame header made the decoder drop the frame; the framework's reader then
// put every later frame one frame early, and the file seemed to end early (0.44 of
// 3.00 s). A frame whose data fails its checksum was read as silence unreported.
TEST_F (HostileInputTest, DamagedFlacFramesReadAsSilenceInTheirPlace)
{
    constexpr int length = 3 * 48000;
    const auto tone = sine (440.0, 48000.0, length, 0.5f);
    writeAudio (file ("good.flac"), { tone }, 48000.0);
    juce::MemoryBlock good;
    ASSERT_TRUE (file ("good.flac").loadFileAsData (good));
    const auto starts = flacFrameStarts (good);
    ASSERT_GT (starts.size(), 20u);

    struct Case { const char* what; size_t from; size_t bytes; };
    for (const auto& c : { Case { "a damaged header", starts[10] + 2, 3 },
                           Case { "damaged data", starts[10] + 200, 64 },
                           Case { "two damaged headers", starts[5] + 2, 3 } })
    {
        auto damaged = good;
        auto* b = static_cast<unsigned char*> (damaged.getData());
        for (size_t i = c.from; i < c.from + c.bytes; ++i)
            b[i] ^= 0x5a;
        if (juce::String (c.what) == "two damaged headers")
            for (size_t i = starts[15] + 2; i < starts[15] + 5; ++i)
                b[i] ^= 0x5a;
        ASSERT_TRUE (file ("bad.flac").replaceWithData (damaged.getData(), damaged.getSize()));

        juce::String error;
        auto input = tools::InputAudio::open (file ("bad.flac"), error);
        ASSERT_NE (input, nullptr) << c.what << ": " << error;
        juce::AudioBuffer<float> block (1, 4800);
        int wrong = 0, silent = 0;
        for (juce::int64 position = 0; position < length; position += 4800)
        {
            ASSERT_EQ (input->read (block, 4800, position), 4800) << c.what << " at " << position;
            for (int i = 0; i < 4800; ++i)
            {
                const float x = block.getSample (0, i);
                if (x == 0.0f)
                    ++silent;
                else if (std::abs (x - tone[static_cast<size_t> (position + i)]) > 1.0e-4f)
                    ++wrong;
            }
        }
        // Out of sequence, the reader seeks, and lands where the samples are.
        for (const juce::int64 position : { juce::int64 (96000), juce::int64 (1234), juce::int64 (length - 4800) })
        {
            ASSERT_EQ (input->read (block, 4800, position), 4800) << c.what << " at " << position;
            for (int i = 0; i < 4800; i += 97)
                if (block.getSample (0, i) != 0.0f)
                    EXPECT_NEAR (block.getSample (0, i), tone[static_cast<size_t> (position + i)], 1.0e-4f) << c.what << " at " << position + i;
        }
        EXPECT_FALSE (input->endedEarly()) << c.what << ": " << input->describeShortfall();
        EXPECT_EQ (wrong, 0) << c.what << ": samples out of place";
        EXPECT_GT (input->getDamagedSamples(), 0) << c.what;
        EXPECT_LE (input->getDamagedSamples(), silent) << c.what;
        EXPECT_LE (silent, 2 * 8192 + 16) << c.what;  // a frame or two, and the sine's own zeros
        EXPECT_TRUE (input->describeDamage().contains ("were read as silence where they belong")) << c.what;

        const auto r = run ({ "render", "bad.flac", "out.wav" });
        EXPECT_EQ (r.exitCode, 0) << c.what << ": " << r.err;
        EXPECT_TRUE (contains (r.err, "damaged frame")) << c.what << ": " << r.err;
        EXPECT_FALSE (contains (r.err, "ends early")) << c.what << ": " << r.err;
        EXPECT_EQ (readAudio (file ("out.wav")).length(), length) << c.what;
    }
}

// A header claiming an enormous length: every real sample is still read.
TEST_F (HostileInputTest, AFlacClaimingAnEnormousLengthKeepsItsLastSamples)
{
    constexpr int length = 48000 + 333;
    auto tone = sine (440.0, 48000.0, length, 0.5f);
    tone.back() = 0.25f;  // the last sample is not silence
    writeAudio (file ("good.flac"), { tone }, 48000.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("good.flac").loadFileAsData (bytes));
    auto* b = static_cast<unsigned char*> (bytes.getData());
    b[8 + 13] |= 0x0f;  // the total sample count: 36 bits set
    for (int i = 14; i < 18; ++i)
        b[8 + i] = 0xff;
    ASSERT_TRUE (file ("huge.flac").replaceWithData (bytes.getData(), bytes.getSize()));

    const auto r = run ({ "render", "huge.flac", "out.wav" });
    ASSERT_EQ (r.exitCode, 0) << r.err;
    EXPECT_TRUE (contains (r.err, "(" + std::to_string (length) + " samples)")) << r.err;
    EXPECT_EQ (readAudio (file ("out.wav")).length(), length);
}
#endif
} // namespace lirra::test
