#include "dsp/WideLoops.h"

#include <atomic>

namespace lirra::wideLoops
{
namespace
{
bool detect() noexcept
{
#if LIRRA_WIDE_LOOPS
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#else
    return false;
#endif
}

// Found before main, so the audio thread only ever reads it.
const bool hasAvx2 = detect();
std::atomic<bool> allowed { true };
} // namespace

bool available() noexcept
{
    return hasAvx2;
}

void allow (bool a) noexcept
{
    allowed.store (a, std::memory_order_relaxed);
}

bool inUse() noexcept
{
    return hasAvx2 && allowed.load (std::memory_order_relaxed);
}
} // namespace lirra::wideLoops
