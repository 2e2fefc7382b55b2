// Proves that processBlock never touches the heap: the allocation functions count
// per thread (support/AllocationCounter), and only the calls made inside
// processBlock are summed, while all sections run and parameters move every block.

#include "plugin/LirraProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"
#include "support/Waiting.h"
#include "ui/LirraEditor.h"
#include "quillkit/ParameterValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace lirra
{
namespace
{
void setNormalised (LirraProcessor& p, int index, float value)
{
    p.getParameters()[index]->setValueNotifyingHost (value);
}
} // namespace

TEST (AudioThread, ProcessBlockNeverAllocates)
{
    LirraProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.engine().meters().analyserEnabled = true;

    // A smart correction with every band in use, so the merge runs in full.
    smart::SmartCorrection correction;
    correction.active = true;
    correction.hpfHz = 110.0f;
    correction.bandCount = maxSmartBands;
    correction.bands = { SmartBand { 0, 300.0f, -3.0f, 2.0f }, SmartBand { 1, 120.0f, 2.0f, 0.7f },
                         SmartBand { 2, 9000.0f, 1.5f, 0.7f }, SmartBand { 0, 3500.0f, -2.0f, 4.0f } };
    correction.dynUsed = { true, true };
    correction.dynRange = { 2.0f, -1.0f };
    correction.dsUsed = correction.cpUsed = true;
    correction.dsRange = 2.0f;
    correction.cpThresh = -3.0f;
    correction.cpLogRatio = 0.4f;
    p.setSmartCorrection (correction, smart::CorrectionReport {});

    // Every section and every switchable stage on.
    for (auto index : { param::inHpfOn, param::eqOn, param::eqHpfOn, param::eqLpfOn, param::d1On,
                        param::d2On, param::dsOn, param::cpOn, param::cpAuto })
        setNormalised (p, index, 1.0f);

    const auto signal = test::whiteNoise (48000, 0.5f);
    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    const int blockSizes[] = { 64, 512, 1024, 17, 333 };
    const int moving[] = { param::inGain, param::inHpf, param::eqHpf, param::b1Freq, param::b2Gain,
                           param::b3Q, param::eqHighGain, param::d1Freq, param::d2Sens, param::dsFreq,
                           param::dsSens, param::cpThresh, param::cpRatio, param::cpMix, param::output,
                           param::intensity };

    long allocations = 0;
    int position = 0;
    const int blocks = 48000 * 5 / 256; // several seconds of audio
    for (int block = 0; block < blocks; ++block)
    {
        // Parameters move every block; switches and modes change now and then.
        for (int index : moving)
            setNormalised (p, index, 0.5f + 0.45f * std::sin (0.05f * static_cast<float> (block + index)));
        if (block % 40 == 0)
        {
            correction.bands[0].type = (block / 40) % 3; // type changes fade through 0 dB
            p.setSmartCorrection (correction, smart::CorrectionReport {});
            setNormalised (p, param::routing, static_cast<float> ((block / 40) % 3) * 0.5f);
            setNormalised (p, param::dsMode, static_cast<float> ((block / 40) % 3) * 0.5f);
            setNormalised (p, param::cpMode, static_cast<float> ((block / 40 + 1) % 3) * 0.5f);
            setNormalised (p, param::monitor, static_cast<float> ((block / 40) % 3) * 0.5f);
            setNormalised (p, param::inPolarity, static_cast<float> ((block / 40) % 2));
            setNormalised (p, param::bypass, (block / 40) % 5 == 4 ? 1.0f : 0.0f);
            // The level match and the loudness meter's reset, as the editor drives them.
            p.setLevelMatch ((block / 40) % 2 == 0);
            p.engine().loudness().resetRequested = true;
        }

        const int n = blockSizes[block % 5];
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, signal[static_cast<size_t> ((position + i) % 48000)]);
        position += n;

        const long before = test::allocationsOnThisThread();
        p.processBlock (buffer, midi);
        allocations += test::allocationsOnThisThread() - before;

        // Drain the analyser as the editor would, outside the audio thread's count.
        float scratch[1024];
        while (p.engine().preEqQueue().pop (scratch, 1024) > 0) {}
        while (p.engine().postEqQueue().pop (scratch, 1024) > 0) {}
    }

    EXPECT_EQ (allocations, 0);
}

TEST (AudioThread, ProcessBlockNeverAllocatesWithTheEditorOpen)
{
    // The host's audio thread plays while the editor is open on this (the message)
    // thread, its timer ticking, panels changing and knobs moving in gestures.
    LirraProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.engine().meters().analyserEnabled = true;
    for (auto index : { param::inHpfOn, param::eqOn, param::eqHpfOn, param::eqLpfOn, param::d1On, param::d2On,
                        param::dsOn, param::cpOn, param::cpAuto })
        setNormalised (p, index, 1.0f);

    auto editor = std::make_unique<LirraEditor> (p);
    editor->setVisible (true);

    std::atomic<bool> running { true };
    std::atomic<long> allocations { 0 };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&] {
        const auto signal = test::whiteNoise (48000, 0.4f);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        int position = 0;
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, signal[static_cast<size_t> ((position + i) % 48000)]);
            position += 512;
            const long before = test::allocationsOnThisThread();
            p.processBlock (buffer, midi);
            allocations += test::allocationsOnThisThread() - before;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // Every panel and band at least once, then on until the audio thread has played
    // its share of blocks beside the editor.
    auto& parameters = p.parameterState();
    const bool played = test::repeatUntil (90, [&] (int step)
    {
        editor->showPanel ((step / 15) % 6);
        editor->showBand (step % 9);
        editor->tick();
        tvn::quill::setParameterValue (parameters, "cpThresh", -40.0f + static_cast<float> (step % 30));
        tvn::quill::setParameterValue (parameters, "b2Gain", -6.0f + static_cast<float> (step % 12));
        tvn::quill::setParameterValue (parameters, "routing", static_cast<float> ((step / 10) % 3));
        // The Output panel's Match switch and loudness reset.
        if (step % 15 == 7)
        {
            editor->levelMatchButton().onClick();
            editor->loudnessView().resetButton().onClick();
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }, [&] { return blocks.load() > 100; });

    running = false;
    audio.join();
    editor.reset();

    EXPECT_TRUE (played) << "the audio thread played only " << blocks.load() << " blocks in 30 s";
    EXPECT_EQ (allocations.load(), 0);
}

TEST (AudioThread, TheCounterSeesAllocations)
{
    // Guards the test itself: an allocation inside the counted region is seen.
    static int* volatile kept = nullptr;
    static void* volatile keptRaw = nullptr;
    const long before = test::allocationsOnThisThread();
    kept = new int (3);
    keptRaw = std::malloc (16);
    const long counted = test::allocationsOnThisThread() - before;
    delete kept;
    std::free (keptRaw);
    EXPECT_EQ (counted, 2);
}
} // namespace lirra
