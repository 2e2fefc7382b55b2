#pragma once

#include <chrono>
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
} // namespace lirra::test
