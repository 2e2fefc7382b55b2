#include "support/AllocationCounter.h"

#include <cstddef>
#include <new>

// glibc's own allocator, which the replacements below forward to.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local long allocations = 0;
} // namespace

long lirra::test::allocationsOnThisThread() noexcept
{
    return allocations;
}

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
