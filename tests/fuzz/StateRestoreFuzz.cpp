// Restores arbitrary bytes as the host's state block into one processor, as a host
// restores into the plug-in it holds. After a restore that takes, the processor must
// still process audio safely, and the state it then saves must restore to the same
// bytes. A block it refuses leaves the state as the last accepted input left it,
// which was checked then, so a refusal costs no more than the refusal itself.
//
// An accepted block replaces the whole state (a parameter it lacks takes its default,
// the preset record and the correction are rebuilt from it), so its outcome does not
// depend on the inputs before it, and a finding replays on its own. Many accepted
// blocks settle to a state an earlier one gave; what follows from a state (its audio,
// its round trip) is checked once per state.

#include "FuzzSupport.h"

#include "plugin/LirraProcessor.h"
#include "tests/support/ProcessorState.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace
{
// Sees the parameter tree replace its state: the restore took.
struct RestoreWatch : juce::ValueTree::Listener
{
    void valueTreeRedirected (juce::ValueTree&) override { restored = true; }
    bool restored = false;
};

struct Rig
{
    Rig()
    {
        processor.prepareToPlay (48000.0, blockSize);
        processor.parameterState().state.addListener (&watch);
    }

    static constexpr int blockSize = 700; // more than one engine chunk

    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    RestoreWatch watch;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    std::unordered_set<std::string> checkedStates;
};

Rig& rig()
{
    static Rig instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using lirra::fuzz::require;
    auto& r = rig();

    r.watch.restored = false;
    r.processor.setStateInformation (data, static_cast<int> (size));
    if (! r.watch.restored)
        return 0;

    juce::MemoryBlock saved, again;
    r.processor.getStateInformation (saved);
    if (! r.checkedStates.insert (saved.toString().toStdString()).second)
        return 0;

    r.processor.reset();
    lirra::fuzz::fillSignal (r.buffer);
    r.processor.processBlock (r.buffer, r.midi);
    require (lirra::fuzz::isSafeOutput (r.buffer), "output after a restore is finite and within +-8");

    lirra::test::restoreState (r.processor, saved);
    r.processor.getStateInformation (again);
    if (saved != again)
    {
        // Both texts in the report, so the difference shows without a debugger.
        for (const auto* block : { &saved, &again })
            std::fprintf (stderr, "%s\n", static_cast<const char*> (block->getData()) + 8);
        lirra::fuzz::fail ("a saved state restores to the same bytes");
    }

    return 0;
}
