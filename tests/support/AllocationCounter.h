#pragma once

// Counts the allocations a thread makes while its `counting` flag is set, so that a test or a
// benchmark can show that a piece of code allocates nothing. It replaces the global operator new
// and delete: include it in exactly one source file of a program.

#include <atomic>
#include <cstdlib>
#include <new>

namespace AllocationCounter {
inline thread_local bool counting = false;
inline std::atomic<long> allocations{0};
} // namespace AllocationCounter

// GCC sees the free() of the replaced delete meet the replaced new and calls it a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (AllocationCounter::counting)
        ++AllocationCounter::allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop
