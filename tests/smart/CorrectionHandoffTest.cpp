/*
 * Exercises the handoff that passes correction records from a publishing thread to a reading one.
 * Each test record derives its fields from a single number, so a reader can tell from the record
 * alone which publication it got and whether it was mixed from two. Single-threaded tests fix the
 * take semantics first: the newest record wins, and a take with nothing new returns false and
 * leaves the caller's record alone. The last test then runs a writer and a reader together and
 * checks for torn records, order, the final record and allocations in the take.
 */
#include "smart/CorrectionHandoff.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

using lirra::test::allocationsOnThisThread;

namespace lirra
{
namespace
{
// Record number k in every field, so a record mixed from two publications shows.
smart::SmartCorrection numbered (int k)
{
    // The numbers stay small enough for a float to hold them and the half steps exactly, so
    // records can be compared with plain equality.
    const auto f = static_cast<float> (k);
    smart::SmartCorrection c;
    c.active = (k % 2) == 1;
    c.hpfHz = f;
    // Different divisors make neighbouring numbers differ in several fields. For k = 7 the record
    // is active with a band count of 2, and band 0 is { 1, 7, -7, 14 }.
    c.bandCount = k % 5;
    // Fills all four bands whatever the band count says, so a mix in an unused band shows as well.
    for (int i = 0; i < 4; ++i)
        c.bands[static_cast<size_t> (i)] = { k % 3, f + static_cast<float> (i), -f, 2.0f * f + static_cast<float> (i) };
    c.dynUsed = { (k % 2) == 0, (k % 3) == 0 };
    c.dynRange = { f + 0.5f, f + 1.5f };
    c.dsUsed = (k % 4) == 0;
    c.dsRange = f + 2.5f;
    c.cpUsed = (k % 5) == 0;
    c.cpThresh = -f;
    c.cpLogRatio = f + 3.5f;
    return c;
}

// The number of a complete record, or -1 when its fields disagree.
int recordNumber (const smart::SmartCorrection& c)
{
    // The high-pass field carries k unchanged; the whole record is rebuilt from it and compared
    // with what arrived.
    const int k = static_cast<int> (c.hpfHz);
    const auto expected = numbered (k);
    bool same = c.active == expected.active && c.hpfHz == expected.hpfHz
             && c.bandCount == expected.bandCount && c.dynUsed == expected.dynUsed
             && c.dynRange == expected.dynRange && c.dsUsed == expected.dsUsed
             && c.dsRange == expected.dsRange && c.cpUsed == expected.cpUsed
             && c.cpThresh == expected.cpThresh && c.cpLogRatio == expected.cpLogRatio;
    for (size_t i = 0; i < 4; ++i)
        same = same && c.bands[i].type == expected.bands[i].type && c.bands[i].hz == expected.bands[i].hz
                    && c.bands[i].db == expected.bands[i].db && c.bands[i].q == expected.bands[i].q;
    return same ? k : -1;
}

TEST (CorrectionHandoff, AllocationCounterSeesAllocations)
{
    // Guards the "allocates nothing" checks against a counter that never counts.
    const long before = allocationsOnThisThread();
    auto block = std::make_unique<smart::SmartCorrection>();
    EXPECT_GT (allocationsOnThisThread(), before);
    EXPECT_FALSE (block->active);
}

TEST (CorrectionHandoff, NothingToTakeAtFirst)
{
    smart::CorrectionHandoff handoff;
    // Starts from a recognisable record, which shows that an unsuccessful take does not write to
    // it.
    smart::SmartCorrection working = numbered (7);
    EXPECT_FALSE (handoff.takePublishedCorrection (working));
    EXPECT_EQ (recordNumber (working), 7);
}

TEST (CorrectionHandoff, TakesOnlyTheLatestOfSeveralPublications)
{
    smart::CorrectionHandoff handoff;
    smart::SmartCorrection working;

    // Nothing is taken between these calls, so publishing must not wait for the reader; on a
    // single thread that would hang.
    handoff.publish (numbered (1));
    handoff.publish (numbered (2));
    handoff.publish (numbered (3));

    EXPECT_TRUE (handoff.takePublishedCorrection (working));
    EXPECT_EQ (recordNumber (working), 3);
    // A record is handed over once; the second take reports nothing new and the earlier record
    // stays in place.
    EXPECT_FALSE (handoff.takePublishedCorrection (working));
    EXPECT_EQ (recordNumber (working), 3);

    // Alternate publish and take for a while: every slot gets reused.
    for (int k = 4; k < 40; ++k)
    {
        // For k = 6 this publishes 6 and then 7, so the take must give 7 and the loop goes on with
        // 8.
        handoff.publish (numbered (k));
        if (k % 3 == 0)
            handoff.publish (numbered (++k));
        ASSERT_TRUE (handoff.takePublishedCorrection (working));
        ASSERT_EQ (recordNumber (working), k);
    }
}

TEST (CorrectionHandoff, ReaderSeesOnlyCompleteRecordsAndEndsWithTheLast)
{
    constexpr int publications = 50000;
    smart::CorrectionHandoff handoff;
    std::atomic<bool> writerDone { false };
    std::atomic<int> takesSoFar { 0 };

    std::thread writer ([&] {
        for (int k = 1; k <= publications; ++k)
        {
            handoff.publish (numbered (k));
            if (k % 512 == 0)
                std::this_thread::yield();

            // On a busy machine the reader may not run at all before the writer ends;
            // now and then wait for it to take something, so the two really overlap.
            if (k % 5000 == 0)
            {
                // Waits until the reader's count moves, for at most five seconds, so a stalled
                // reader cannot hang the writer.
                const int seen = takesSoFar.load();
                const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds (5);
                while (takesSoFar.load() == seen && std::chrono::steady_clock::now() < patience)
                    std::this_thread::yield();
            }
        }
        // Set after the last publish, so a reader that sees true knows the final record is already
        // there.
        writerDone = true;
    });

    // Plain variables are enough here: the reader thread alone changes them, and the checks run
    // after it has been joined.
    int torn = 0, wentBack = 0, takes = 0, last = 0;
    long readerAllocations = 0;

    std::thread reader ([&] {
        smart::SmartCorrection working;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        for (;;)
        {
            // The flag must be read before the take. Read afterwards, it could turn true just
            // after an empty take, and the loop would end without the final record.
            const bool finished = writerDone.load();
            // Just the take lies between the two counter readings, so building the comparison
            // record later does not count.
            const long before = allocationsOnThisThread();
            const bool took = handoff.takePublishedCorrection (working);
            readerAllocations += allocationsOnThisThread() - before;

            if (took)
            {
                ++takes;
                takesSoFar.store (takes);
                const int k = recordNumber (working);
                // Skipped numbers are fine, since newer publications replace older ones, but the
                // sequence must rise. After 10, a 14 is accepted, while another 10 or a 9 counts
                // as going back.
                if (k < 0)
                    ++torn;
                else if (k <= last)
                    ++wentBack;
                else
                    last = k;
            }
            // Once the writer has finished, one more take sees its final record.
            if (finished || std::chrono::steady_clock::now() > deadline)
                break;
        }
    });

    writer.join();
    reader.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (wentBack, 0);
    EXPECT_EQ (last, publications);
    // One take at the very end would satisfy the checks above; more than one shows that the reader
    // also ran before that.
    EXPECT_GT (takes, 1);
    EXPECT_EQ (readerAllocations, 0);
}
} // namespace
} // namespace lirra
