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

namespace
{
thread_local long allocations = 0;
} // namespace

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

// glibc's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t size)
{
    ++allocations;
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    ++allocations;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    ++allocations;
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}

void* operator new (size_t size)
{
    ++allocations;
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }

// The nothrow forms too (std::stable_sort uses them), so every new pairs with the delete below.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, size_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }

#endif
