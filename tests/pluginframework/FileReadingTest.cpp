// Every file the product reads whole is read by one rule: regular files only, at
// most the limit plus one byte, whatever size the file reports.

// Pipes, devices and links: POSIX only.
#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
#include "pluginframework/FileReading.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using tvn::FileRead;

// Runs the read on a thread of its own and fails, rather than hangs, when it blocks:
// a reader stuck opening the pipe is then let go by opening its other end.
FileRead readWithDeadline (const juce::File& file, juce::int64 limit, juce::MemoryBlock& bytes)
{
    auto read = std::async (std::launch::async, [&] { return tvn::readRegularFile (file, limit, bytes); });
    if (read.wait_for (std::chrono::seconds (5)) == std::future_status::ready)
        return read.get();

    ADD_FAILURE() << "the read of " << file.getFullPathName() << " blocked";
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close (fd);
    return read.get();
}

TEST (FileReading, OnlyRegularFilesAreReadAndNoFurtherThanTheLimit)
{
    lirra::test::ScratchFolder scratch ("lirra-file-reading-");
    const auto regular = scratch.child ("ten.bin");
    ASSERT_TRUE (regular.replaceWithText ("0123456789"));
    const auto fifo = scratch.child ("pipe.xml");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto linkToZero = scratch.child ("zero.xml");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (linkToZero, true));
    const auto linkToRegular = scratch.child ("link.bin");
    ASSERT_TRUE (regular.createSymbolicLink (linkToRegular, true));

    const struct
    {
        const char* what;
        juce::File file;
        juce::int64 limit;
        FileRead expected;
        size_t size;
    } cases[] = {
        { "under the limit", regular, 11, FileRead::ok, 10 },
        { "exactly the limit", regular, 10, FileRead::ok, 10 },
        { "one byte over", regular, 9, FileRead::tooLarge, 0 },
        { "through a link", linkToRegular, 10, FileRead::ok, 10 },
        { "a device that never ends", juce::File ("/dev/zero"), 1 << 20, FileRead::notRegular, 0 },
        { "a link to that device", linkToZero, 1 << 20, FileRead::notRegular, 0 },
        { "a pipe nobody writes", fifo, 1 << 20, FileRead::notRegular, 0 },
        { "a folder", scratch.get(), 1 << 20, FileRead::notRegular, 0 },
        { "a missing file", scratch.child ("missing"), 1 << 20, FileRead::missing, 0 },
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock bytes ("left over", 9);
        EXPECT_EQ (readWithDeadline (c.file, c.limit, bytes), c.expected) << c.what;
        EXPECT_EQ (bytes.getSize(), c.size) << c.what;
    }
}

// A file that reports no size (as /proc files do) is still read as far as it goes.
TEST (FileReading, TheReadsDecideNotTheReportedSize)
{
    const juce::File status ("/proc/self/status");
    if (! status.existsAsFile())
        GTEST_SKIP() << "no /proc here";
    ASSERT_EQ (status.getSize(), 0);

    juce::MemoryBlock bytes;
    EXPECT_EQ (tvn::readRegularFile (status, 1 << 20, bytes), FileRead::ok);
    EXPECT_GT (bytes.getSize(), 0u);
    EXPECT_EQ (tvn::readRegularFile (status, 8, bytes), FileRead::tooLarge);
}
} // namespace
#endif
