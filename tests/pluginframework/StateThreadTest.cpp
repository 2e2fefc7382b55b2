// The host saves (and restores) the state on a thread of its own while the message
// thread changes what the product keeps in the state tree. Run under ThreadSanitizer
// (scripts/sanitize.sh thread) this shows the tree is never read and changed at once.

#include "pluginframework/presets/PresetManager.h"
#include "plugin/LirraProcessor.h"
#include "support/ProcessorState.h"
#include "support/Waiting.h"
#include "ui/LirraEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace lirra
{
namespace
{
using test::repeatUntil;
using test::restoreState;
using test::stateOf;

// Rounds of work on this thread run until the host thread has had its turn this many
// times too, so the two really overlap however the machine schedules them.
constexpr int hostTurns = 20;

smart::SmartCorrection correctionAt (float hpfHz)
{
    smart::SmartCorrection c;
    c.active = true;
    c.hpfHz = hpfHz;
    c.bandCount = 1;
    c.bands[0] = { 0, 320.0f, -3.0f, 2.0f };
    return c;
}

smart::CorrectionReport reportFor (int round)
{
    smart::CorrectionReport r;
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
    const bool overlapped = repeatUntil (300, [&] (int round)
    {
        if (round % 3 == 2)
            p.clearSmartCorrection();
        else
            p.setSmartCorrection (correctionAt (100.0f + static_cast<float> (round % 300)), reportFor (round));
        p.presetManager()->loadFactory (round % p.getNumPrograms());
        p.selectSlot (round % 2);
        p.copyToOtherSlot();
        p.setLearnSeconds (round % 2 == 0 ? 10.0 : 30.0);
    }, [&] { return saves.load() >= hostTurns; });
    done.store (true);
    host.join();

    EXPECT_TRUE (overlapped) << "the host thread saved only " << saves.load() << " times in 30 s";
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
    const bool overlapped = repeatUntil (20, [&] (int)
    {
        LirraEditor editor (p);
        for (int i = 0; i < 12; ++i)
        {
            editor.showPanel (i % 6);
            editor.showBand (i % 9);
        }
    }, [&] { return saves.load() >= hostTurns; });
    done.store (true);
    host.join();

    EXPECT_TRUE (overlapped) << "the host thread saved only " << saves.load() << " times in 30 s";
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
    // the chain strip and the graphs.
    const bool overlapped = repeatUntil (200, [&] (int) { editor.tick(); },
                                         [&] { return restores.load() >= hostTurns; });
    done.store (true);
    host.join();
    EXPECT_TRUE (overlapped) << "the host thread restored only " << restores.load() << " times in 30 s";
}

namespace
{
// The record of the loaded preset in a saved state: its key and its baseline text.
std::pair<juce::String, juce::String> presetRecordOf (const juce::MemoryBlock& block)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr)
        return {};
    const auto* baseline = xml->getChildByName ("PresetBaseline");
    return { xml->getStringAttribute ("presetKey"),
             baseline != nullptr ? baseline->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String() };
}
} // namespace

// A host thread changing the program while another restores: a program's baseline
// could land in the record of the preset the restore brought back, so that preset
// showed as modified and the state saved after a restore was not the one restored.
TEST (StateThreads, AProgramChangeDuringARestoreLeavesAWholePresetRecord)
{
    // Each program's record as a load on its own leaves it.
    std::map<juce::String, juce::String> clean;
    for (const int program : { 2, 3 })
    {
        LirraProcessor alone;
        alone.setCurrentProgram (program);
        const auto record = presetRecordOf (stateOf (alone));
        clean[record.first] = record.second;
    }

    LirraProcessor p;
    p.setCurrentProgram (2);
    const auto restored = stateOf (p);

    std::atomic<bool> done { false };
    std::atomic<int> changes { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! done.load(); ++i)
        {
            p.setCurrentProgram (i % 2 == 0 ? 3 : 2);
            ++changes;
        }
    });

    int saves = 0, torn = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while ((saves < 3000 || changes.load() < 3000) && std::chrono::steady_clock::now() < deadline)
    {
        restoreState (p, restored);
        const auto record = presetRecordOf (stateOf (p));
        ++saves;
        if (clean.count (record.first) == 0 || clean[record.first] != record.second)
            ++torn;
    }
    done.store (true);
    host.join();

    EXPECT_GE (changes.load(), 3000) << "the host thread hardly ran";
    EXPECT_EQ (torn, 0) << torn << " of " << saves << " saved records mix two programs";
}
} // namespace lirra
