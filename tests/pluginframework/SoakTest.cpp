// A host that does everything a host may do, for a long time: random block sizes
// including 0 and 4096, sample rates from 8 to 192 kHz, mono and stereo input,
// automation of every parameter up to its extremes, toggles, factory programs,
// Learn started and cancelled, state saved and restored, and NaN, infinite and huge
// input. A fixed-seed run by default; LIRRA_SOAK_SECONDS=n runs for n seconds.
//
// The test's own thread is the audio thread. A second thread plays the host's
// message thread: the audio loop hands it a job and waits for it, so, as in a host,
// state, program and prepare calls never overlap processBlock.

#include "plugin/LirraProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <thread>

namespace lirra
{
namespace
{
using test::stateOf;

// Runs jobs on its own thread, one at a time, and returns when the job is done.
class MessageThread
{
public:
    MessageThread() : thread ([this] { loop(); }) {}

    // Setting quit under the lock keeps the flag from changing between the loop's test of it and
    // its going to sleep, where the wake-up would be lost. The join comes before any member is
    // destroyed, as the loop uses them all.
    ~MessageThread()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Blocks until the loop has run the job and emptied pending. One thread at a time may call
    // this, since a second caller could overwrite a job not yet picked up. A job must not call
    // back in here: the mutex is held while it runs, so it would deadlock.
    void call (std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (job);
        wake.notify_all();
        // Waiting releases the mutex, which is what lets the loop take the job. Both directions
        // share this condition variable, so each side tests its own predicate on waking.
        wake.wait (lock, [this] { return pending == nullptr; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quit || pending != nullptr; });
            if (quit)
                return;
            auto job = std::move (pending);
            job();
            // A moved-from std::function has no specified value, so pending is emptied explicitly.
            // The caller waits for exactly this, and the held mutex keeps it from looking before
            // the job is over.
            pending = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> pending;
    bool quit = false;
    // Declared last so that the mutex, the condition variable and the flags exist before the loop
    // starts using them.
    std::thread thread;
};

juce::AudioProcessor::BusesLayout layoutWithInput (const juce::AudioChannelSet& input)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}

// Three of these count failures and must end at zero: allocatingBlocks, unsafeSamples and
// inexactRoundTrips. The rest show how much work was done, so that a run that exercised nothing
// cannot pass.
struct Totals
{
    long blocks = 0;
    // Counts sample frames: a block of 512 adds 512, not 1024, although both channels are checked.
    long samples = 0;
    long allocatingBlocks = 0;
    long unsafeSamples = 0;
    long roundTrips = 0;
    long inexactRoundTrips = 0;
    long prepares = 0;
    long layoutChanges = 0;
    long programs = 0;
    long learnStarts = 0;
};

class HostAbuse
{
public:
    // All random choices come from this one seeded generator, so the same seed repeats the same
    // sequence with a given standard library. The processor is prepared for 4096 samples, the
    // largest block that blockSize() returns.
    explicit HostAbuse (unsigned seed) : random (seed)
    {
        messageThread.call ([this] { processor.prepareToPlay (sampleRate, 4096); });
    }

    ~HostAbuse()
    {
        messageThread.call ([this] { processor.releaseResources(); });
    }

    void runBlock()
    {
        if (chance (0.02))
            hostEvent();

        automate();
        const int n = blockSize();
        fillInput (n);

        // The counter is read right before and right after processBlock, so allocations made by
        // events, automation or filling the input do not count against the audio code.
        const long before = test::allocationsOnThisThread();
        processor.processBlock (buffer, midi);
        if (test::allocationsOnThisThread() != before)
            ++totals.allocatingBlocks;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float y = buffer.getSample (ch, i);
                // The isfinite test is needed for NaN, because any comparison with NaN is false
                // and the limit alone would let it through.
                if (! std::isfinite (y) || std::abs (y) > 8.0f)
                    ++totals.unsafeSamples;
            }

        ++totals.blocks;
        totals.samples += n;
    }

