#pragma once

#include <cstddef>

namespace brolk::test
{

/**
    Counts the heap allocations made on the current thread while it exists, and the blocks it
    gives back (an audio thread that frees the last reference to a buffer frees on the audio
    thread). The test binary replaces the global operator new and delete to do the counting.

        AllocationCounter counter;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counter.count(), 0u);
*/
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    std::size_t count() const noexcept;
    std::size_t frees() const noexcept;
    std::size_t bytes() const noexcept; // asked for by the counted allocations

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t start, startOfFrees, startOfBytes;
    bool wasCounting;
};

} // namespace brolk::test
