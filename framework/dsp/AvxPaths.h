#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

/*
    Some hot loops have a second form written for AVX, chosen at run time, so that the plug-in
    still runs on any x86-64 processor. Such a function is marked VDQ_AVX_FUNCTION. The AVX forms
    use no FMA: their products and sums round exactly as the SSE2 forms' do, so both give the same
    output bit for bit.
*/
#if JUCE_USE_SSE_INTRINSICS && (JUCE_GCC || JUCE_CLANG)
#include <immintrin.h>
#define VDQ_HAS_AVX_PATHS 1
#define VDQ_AVX_FUNCTION __attribute__ ((target ("avx")))
#elif JUCE_USE_SSE_INTRINSICS && JUCE_MSVC
#include <immintrin.h>
#define VDQ_HAS_AVX_PATHS 1
#define VDQ_AVX_FUNCTION
#else
#define VDQ_HAS_AVX_PATHS 0
#define VDQ_AVX_FUNCTION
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
