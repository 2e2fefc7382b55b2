// Restores arbitrary bytes as the host's state block into a real processor. After
// any restore the processor must still process audio safely, and the state it then
// saves must restore to the same bytes.

#include "FuzzSupport.h"

#include "plugin/LirraProcessor.h"
#include "tests/support/ProcessorState.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>

namespace
{
struct Rig
{
    Rig()
    {
        processor.prepareToPlay (48000.0, blockSize);
        processor.getStateInformation (baseline);
    }

    static constexpr int blockSize = 700; // more than one engine chunk

    juce::ScopedJuceInitialiser_GUI juce;
    lirra::LirraProcessor processor;
    juce::MemoryBlock baseline;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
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

    // Every input starts from the same state, so a finding replays on its own.
    lirra::test::restoreState (r.processor, r.baseline);
    r.processor.reset();

    r.processor.setStateInformation (data, static_cast<int> (size));

    lirra::fuzz::fillSignal (r.buffer);
    r.processor.processBlock (r.buffer, r.midi);
    require (lirra::fuzz::isSafeOutput (r.buffer), "output after a restore is finite and within +-8");

    juce::MemoryBlock saved, again;
    r.processor.getStateInformation (saved);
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
