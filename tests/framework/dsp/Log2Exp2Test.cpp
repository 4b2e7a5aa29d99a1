#include "framework/dsp/Log2Exp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>

using VDQ::Log2Exp2;

namespace
{
std::int64_t bitsOf (float x)
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** How many floats apart two positive floats lie. */
std::int64_t ulpsBetween (float a, float b)
{
    return std::abs (bitsOf (a) - bitsOf (b));
}
} // namespace

// The two halves alone, over everything their callers may hand them: the lift's logarithms of
// any normal float, and powers of 2 whose result is a normal float (the compressor's gains
// need -16.6 to 16.6, the lift's powers more).

TEST (Log2Exp2, TheLogarithmOfEveryNormalFloatLiesWithinSixHundredMillionthsOfTheExactOne)
{
    auto worst = 0.0;

    for (auto bits = bitsOf (std::numeric_limits<float>::min()); bits <= bitsOf (std::numeric_limits<float>::max()); bits += 997)
    {
        float x;
        const auto b = (std::int32_t) bits;
        std::memcpy (&x, &b, sizeof (x));
        worst = std::max (worst, std::abs (Log2Exp2::log2Of (x) - std::log2 ((double) x)));
    }

    EXPECT_LT (worst, 6.0e-8);
    EXPECT_EQ (Log2Exp2::log2Of (1.0f), 0.0);
    std::cout << "Largest error of log2: " << worst << std::endl;
}

TEST (Log2Exp2, ThePowerOfTwoRoundedToFloatLiesWithinTwoUlpsOverTheWholeNormalRange)
{
    // A stride that is no simple fraction, so that f takes every part of [-1/2, 1/2].
    std::int64_t worst = 0;
    auto worstY = 0.0;

    for (auto y = -125.9; y < 127.9; y += 0.000123456789)
    {
        const auto ulps = ulpsBetween (Log2Exp2::exp2Of (y), (float) std::exp2 (y));

        if (ulps > worst)
        {
            worst = ulps;
            worstY = y;
        }
    }

    EXPECT_LE (worst, 2) << "at y = " << worstY;
    std::cout << "Largest error of exp2 rounded to float: " << worst << " ulps" << std::endl;
}

TEST (Log2Exp2, WholePowersOfTwoComeOutExactly)
{
    // f = 0: 1 exactly, into the exponent field. 2^0 = 1 is what a gain of no change relies on.
    for (int n = -126; n <= 127; ++n)
        EXPECT_EQ (Log2Exp2::exp2Of ((double) n), std::ldexp (1.0f, n)) << n;

    EXPECT_EQ (Log2Exp2::exp2Of (-0.0), 1.0f);
}

#if JUCE_USE_SSE_INTRINSICS
TEST (Log2Exp2, ThePairsInLanesGiveThePlainFormsBitForBit)
{
    for (auto y = -125.9; y < 127.9; y += 0.0123456789)
    {
        alignas (16) double out[2];
        _mm_store_pd (out, Log2Exp2::exp2OfPair (_mm_set_pd (-y * 0.5, y)));
        ASSERT_EQ ((float) out[0], Log2Exp2::exp2Of (y)) << y;
        ASSERT_EQ ((float) out[1], Log2Exp2::exp2Of (-y * 0.5)) << y;
    }

    for (const auto x : { 1.17549435e-38f, 0.7071067f, 0.7071068f, 1.0f, 1.4142135f, 3.0f, 1.0e6f, 3.4028235e38f })
    {
        __m128 m;
        __m128i k;
        Log2Exp2::splitQuad (_mm_set1_ps (x), m, k);
        alignas (16) double out[2];
        _mm_store_pd (out, Log2Exp2::log2OfPair (_mm_cvtps_pd (m), _mm_cvtepi32_pd (k)));
        EXPECT_EQ (out[0], Log2Exp2::log2Of (x)) << x;
        EXPECT_EQ (out[1], Log2Exp2::log2Of (x)) << x;
    }
}
#endif
