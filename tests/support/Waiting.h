#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace lirra::test
{
// Polls a condition every 2 ms until it holds or the time runs out; for tests that
// wait on a worker thread.
template <typename Condition>
bool waitFor (Condition condition, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return condition();
}

// Runs `step (round)` at least `minimumRounds` times, then goes on until `enough`
// holds or the time runs out; returns whether it held. For tests whose thread works
// while another thread must have had its turn too: on a busy machine the other
// thread may not have run at all during a fixed number of rounds.
template <typename Step, typename Condition>
bool repeatUntil (int minimumRounds, Step step, Condition enough, int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    int round = 0;
    for (; round < minimumRounds; ++round)
        step (round);
    while (! enough())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        step (round++);
    }
    return true;
}

// Waits until a worker thread that counts its passes (`completedPasses()`) has ended
// `count` more of them: the pass under way may have begun before the caller's last
// request, the one after it has taken it.
template <typename Worker>
bool waitForPasses (const Worker& worker, std::uint64_t count = 2, int timeoutMs = 30000)
{
    const auto target = worker.completedPasses() + count;
    return waitFor ([&] { return worker.completedPasses() >= target; }, timeoutMs);
}
} // namespace lirra::test
