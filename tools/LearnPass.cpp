/*
 * Plays a file through a prepared processor while Learn captures it, then waits for the analysis
 * and hands back its recommendation. The calling thread feeds the blocks and a worker empties the
 * capture queue; the player follows the worker by polling the queue, the capturing flag and the
 * learn state. The order is fixed: set the length, start, wait for the capture, play, stop, wait
 * for Done.
 */
#include "tools/LearnPass.h"

#include "plugin/LirraProcessor.h"
#include "tools/FilePlayback.h"
#include "tools/InputAudio.h"
#include "tools/NumberText.h"
#include "tools/ProgressBar.h"

#include <chrono>
#include <thread>

namespace lirra::tools
{
namespace
{
using learn::LearnState;

// Offline playback runs far faster than real time; the capture queue must not
// overflow while the worker catches up, so the player waits above half full.
void waitForQueueRoom (LirraProcessor& processor)
{
    // The state is tested as well, since a queue that is no longer being emptied after the capture
    // would hold the player here for good.
    auto& queue = processor.learn().captureQueue();
    while (queue.available() > queue.capacity() / 2 && processor.learn().state() == LearnState::Capturing)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

// False means either a stop or a timeout; callers ask the context which it was.
template <typename Condition>
bool waitUntil (Condition condition, const ToolContext& context, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (! condition())
    {
        if (context.wasInterrupted() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return true;
}

LearnOutcome failure (int code, const juce::String& message)
{
    LearnOutcome outcome;
    outcome.exitCode = code;
    outcome.error = message;
    return outcome;
}
} // namespace

std::optional<double> parseLearnSeconds (const juce::String& text, juce::String& error)
{
    const auto seconds = parseDecimal (text);
    // 0 and 3 pass, 2.5 does not: the gap between zero and the minimum is refused.
    if (! seconds || ! (*seconds == 0.0 || (*seconds >= learn::LearnEngine::minSeconds && *seconds <= learn::LearnEngine::maxSeconds)))
    {
        error = "a Learn length is 3 to 120 seconds, or 0 for the whole file (at most 120 s), as a plain number; got \""
              + text + "\"";
        return std::nullopt;
    }
    return *seconds;
}

LearnOutcome learnFromFile (LirraProcessor& processor, InputAudio& input, double seconds, ToolContext& context)
{
    auto& learn = processor.learn();
    processor.setLearnSeconds (seconds);
    processor.startLearn();
    // Blocks played before the flag is up could be missing from the capture.
    if (! waitUntil ([&learn] { return learn.capturingFlag().load(); }, context, 10.0))
        return failure (context.wasInterrupted() ? exitInterrupted : exitFailure,
                        context.wasInterrupted() ? "interrupted" : "Learn did not start");

    ProgressBar progress (context.progress);
    // At least 1, so that a claimed length of 0 cannot cause a division by zero.
    const auto length = static_cast<double> (std::max<juce::int64> (1, input.getClaimedLength()));
    bool interrupted = false;

    const auto readError = playFile (input, processor, 512, [&] (auto&, const auto&, juce::int64 position)
    {
        if (context.wasInterrupted())
        {
            interrupted = true;
            return false;
        }
        progress.update (static_cast<double> (position) / length);
        waitForQueueRoom (processor);
        // The capture ends by itself once the chosen length has been heard.
        return learn.state() == LearnState::Capturing;
    });
    progress.finish();

    // An interruption takes precedence over a read error.
    if (interrupted || readError.isNotEmpty())
    {
        processor.cancelLearn();
        return interrupted ? failure (exitInterrupted, "interrupted")
                           : failure (exitFailure, readError);
    }

    // Still capturing here means the file ended before the chosen length was reached.
    if (learn.state() == LearnState::Capturing)
        processor.stopLearn();

    // The analysis of 120 s takes a second or two; the bound only guards a stuck worker.
    if (! waitUntil ([&learn] { return learn.state() == LearnState::Done; }, context, 300.0))
    {
        processor.cancelLearn();
        return failure (context.wasInterrupted() ? exitInterrupted : exitFailure,
                        context.wasInterrupted() ? "interrupted" : "the Learn analysis did not finish");
    }

    LearnOutcome outcome;
    outcome.recommendation = processor.learnResult();
    if (outcome.recommendation == nullptr)
        return failure (exitFailure, "the Learn analysis gave no result");
    // An analysis can finish without a usable measurement; its note then becomes the error.
    if (! outcome.recommendation->ok)
        return failure (exitFailure, outcome.recommendation->note);
    return outcome;
}
} // namespace lirra::tools
