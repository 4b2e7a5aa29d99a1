#pragma once

#include <cstddef>

namespace brolk::test
{

/**
    Counts the heap allocations made on the current thread while it exists. The test binary
    replaces the global operator new to do the counting.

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

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    std::size_t start;
    bool wasCounting;
};

} // namespace brolk::test