    Totals totals;

private:
    bool chance (double p) { return std::uniform_real_distribution<double> (0.0, 1.0) (random) < p; }
    int integer (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
    float unit() { return std::uniform_real_distribution<float> (0.0f, 1.0f) (random); }

    // One draw in ten gives an empty block, one in ten the full 4096, three in ten a power of two
    // from 1 to 4096, and the other half any size from 1 to 4096.
    int blockSize()
    {
        // Hosts mostly use fixed powers of two, but any size up to the maximum happens.
        const int kind = integer (0, 9);
        if (kind == 0)
            return 0;
        if (kind == 1)
            return 4096;
        if (kind < 5)
            return 1 << integer (0, 12);
        return integer (1, 4096);
    }

    void automate()
    {
        auto& params = processor.getParameters();
        const int count = params.size();

        // Now and then every parameter jumps to one extreme at once.
        if (chance (0.01))
        {
            const float edge = chance (0.5) ? 0.0f : 1.0f;
            for (auto* p : params)
                p->setValueNotifyingHost (edge);
            // Returning here keeps the random writes and toggles below from moving any parameter
            // off the extreme in this block.
            return;
        }

        for (int k = integer (1, 8); k > 0; --k)
        {
            const int kind = integer (0, 3);
            // A quarter of the writes go to 0 and a quarter to 1, since a uniform draw would
            // hardly ever land on the exact ends.
            const float v = kind == 0 ? 0.0f : kind == 1 ? 1.0f : unit();
            params[integer (0, count - 1)]->setValueNotifyingHost (v);
        }

        // Routing, monitor and bypass toggle more often than the rest.
        if (chance (0.05))
            setNormalised ("routing", static_cast<float> (integer (0, 2)) * 0.5f);
        // The draws 0, 1 and 2 become the normalised values 0, 0.5 and 1.
        if (chance (0.05))
            setNormalised ("monitor", static_cast<float> (integer (0, 2)) * 0.5f);
        if (chance (0.05))
            setNormalised ("bypass", chance (0.5) ? 1.0f : 0.0f);
    }

    void setNormalised (const char* id, float value)
    {
        if (auto* p = processor.parameterState().getParameter (id))
            p->setValueNotifyingHost (value);
    }

    void fillInput (int n)
    {
        // The last argument keeps the storage already allocated when the size shrinks. Old
        // contents are neither kept nor cleared, which is fine because the loop below writes each
        // sample.
        buffer.setSize (2, n, false, false, true);
        // Tone and noise together peak at 0.85 of the amplitude: about 0.43 normally and 34 when
        // loud, far beyond the 8 allowed at the output.
        const float amplitude = chance (0.05) ? 40.0f : 0.5f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                // The phase runs on from the first channel into the second, so both carry the 220
                // Hz tone but n steps apart.
                phase += 2.0 * 3.14159265358979 * 220.0 / sampleRate;
                const auto tone = static_cast<float> (std::sin (phase));
                buffer.setSample (ch, i, amplitude * (0.7f * tone + 0.3f * (unit() - 0.5f)));
            }

        // An empty block must leave here, because the index range 0 to n - 1 below would be
        // invalid.
        if (n == 0 || ! chance (0.04))
            return;

        // Poison: a few samples, or a whole block, of NaN, infinity, huge values or denormals.
        const float poisons[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 3.0e38f, -1.0e30f, 1.0e-40f };
        const float poison = poisons[integer (0, 5)];
        if (chance (0.2))
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), poison, n);
            return;
        }
        for (int k = integer (1, 4); k > 0; --k)
            buffer.setSample (integer (0, 1), integer (0, n - 1), poison);
    }

    // Runs before about one block in fifty, so a fixed run of 60000 blocks brings some 1200
    // events: roughly 170 for each of the seven draws, and twice that for state round trips, which
    // own two.
    void hostEvent()
    {
        switch (integer (0, 6))
        {
            case 0:
            {
                // A new sample rate, sometimes after releasing resources as hosts do.
                const double rates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0,
                                         48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
                sampleRate = rates[integer (0, 10)];
                const bool release = chance (0.5);
                messageThread.call ([this, release]
                {
                    if (release)
                        processor.releaseResources();
                    processor.prepareToPlay (sampleRate, 4096);
                });
                ++totals.prepares;
                break;
            }
            case 1:
            {
                const auto input = chance (0.5) ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                messageThread.call ([this, input]
                {
                    // The layout changes only between a release and a new prepare. The output
                    // stays stereo even with mono input, so the two-channel buffer fits both
                    // layouts.
                    processor.releaseResources();
                    EXPECT_TRUE (processor.setBusesLayout (layoutWithInput (input)));
                    processor.prepareToPlay (sampleRate, 4096);
                });
                ++totals.layoutChanges;
                break;
            }
            case 2:
            case 3:
                messageThread.call ([this] { stateRoundTrip(); });
                break;
            case 4:
            {
                const int index = integer (0, processor.getNumPrograms() - 1);
                messageThread.call ([this, index] { processor.setCurrentProgram (index); });
                ++totals.programs;
                break;
            }
            case 5:
                messageThread.call ([this]
                {
                    if (learning)
                        processor.cancelLearn();
                    else
                        processor.startLearn();
                });
                // The flag flips only after the job has returned, so the job and this count see
                // the same old value: false means Learn was just started and adds one.
                totals.learnStarts += learning ? 0 : 1;
                learning = ! learning;
                break;
            default:
                messageThread.call ([this] { changeCorrection(); });
                break;
        }
    }

    // Saves, proves the saved bytes rebuild exactly the same state in a fresh
    // processor, and restores them into this one.
    void stateRoundTrip()
    {
        const auto saved = stateOf (processor);
        {
            // This processor is never prepared, so the state has to survive without a sample rate
            // having been set. The comparison is byte for byte.
            LirraProcessor fresh;
            fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
            if (stateOf (fresh) != saved)
                ++totals.inexactRoundTrips;
        }
        processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        ++totals.roundTrips;
    }

    // Draws from the generator on the message thread, which is sound because the audio loop is
    // blocked in call() meanwhile.
    void changeCorrection()
    {
        if (chance (0.3))
        {
            processor.clearSmartCorrection();
            return;
        }

        smart::SmartCorrection c;
        c.active = true;
        c.hpfHz = unit() * 400.0f;
        c.bandCount = integer (0, maxSmartBands);
        // Fills all the bands, also those past bandCount. Braces evaluate left to right, so the
        // draws keep a fixed order. A draw of 0.25 gives a third value of 0.25 * 24 - 12 = -6.
        for (auto& b : c.bands)
            b = SmartBand { integer (0, 2), 20.0f + unit() * 19980.0f, unit() * 24.0f - 12.0f, 0.3f + unit() * 11.7f };
        c.dynUsed = { chance (0.5), chance (0.5) };
        c.dynRange = { unit() * 24.0f - 12.0f, unit() * 24.0f - 12.0f };
        c.dsUsed = chance (0.5);
        c.dsRange = unit() * 24.0f - 12.0f;
        c.cpUsed = chance (0.5);
        c.cpThresh = unit() * 120.0f - 60.0f;
        c.cpLogRatio = unit() * 6.0f - 3.0f;

        smart::CorrectionReport report;
        report.summary = "Soak " + juce::String (totals.blocks);
        processor.setSmartCorrection (c, report);
    }

    std::mt19937 random;
    // Declared before the processor and so destroyed after it.
    MessageThread messageThread;
    LirraProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 4096 };
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    double phase = 0.0;
    // What this host last asked for, not what the processor reports.
    bool learning = false;
};
} // namespace

