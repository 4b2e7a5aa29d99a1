#include "framework/dsp/AvxPaths.h"

#include <gtest/gtest.h>

namespace
{
TEST (AvxPaths, FollowTheProcessorUnlessTurnedOffAndComeBackAfterTheScope)
{
    const auto onThisMachine = VDQ::avxPathsAvailable();
#if JUCE_INTEL && (JUCE_GCC || JUCE_CLANG)
    // On x86 the forms are built in, and only the processor decides.
    EXPECT_EQ (VDQ_HAS_AVX_PATHS, 1);
    EXPECT_EQ (onThisMachine, __builtin_cpu_supports ("avx") != 0);
#else
    EXPECT_EQ (onThisMachine, VDQ_HAS_AVX_PATHS && juce::SystemStats::hasAVX());
#endif

    {
        const VDQ::ScopedAvxPaths off (false);
        EXPECT_FALSE (VDQ::avxPathsAvailable());

        {
            // Turning them on cannot give a processor what it lacks.
            const VDQ::ScopedAvxPaths on (true);
            EXPECT_EQ (VDQ::avxPathsAvailable(), onThisMachine);
        }

        EXPECT_FALSE (VDQ::avxPathsAvailable());
    }

    EXPECT_EQ (VDQ::avxPathsAvailable(), onThisMachine);
}
} // namespace
