#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

/*
    Some hot loops have a second form written for AVX, chosen at run time, so that the plug-in
    still runs on any x86-64 processor. Such a function is marked VDQ_AVX_FUNCTION. The AVX forms
    use no FMA: their products and sums round exactly as the SSE2 forms' do, so both give the same
    output bit for bit.

    A kernel written over lane types (SimdLanes.h) has its AVX instantiation called from an entry
    marked VDQ_AVX_KERNEL: compiled for AVX with the calls in it inlined, so that the kernel and
    the AVX lane operations it calls become one AVX function. (A function compiled for AVX is
    never inlined into one compiled without it: the kernel on its own would call each lane
    operation.) GCC inlines the whole tree of calls; clang inlines the calls written in the entry
    and then, as usual, the small lane operations in them, so a helper of the kernel that the
    kernel calls in turn, and that calls lane operations, is forcedinline.
*/
#if JUCE_USE_SSE_INTRINSICS && (JUCE_GCC || JUCE_CLANG)
#include <immintrin.h>
#define VDQ_HAS_AVX_PATHS 1
#define VDQ_AVX_FUNCTION __attribute__ ((target ("avx")))
#define VDQ_AVX_KERNEL __attribute__ ((target ("avx"), flatten))
#elif JUCE_USE_SSE_INTRINSICS && JUCE_MSVC
#include <immintrin.h>
#define VDQ_HAS_AVX_PATHS 1
#define VDQ_AVX_FUNCTION
#define VDQ_AVX_KERNEL
#else
#define VDQ_HAS_AVX_PATHS 0
#define VDQ_AVX_FUNCTION
#define VDQ_AVX_KERNEL
#endif

namespace VDQ
{
/** True where the AVX forms may run: this build has them, the processor has AVX and they have
    not been turned off. Cheap enough to ask once per block on the audio thread. */
bool avxPathsAvailable() noexcept;

/** Turns the AVX forms off (or back on, where the processor has them) while it lives, for
    example so that a test can hold the SSE2 forms to the AVX ones. */
class ScopedAvxPaths
{
public:
    explicit ScopedAvxPaths (bool enabled) noexcept;
    ~ScopedAvxPaths() noexcept;

private:
    bool previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedAvxPaths)
};
} // namespace VDQ