TEST (Soak, ProcessorSurvivesHostAbuse)
{
    const char* requested = std::getenv ("LIRRA_SOAK_SECONDS");
    // An unset variable or text that is not a number gives 0, which selects the fixed run.
    const double seconds = requested != nullptr ? std::atof (requested) : 0.0;
    // The block sizes average about 1620 samples, and 60000 times that is some 97 million.
    constexpr long fixedBlocks = 60000; // about 100 million samples

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [start]
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };

    Totals totals;
    {
        HostAbuse host (20261221u);
        while (seconds > 0.0 ? elapsed() < seconds : host.totals.blocks < fixedBlocks)
            host.runBlock();
        // Copied out because the host is destroyed at the end of this scope, before the results
        // are printed and checked.
        totals = host.totals;
    }

    std::printf ("soak: %ld blocks, %ld samples in %.1f s; %ld prepares, %ld layout changes, "
                 "%ld programs, %ld Learn starts, %ld state round trips\n",
                 totals.blocks, totals.samples, elapsed(), totals.prepares, totals.layoutChanges,
                 totals.programs, totals.learnStarts, totals.roundTrips);

    EXPECT_EQ (totals.unsafeSamples, 0) << "output samples not finite or beyond +-8";
    EXPECT_EQ (totals.allocatingBlocks, 0) << "blocks that allocated on the audio thread";
    EXPECT_EQ (totals.inexactRoundTrips, 0) << "state round trips through a fresh processor that changed the bytes";
    EXPECT_GT (totals.prepares, 0);
    EXPECT_GT (totals.layoutChanges, 0);
    EXPECT_GT (totals.roundTrips, 0);
    EXPECT_GT (totals.programs, 0);
    EXPECT_GT (totals.learnStarts, 0);
}
} // namespace lirra
