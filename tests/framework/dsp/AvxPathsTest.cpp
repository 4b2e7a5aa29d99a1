#include "framework/dsp/AvxPaths.h"

#include <gtest/gtest.h>

namespace
{
TEST (AvxPaths, FollowTheProcessorUnlessTurnedOffAndComeBackAfterTheScope)
{
    const auto onThisMachine = VDQ::avxPathsAvailable();
    EXPECT_EQ (onThisMachine, VDQ_HAS_AVX_PATHS && juce::SystemStats::hasAVX());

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
