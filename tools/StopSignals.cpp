#include "tools/StopSignals.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace lirra::tools
{
namespace
{
constexpr int stopSignals[] { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
constexpr long long graceNs = 1000000000LL;
constexpr int forcedExitCode = 130;

volatile std::sig_atomic_t* stopFlag = nullptr;
std::atomic<long long> firstStopNs { 0 };

// The path lives in a plain buffer that the handler reads only after `pending`
// says it is complete.
char pendingPath[PATH_MAX] {};
std::atomic<bool> pending { false };

static_assert (std::atomic<long long>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
               "the signal handler needs lock-free atomics");

long long monotonicNs() noexcept
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now);
    return static_cast<long long> (now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Only async-signal-safe calls in here.
extern "C" void onStop (int)
{
    const long long now = monotonicNs();
    long long first = 0;
    if (firstStopNs.compare_exchange_strong (first, now))
    {
        if (stopFlag != nullptr)
            *stopFlag = 1;
        return;
    }
    if (now - first < graceNs)
        return;

    if (pending.load (std::memory_order_acquire))
        ::unlink (pendingPath);
    static constexpr char message[] = "lirra: stopped at once; nothing was written\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, message, sizeof (message) - 1);
    ::_exit (forcedExitCode);
}
} // namespace

void installStopHandlers (volatile std::sig_atomic_t& flag)
{
    stopFlag = &flag;

    struct sigaction action {};
    action.sa_handler = onStop;
    ::sigemptyset (&action.sa_mask);
    for (int s : stopSignals)
        ::sigaddset (&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : stopSignals)
        ::sigaction (s, &action, nullptr);

    std::signal (SIGPIPE, SIG_IGN);
}

void setPendingTemporary (const juce::File& file)
{
    pending.store (false, std::memory_order_release);
    const auto path = file.getFullPathName().toStdString();
    if (path.size() >= sizeof (pendingPath))
        return;
    std::memcpy (pendingPath, path.c_str(), path.size() + 1);
    pending.store (true, std::memory_order_release);
}

void clearPendingTemporary()
{
    pending.store (false, std::memory_order_release);
}
} // namespace lirra::tools
