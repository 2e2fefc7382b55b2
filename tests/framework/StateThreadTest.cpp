// The host saves (and restores) the state on a thread of its own while the message
// thread changes what the product keeps in the state tree. Run under ThreadSanitizer
// (scripts/sanitize.sh thread) this shows the tree is never read and changed at once.

#include "framework/presets/PresetManager.h"
#include "plugin/LirraProcessor.h"
#include "support/ProcessorState.h"
#include "ui/LirraEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace lirra
{
namespace
{
using test::restoreState;
using test::stateOf;

SmartCorrection correctionAt (float hpfHz)
{
    SmartCorrection c;
    c.active = true;
    c.hpfHz = hpfHz;
    c.bandCount = 1;
    c.bands[0] = { 0, 320.0f, -3.0f, 2.0f };
    return c;
}

CorrectionReport reportFor (int round)
{
    CorrectionReport r;
    r.titles = { "Round " + juce::String (round) };
    r.summary = "Summary " + juce::String (round);
    return r;
}

bool isStateBlock (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    return xml != nullptr && xml->hasTagName ("TVNState");
}
} // namespace

TEST (StateThreads, HostSavesAndRestoresWhileTheMessageThreadChangesTheTree)
{
    LirraProcessor p;
    const auto earlier = stateOf (p);

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, badBlocks { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            const auto block = stateOf (p);
            if (! isStateBlock (block))
                ++badBlocks;
            ++saves;
            if (i % 8 == 7)
                restoreState (p, earlier);
        }
    });

    // Every kind of change the product makes to the tree: the correction, the preset
    // record and its baseline, the A/B slots, the Learn length.
    for (int round = 0; round < 300; ++round)
    {
        if (round % 3 == 2)
            p.clearSmartCorrection();
        else
            p.setSmartCorrection (correctionAt (100.0f + static_cast<float> (round)), reportFor (round));
        p.presetManager()->loadFactory (round % p.getNumPrograms());
        p.selectSlot (round % 2);
        p.copyToOtherSlot();
        p.setLearnSeconds (round % 2 == 0 ? 10.0 : 30.0);
    }
    done.store (true);
    host.join();

    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);

    // With the host quiet, what it saves is what the message thread left.
    LirraProcessor reopened;
    restoreState (reopened, stateOf (p));
    EXPECT_EQ (stateOf (reopened), stateOf (p));
    EXPECT_EQ (reopened.learnSeconds(), p.learnSeconds());
    EXPECT_EQ (reopened.presetManager()->currentKey(), p.presetManager()->currentKey());
}

TEST (StateThreads, TheEditorsViewStateIsWrittenSafelyWhileTheHostSaves)
{
    LirraProcessor p;
    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, badBlocks { 0 };
    std::thread host ([&]
    {
        while (! done.load())
        {
            if (! isStateBlock (stateOf (p)))
                ++badBlocks;
            ++saves;
        }
    });

    // Opening an editor reads the view state; panels, bands and the window size write it.
    for (int round = 0; round < 20; ++round)
    {
        LirraEditor editor (p);
        for (int i = 0; i < 12; ++i)
        {
            editor.showPanel (i % 6);
            editor.showBand (i % 9);
        }
    }
    done.store (true);
    host.join();

    EXPECT_GT (saves.load(), 0);
    EXPECT_EQ (badBlocks.load(), 0);
}

TEST (StateThreads, TheEditorReadsTheCorrectionSafelyWhileTheHostRestores)
{
    LirraProcessor p;
    const auto plain = stateOf (p);
    p.setSmartCorrection (correctionAt (120.0f), reportFor (1));
    const auto corrected = stateOf (p);

    LirraEditor editor (p);
    std::atomic<bool> done { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            restoreState (p, i % 2 == 0 ? plain : corrected);
            ++restores;
        }
    });

    // The timer's work reads the correction and its report for the status, the tags,
    // the chain strip and the graphs: 200 ticks, and on until the host has restored
    // a few times (it may start late on a loaded machine), within a deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (int round = 0; round < 200 || (restores.load() < 3 && std::chrono::steady_clock::now() < deadline); ++round)
        editor.tick();
    done.store (true);
    host.join();
    EXPECT_GT (restores.load(), 0);
}
} // namespace lirra

