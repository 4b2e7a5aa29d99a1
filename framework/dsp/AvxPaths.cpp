#include "AvxPaths.h"

#include <atomic>

namespace VDQ
{
namespace
{
bool processorHasAvx() noexcept
{
#if VDQ_HAS_AVX_PATHS && (JUCE_GCC || JUCE_CLANG)
    // Not juce::SystemStats::hasAVX(): JUCE 7.0.5 reads it on Linux from /proc/cpuinfo, whose
    // size of 0 makes it read nothing. The compiler's check asks the processor, and also
    // whether the system saves the AVX registers.
    __builtin_cpu_init(); // this may run before the runtime's own set-up of the check
    return __builtin_cpu_supports ("avx");
#elif VDQ_HAS_AVX_PATHS
    return juce::SystemStats::hasAVX();
#else
    return false;
#endif
}

// Set while the library loads, so that no audio thread is the first to ask (a function's
// static would be set up under a guard on its first call).
std::atomic<bool> avxPathsEnabled { processorHasAvx() };
} // namespace

bool avxPathsAvailable() noexcept
{
    return avxPathsEnabled.load (std::memory_order_relaxed);
}

ScopedAvxPaths::ScopedAvxPaths (bool enabled) noexcept
    : previous (avxPathsAvailable())
{
    avxPathsEnabled.store (enabled && processorHasAvx(), std::memory_order_relaxed);
}

ScopedAvxPaths::~ScopedAvxPaths() noexcept
{
    avxPathsEnabled.store (previous, std::memory_order_relaxed);
}
} // namespace VDQ
