/*
 * Repeats the plug-in's own parameter changes to the mirrored listeners at the next block.
 * parameterValueChanged only raises flags; reportPending collects them and makes the calls. Flags,
 * listener slots and the block counter are atomics shared between the threads.
 */
#include "pluginframework/OwnChangeReports.h"

#include "pluginframework/ParameterChange.h"

#include <thread>

namespace tvn
{
OwnChangeReports::OwnChangeReports (juce::AudioProcessor& processor)
    : owner (processor)
{
    for (auto* p : processor.getParameters())
        parameters.push_back (p);

    pending = std::make_unique<std::atomic<bool>[]> (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        pending[i].store (false);

    // Comes last, since a change may arrive from another thread as soon as listening starts.
    for (auto* p : parameters)
        p->addListener (this);
}

OwnChangeReports::~OwnChangeReports()
{
    for (auto* p : parameters)
        p->removeListener (this);
}

void OwnChangeReports::listenerAdded (juce::AudioProcessorListener* listener)
{
    for (auto& slot : listeners)
    {
        // A failed exchange overwrites this with the slot's content, so it must be null again for
        // each slot.
        juce::AudioProcessorListener* empty = nullptr;
        if (slot.compare_exchange_strong (empty, listener))
            return;
    }
    // More listeners than slots: the extra ones get no repeated reports.
}

void OwnChangeReports::listenerRemoved (juce::AudioProcessorListener* listener)
{
    for (auto& slot : listeners)
    {
        auto* expected = listener;
        slot.compare_exchange_strong (expected, nullptr);
    }

    // A block that loaded the pointer before it was cleared may still be calling it.
    while (blocksReporting.load() > 0)
        std::this_thread::yield();
}

void OwnChangeReports::parameterValueChanged (int parameterIndex, float)
{
    if (! isOwnParameterChange() || juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (parameterIndex < 0 || static_cast<size_t> (parameterIndex) >= parameters.size())
        return;

    // The parameter's flag goes up before the shared one, and reportPending clears the shared one
    // first. A change during its scan is therefore either picked up there or left for the next
    // block.
    pending[static_cast<size_t> (parameterIndex)].store (true);
    anyPending.store (true);
}

void OwnChangeReports::reportPending() noexcept
{
    if (! anyPending.exchange (false))
        return;

    // Raised before a listener pointer is loaded, so listenerRemoved can wait for the calls to
    // end. Removing a listener from inside its report would wait forever.
    blocksReporting.fetch_add (1);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (! pending[i].exchange (false))
            continue;

        // Read after the flag is cleared, so a later change raises it again.
        const float value = parameters[i]->getValue();
        for (auto& slot : listeners)
            if (auto* listener = slot.load())
                listener->audioProcessorParameterChanged (&owner, static_cast<int> (i), value);
    }
    blocksReporting.fetch_sub (1);
}
} // namespace tvn
