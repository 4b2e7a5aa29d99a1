/*
 * Replaces every global new and delete so that allocations and frees made on a thread are tallied
 * while an AllocationCounter on that thread is alive. The tallies and the counting flag are
 * thread_local, so work on other threads never shows up in a counter. A counter records the
 * tallies when it is made and reports the differences since, and counters may nest because each
 * restores the flag it found. Memory comes from malloc or aligned_alloc and always goes back
 * through free.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Off unless a counter on this thread is alive, so allocations outside a counter's lifetime are
// not tallied.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t deallocations = 0;
thread_local std::size_t allocatedBytes = 0;

void* allocate (std::size_t size)
{
    if (counting)
    {
        ++allocations;
        allocatedBytes += size;
    }

    // A zero-size new still asks malloc for one byte, so it gets a distinct usable pointer rather
    // than a null that would be taken as failure.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
    {
        ++allocations;
        allocatedBytes += size;
    }

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so 100 bytes at 64 become
    // (100 + 63) / 64 * 64 = 128; the byte tally keeps the requested 100.
    const auto rounded = (size + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting a null pointer is not counted as a free.
    if (counting && p != nullptr)
        ++deallocations;

    std::free (p);
}
} // namespace

// <new> declares the sized forms of delete only where sized deallocation is on (g++; clang
// leaves it off). They are replaced all the same, for the code that calls them (the standard
// library's, built with g++).
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

// clang-format off
void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
// The nothrow forms turn a failed allocation's bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a)               { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)             { return allocateAligned (size, a); }
void operator delete (void* p) noexcept                                 { release (p); }
void operator delete[] (void* p) noexcept                               { release (p); }
// The size is ignored: sized and unsized deletes all end in the same free.
void operator delete (void* p, std::size_t) noexcept                    { release (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { release (p); }
void operator delete (void* p, std::align_val_t) noexcept               { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept             { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept  { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
// clang-format on

namespace brolk::test
{

AllocationCounter::AllocationCounter() noexcept
    : start (allocations), startOfFrees (deallocations), startOfBytes (allocatedBytes), wasCounting (counting)
{
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    // Restores rather than clears, so an enclosing counter keeps counting after a nested one ends.
    counting = wasCounting;
}

std::size_t AllocationCounter::count() const noexcept
{
    return allocations - start;
}

std::size_t AllocationCounter::frees() const noexcept
{
    return deallocations - startOfFrees;
}

std::size_t AllocationCounter::bytes() const noexcept
{
    return allocatedBytes - startOfBytes;
}

} // namespace brolk::test
