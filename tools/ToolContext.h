#pragma once

#include <csignal>
#include <cstdio>
#include <ostream>

namespace lirra::tools
{
// Where a command writes and what can stop it. The commands never touch the
// process's own streams, so tests call them directly.
struct ToolContext
{
    std::ostream& out;
    std::ostream& err;
    // Progress bar target; shown only when this is a terminal. Null: no progress.
    std::FILE* progress = nullptr;
    // Set by a signal handler; a render stops at the next block and writes nothing.
    const volatile std::sig_atomic_t* interrupted = nullptr;

    bool wasInterrupted() const noexcept { return interrupted != nullptr && *interrupted != 0; }
};

// Exit codes.
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;      // bad input, unreadable or unwritable file
inline constexpr int exitUsage = 2;        // malformed command line
inline constexpr int exitInterrupted = 130;
} // namespace lirra::tools
