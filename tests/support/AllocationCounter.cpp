#include "support/AllocationCounter.h"

#include <cstddef>
#include <new>

// Under AddressSanitizer or ThreadSanitizer the runtime owns malloc and new, and
// replacing them crashes it at start-up; its allocation hook counts instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LIRRA_COUNT_WITH_SANITIZER_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LIRRA_COUNT_WITH_SANITIZER_HOOK 1
#endif
#endif

#if defined(_WIN32) && ! LIRRA_COUNT_WITH_SANITIZER_HOOK

// MinGW's thread_local allocates on a thread's first use, which would recurse into the
// counting malloc; a Windows TLS slot holds the count instead, without touching the heap.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

namespace
{
std::atomic<DWORD> slot { TLS_OUT_OF_INDEXES };

DWORD countSlot() noexcept
{
    auto index = slot.load (std::memory_order_acquire);
    if (index == TLS_OUT_OF_INDEXES)
    {
        const auto fresh = TlsAlloc();
        if (slot.compare_exchange_strong (index, fresh, std::memory_order_acq_rel))
            index = fresh;
        else
            TlsFree (fresh);
    }
    return index;
}

// TlsGetValue clears the thread's last error; the code around an allocation may still want it.
long readCount() noexcept
{
    const auto error = GetLastError();
    const auto value = reinterpret_cast<intptr_t> (TlsGetValue (countSlot()));
    SetLastError (error);
    return static_cast<long> (value);
}

struct CountRef
{
    CountRef& operator++() noexcept
    {
        const auto error = GetLastError();
        TlsSetValue (countSlot(), reinterpret_cast<void*> (static_cast<intptr_t> (readCount() + 1)));
        SetLastError (error);
        return *this;
    }
    operator long() const noexcept { return readCount(); }
};
CountRef allocations;
} // namespace

#else

namespace
{
thread_local long allocations = 0;
} // namespace

#endif

long lirra::test::allocationsOnThisThread() noexcept
{
    return allocations;
}

#if LIRRA_COUNT_WITH_SANITIZER_HOOK

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onMalloc) (const volatile void*, size_t),
                                                         void (*onFree) (const volatile void*));

namespace
{
void countAllocation (const volatile void*, size_t) { ++allocations; }
void ignoreFree (const volatile void*) {}

// Installed when this file's object is linked, that is, by every test that counts.
[[maybe_unused]] const int hookInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreFree);
} // namespace

#else

#if defined(_WIN32)
// The C runtime is a DLL here: the executables that count link with --wrap for these
// four functions (tests/CMakeLists.txt), which sends every statically linked call,
// libstdc++'s and JUCE's included, to the __wrap_ versions; __real_ is the runtime's.
#define LIRRA_SYSTEM(name) __real_##name
#define LIRRA_COUNTING(name) __wrap_##name
#else
// glibc's own allocator, which the replacements below forward to.
#define LIRRA_SYSTEM(name) __libc_##name
#define LIRRA_COUNTING(name) name
#endif

extern "C" void* LIRRA_SYSTEM (malloc) (size_t);
extern "C" void* LIRRA_SYSTEM (calloc) (size_t, size_t);
extern "C" void* LIRRA_SYSTEM (realloc) (void*, size_t);
extern "C" void LIRRA_SYSTEM (free) (void*);

extern "C" void* LIRRA_COUNTING (malloc) (size_t size)
{
    ++allocations;
    return LIRRA_SYSTEM (malloc) (size);
}

extern "C" void* LIRRA_COUNTING (calloc) (size_t count, size_t size)
{
    ++allocations;
    return LIRRA_SYSTEM (calloc) (count, size);
}

extern "C" void* LIRRA_COUNTING (realloc) (void* p, size_t size)
{
    ++allocations;
    return LIRRA_SYSTEM (realloc) (p, size);
}

extern "C" void LIRRA_COUNTING (free) (void* p)
{
    LIRRA_SYSTEM (free) (p);
}

void* operator new (size_t size)
{
    ++allocations;
    if (void* p = LIRRA_SYSTEM (malloc) (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }

// The nothrow forms too (std::stable_sort uses them), so every new pairs with the delete below.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return LIRRA_SYSTEM (malloc) (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void operator delete (void* p) noexcept { LIRRA_SYSTEM (free) (p); }
void operator delete[] (void* p) noexcept { LIRRA_SYSTEM (free) (p); }
void operator delete (void* p, size_t) noexcept { LIRRA_SYSTEM (free) (p); }
void operator delete[] (void* p, size_t) noexcept { LIRRA_SYSTEM (free) (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { LIRRA_SYSTEM (free) (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { LIRRA_SYSTEM (free) (p); }

#endif
