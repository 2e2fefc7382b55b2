#pragma once

// Loops on eight floats (four doubles) at once for processors with AVX2. They are
// built beside the SSE2 loops, in the same files, and chosen at run time; each lane
// takes the same operations in the same order (never fused multiply-adds), so
// either gives the same result bit for bit.
//
// LIRRA_WIDE marks a function built for AVX2; LIRRA_WIDE_BEGIN and LIRRA_WIDE_END
// enclose definitions built for AVX2. Headers are included before such a region, so
// that the inline functions they define stay baseline code for everyone else.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__)) \
    && ! defined(LIRRA_PLAIN_LOOPS)
 #include <immintrin.h>
 #define LIRRA_WIDE_LOOPS 1
 #define LIRRA_WIDE __attribute__ ((target ("avx2")))
 #if defined(__clang__)
  #define LIRRA_WIDE_BEGIN _Pragma ("clang attribute push (__attribute__ ((target (\"avx2\"))), apply_to = function)")
  #define LIRRA_WIDE_END _Pragma ("clang attribute pop")
 #else
  #define LIRRA_WIDE_BEGIN _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx2\")")
  #define LIRRA_WIDE_END _Pragma ("GCC pop_options")
 #endif
#endif

namespace lirra::wideLoops
{
// Whether this processor (and its operating system) runs AVX2; found once at start-up.
bool available() noexcept;

// The wide loops are used while available and allowed (the default). Tests switch
// them off to compare the two.
void allow (bool allowed) noexcept;
bool inUse() noexcept;
} // namespace lirra::wideLoops
