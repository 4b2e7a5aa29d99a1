#include "framework/dsp/SoftKneeLevelSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (SoftKneeLevelSmoother, RisesAndFallsWithTheCoefficientOfTheLevelsIndex)
{
    VDQ::SoftKneeLevelSmoother smoother;
    smoother.setIndexScale (1);
    smoother.setAttackTable ({ 0.0, 0.5, 0.75 });
    smoother.setReleaseTable ({ 0.0, 0.9 });
    smoother.setPrevious (0.0);

    // Rising to level 1 uses attack[1]: halfway.
    EXPECT_DOUBLE_EQ (smoother.process (1.0, -100.0), 0.5);
    // Rising to level 2 uses attack[2].
    EXPECT_DOUBLE_EQ (smoother.process (2.0, -100.0), 0.25 * 2.0 + 0.75 * 0.5);
    // Falling to level 1.5 uses release[1].
    smoother.setPrevious (1.9);
    EXPECT_DOUBLE_EQ (smoother.process (1.5, -100.0), 0.1 * 1.5 + 0.9 * 1.9);
    // A level whose index lies past the release table gets no smoothing when falling...
    smoother.setPrevious (10.0);
    EXPECT_DOUBLE_EQ (smoother.process (5.0, -100.0), 5.0);
    // ...and negative levels use the first entry.
    EXPECT_DOUBLE_EQ (smoother.process (-3.0, -100.0), -3.0);
}

TEST (SoftKneeLevelSmoother, BendsTowardsTwentyFourDecibelsBelowTheFloor)
{
    VDQ::SoftKneeLevelSmoother smoother;

    EXPECT_DOUBLE_EQ (smoother.process (-10.0, -20.0), -10.0);     // above the floor: the level
    EXPECT_DOUBLE_EQ (smoother.process (-20.0, -20.0), -20.0);     // at the floor
    EXPECT_DOUBLE_EQ (smoother.process (-44.0, -20.0), -32.0);     // 24 below: half of the knee
    EXPECT_NEAR (smoother.process (-1.0e9, -20.0), -44.0, 1.0e-5); // far below: the knee's limit
    EXPECT_GT (smoother.process (-1.0e9, -20.0), -44.0);
}

TEST (SoftKneeLevelSmoother, AnyLevelNamesATableEntry)
{
    VDQ::SoftKneeLevelSmoother smoother;
    smoother.setIndexScale (1000);
    smoother.setAttackTable ({ 0.5, 0.5 });
    smoother.setReleaseTable ({ 0.5, 0.5 });

    for (const auto level : { 1.0e300, -1.0e300, std::numeric_limits<double>::infinity() })
    {
        smoother.setPrevious (0.0);
        EXPECT_NO_THROW (smoother.process (level, -1.0e301));
    }

    smoother.setPrevious (0.0);
    EXPECT_TRUE (std::isnan (smoother.process (std::numeric_limits<double>::quiet_NaN(), 0.0)));
}
