#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace tvn
{
// A change the plug-in makes to its own parameters away from the message thread (a
// host choosing a program from its own thread, say) reaches a VST3 host late: the
// wrapper holds it back and reports it after the next audio block, with the value it
// had when it was made. A host that has set the parameter in between (or restored a
// state) takes that old value back and loses its own. This reports each such
// parameter once more at the start of the next block, with its current value, so
// that the report the host receives is current.
class OwnChangeReports : private juce::AudioProcessorParameter::Listener
{
public:
    // The processor's parameters must exist: it listens to each of them.
    explicit OwnChangeReports (juce::AudioProcessor& processor);
    ~OwnChangeReports() override;

    // The processor's listeners, mirrored so the audio thread can call them without
    // a lock. Removing one waits until no audio block is calling it.
    void listenerAdded (juce::AudioProcessorListener* listener);
    void listenerRemoved (juce::AudioProcessorListener* listener);

    // Audio thread, at the start of a block: reports the current value of every
    // parameter the plug-in changed away from the message thread since the last call.
    void reportPending() noexcept;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    static constexpr size_t maxListeners = 8;

    juce::AudioProcessor& owner;
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending { false };
    std::array<std::atomic<juce::AudioProcessorListener*>, maxListeners> listeners {};
    std::atomic<int> blocksReporting { 0 };

    JUCE_DECLARE_NON_COPYABLE (OwnChangeReports)
};
} // namespace tvn
