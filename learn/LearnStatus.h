#pragma once

#include <cstdint>

namespace lirra::learn
{
// Where the Learn worker is; stored in an atomic int32.
enum class LearnState : std::int32_t
{
    Idle = 0,
    Capturing = 1,
    Analysing = 2,
    Done = 3
};

// What the Learn bar and panel show.
enum class LearnStatus : std::int32_t
{
    Ready = 0,
    Busy = 1,         // capturing or analysing
    ResultReady = 2,
    Applied = 3
};

inline const char* learnStatusText (LearnStatus status) noexcept
{
    switch (status)
    {
        case LearnStatus::Busy:        return "Analysing";
        case LearnStatus::ResultReady: return "Recommendations available";
        case LearnStatus::Applied:     return "Applied";
        case LearnStatus::Ready:       break;
    }
    return "Ready";
}
} // namespace lirra::learn
