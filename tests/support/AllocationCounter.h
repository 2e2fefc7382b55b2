#pragma once

// Linking lirra_allocation_counter replaces every form of operator new and the C
// allocation functions with versions that count, per thread, so a test can prove
// that a code path (processBlock, a queue push) touches no heap. Under a sanitizer,
// which owns the allocator, its allocation hook counts instead.
namespace lirra::test
{
// Heap allocations made so far on the calling thread; take differences.
long allocationsOnThisThread() noexcept;
} // namespace lirra::test
