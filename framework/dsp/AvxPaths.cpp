#include "AvxPaths.h"

#include <atomic>

namespace VDQ
{
namespace
{
bool processorHasAvx() noexcept
{
#if VDQ_HAS_AVX_PATHS
    return juce::SystemStats::hasAVX();
#else
    return false;
#endif
}

std::atomic<bool>& avxPathsEnabled() noexcept
{
    static std::atomic<bool> enabled { processorHasAvx() };
    return enabled;
}
} // namespace

bool avxPathsAvailable() noexcept
{
    return avxPathsEnabled().load (std::memory_order_relaxed);
}

ScopedAvxPaths::ScopedAvxPaths (bool enabled) noexcept
    : previous (avxPathsAvailable())
{
    avxPathsEnabled().store (enabled && processorHasAvx(), std::memory_order_relaxed);
}

ScopedAvxPaths::~ScopedAvxPaths() noexcept
{
    avxPathsEnabled().store (previous, std::memory_order_relaxed);
}
} // namespace VDQ
