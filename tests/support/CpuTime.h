#pragma once

// The processor time the calling thread has used, in seconds: for speed checks that
// must not fail because other work shares the machine (wall-clock time would count
// the time the thread waited for a core).
#if defined(_WIN32)
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <time.h>
#endif

namespace lirra::test
{
inline double threadCpuSeconds()
{
   #if defined(_WIN32)
    FILETIME created {}, exited {}, kernel {}, user {};
    GetThreadTimes (GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto seconds = [] (FILETIME t) {
        return (static_cast<double> (t.dwHighDateTime) * 4294967296.0 + static_cast<double> (t.dwLowDateTime)) * 1.0e-7;
    };
    return seconds (kernel) + seconds (user);
   #else
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1.0e-9;
   #endif
}
} // namespace lirra::test
