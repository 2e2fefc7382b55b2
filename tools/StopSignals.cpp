/*
 * Handles stop signals in two stages: the first normally sets the caller's flag so that the run
 * can end in order, and one that comes at least a second later deletes the pending temporary file
 * and ends the process at once. Normal code and the handler share lock-free atomics and a fixed
 * path buffer, because a handler may neither lock nor allocate.
 */
#include "tools/StopSignals.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>
#include <string>
#include <ctime>
#include <unistd.h>

namespace lirra::tools
{
namespace
{
#if JUCE_WINDOWS
// A console program sees Ctrl+C and Ctrl+Break (and a raised SIGTERM) as these.
constexpr int stopSignals[] { SIGINT, SIGTERM, SIGBREAK };
#else
constexpr int stopSignals[] { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
#endif
constexpr long long graceNs = 1000000000LL;
constexpr int forcedExitCode = 130;

volatile std::sig_atomic_t* stopFlag = nullptr;
std::atomic<long long> firstStopNs { 0 };

// The path lives in a plain buffer that the handler reads only after `pending`
// says it is complete.
#if JUCE_WINDOWS
wchar_t pendingPath[PATH_MAX] {};  // removed with _wunlink: any character a name may hold
#else
char pendingPath[PATH_MAX] {};
#endif
std::atomic<bool> pending { false };
std::atomic<bool> endsAtOnce { false };

static_assert (std::atomic<long long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the signal handler needs lock-free atomics");

long long monotonicNs() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return static_cast<long long> (now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Only async-signal-safe calls in here.
extern "C" void onStop ([[maybe_unused]] int signal)
{
   #if JUCE_WINDOWS
    std::signal (signal, onStop);  // the C runtime resets a handler once it has run
   #endif
    const long long now = monotonicNs();
    long long first = 0;
    // Only the first signal finds 0 and stores its time; for later ones the exchange fails and
    // puts the stored time into `first`.
    if (firstStopNs.compare_exchange_strong (first, now))
    {
        if (endsAtOnce.load (std::memory_order_acquire))
        {
            static constexpr char early[] = "lirra: stopped; nothing was written\n";
            [[maybe_unused]] const auto said = ::write (STDERR_FILENO, early, sizeof (early) - 1);
            ::_exit (forcedExitCode);
        }
        if (stopFlag != nullptr)
            *stopFlag = 1;
        return;
    }
    // After a first signal at 5.0 s, one at 5.4 s is ignored and one at 6.0 s ends the process.
    if (now - first < graceNs)
        return;

    if (pending.load (std::memory_order_acquire))
       #if JUCE_WINDOWS
        ::_wunlink (pendingPath);
       #else
        ::unlink (pendingPath);
       #endif
    static constexpr char message[] = "lirra: stopped at once; nothing was written\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message, sizeof (message) - 1);
    ::_exit (forcedExitCode);
}
} // namespace

void installStopHandlers (volatile std::sig_atomic_t& flag)
{
    stopFlag = &flag;

   #if JUCE_WINDOWS
    for (int s : stopSignals)
        std::signal (s, onStop);
   #else
    struct sigaction action {};
    action.sa_handler = onStop;
    ::sigemptyset (&action.sa_mask);
    // Blocks the other stop signals while the handler runs, so that it is not interrupted by
    // itself.
    for (int s : stopSignals)
        ::sigaddset (&action.sa_mask, s);
    // System calls that can be restarted resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int s : stopSignals)
        ::sigaction (s, &action, nullptr);

    // Writing to a closed pipe then returns an error instead of killing the process.
    std::signal (SIGPIPE, SIG_IGN);
   #endif
}

void setStopEndsAtOnce (bool atOnce)
{
    endsAtOnce.store (atOnce, std::memory_order_release);
}

void setPendingTemporary (const juce::File& file)
{
    // Withdrawn before the buffer changes, so the handler never reads a half-copied path.
    pending.store (false, std::memory_order_release);
   #if JUCE_WINDOWS
    const std::wstring path (file.getFullPathName().toWideCharPointer());
   #else
    const auto path = file.getFullPathName().toStdString();
   #endif
    // A path that does not fit with its terminator stays unregistered, and a forced stop then
    // deletes nothing.
    if (path.size() >= std::size (pendingPath))
        return;
    std::copy (path.c_str(), path.c_str() + path.size() + 1, pendingPath);
    pending.store (true, std::memory_order_release);
}

void clearPendingTemporary()
{
    pending.store (false, std::memory_order_release);
}
} // namespace lirra::tools
