#pragma once

#include "learn/ReferenceProfile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace lirra
{
// Measures a reference recording on a thread of its own ("TVN Lirra REFERENCE",
// low priority), never on the audio or the message thread. The message thread
// asks for a file, polls `busy` for the busy state, and takes the outcome: a
// profile, or the message why the file cannot be one.
class ReferenceLoader : private juce::Thread
{
public:
    // Files larger than this are not opened as references.
    static constexpr juce::int64 maxFileBytes = juce::int64 (2) << 30;

    ReferenceLoader();
    ~ReferenceLoader() override;

    // Starts measuring the file; false (and nothing starts) while one is measured.
    bool load (const juce::File& file);
    bool busy() const noexcept { return running.load(); }

    struct Outcome
    {
        bool ready = false;  // an outcome was waiting; false: nothing finished since the last take
        std::shared_ptr<const learn::ReferenceProfile> profile;
        juce::String message;  // why the file was refused, when profile is null
    };
    // The outcome of the last finished load, once.
    Outcome take();

private:
    void run() override;
    void finish (std::shared_ptr<const learn::ReferenceProfile> profile, const juce::String& message);

    std::atomic<bool> running { false };
    juce::File file;  // written before the thread starts, read by it only
    std::mutex lock;
    Outcome outcome;  // guarded by lock
};
} // namespace lirra
