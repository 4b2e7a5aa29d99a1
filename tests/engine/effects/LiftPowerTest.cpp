#include "engine/effects/LiftPower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using halvorand::dsp::LiftPower;

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

/** Every stride-th float from low up to high, in order: logarithmically spaced, about
    stride ulps apart. */
std::vector<float> floatsBetween (float low, float high, std::uint32_t stride)
{
    std::vector<float> values;

    for (auto bits = bitsOf (low); bits <= bitsOf (high); bits += stride)
        values.push_back (fromBits (bits));

    return values;
}

/** The largest relative error of base^exponent against the power worked out in double, with
    the base where it lies. */
struct WorstError
{
    double relative = 0.0;
    float base = 0.0f;
};

WorstError worstErrorOf (const std::vector<float>& bases, const std::vector<float>& powers, float exponent)
{
    WorstError worst;

    for (size_t i = 0; i < bases.size(); ++i)
    {
        const auto exact = std::pow ((double) bases[i], (double) exponent);
        const auto relative = std::abs ((double) powers[i] - exact) / exact;

        if (! (relative <= worst.relative))
            worst = { relative, bases[i] };
    }

    return worst;
}

// The exponents 1 - amount of the Push stage: from a touch of lift to none taken away.
const std::vector<float> exponents { 0.01f, 0.25f, 0.5f, 0.73f, 0.99f, 1.0f };
} // namespace

//==============================================================================
// Every base the stage can give: threshold / (envelope + 1e-6) with the envelope below the
// threshold, from a little under 1 (an envelope just under the threshold) up to the threshold
// over 1e-6 (silence), 1e6 at the engine's 0 dB and 1e7 at +20 dB. Bases a few ulps apart over
// the whole stretch, and every float around 1 where a steady level puts them.

TEST (LiftPower, StaysWithinAFewUlpsOfTheExactPowerOverEveryBaseTheStageGives)
{
    auto bases = floatsBetween (0.9f, 1.0e7f, 89);
    const auto nearOne = floatsBetween (0.999f, 1.001f, 1);
    bases.insert (bases.end(), nearOne.begin(), nearOne.end());

    auto worstOfAll = 0.0;

    for (const auto exponent : exponents)
    {
        auto powers = bases;
        LiftPower::ofEach (powers.data(), (int) powers.size(), exponent);
        const auto worst = worstErrorOf (bases, powers, exponent);

        // About 3 ulps of a float (one is 1.2e-7 at most): nothing a level meter, let alone
        // an ear, could find.
        EXPECT_LE (worst.relative, 4.0e-7) << "exponent " << exponent << ", base " << worst.base;
        worstOfAll = std::max (worstOfAll, worst.relative);
    }

    std::cout << "Largest relative error of the lift power: " << worstOfAll << " over " << bases.size() << " bases and "
              << exponents.size() << " exponents" << std::endl;
}

TEST (LiftPower, HoldsItsAccuracyOverEveryNormalFloat)
{
    // Beyond what the stage gives: any positive normal base, at exponents that keep the power
    // a float.
    const auto bases = floatsBetween (std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), 4099);

    for (const auto exponent : exponents)
    {
        auto powers = bases;
        LiftPower::ofEach (powers.data(), (int) powers.size(), exponent);
        const auto worst = worstErrorOf (bases, powers, exponent);
        EXPECT_LE (worst.relative, 4.0e-7) << "exponent " << exponent << ", base " << worst.base;
    }
}

TEST (LiftPower, GivesExactlyOneForABaseOfOneOrAnExponentOfZero)
{
    // A steady level at the threshold gets a lift of exactly 1, and so does an amount of 1.
    for (const auto exponent : exponents)
        EXPECT_EQ (LiftPower::of (1.0f, exponent), 1.0f) << exponent;

    for (const auto base : { 0.9f, 1.5f, 1000.0f, 1.0e6f })
        EXPECT_EQ (LiftPower::of (base, 0.0f), 1.0f) << base;
}

//==============================================================================
// The lanes and the plain form: the same numbers bit for bit, over runs of every length
// around the lanes' multiples and the passes' runs (the lanes end, the rest goes plainly).

TEST (LiftPower, InLanesGivesThePlainFormBitForBitAndTouchesNothingPastTheRun)
{
    std::mt19937 random (16);
    std::uniform_real_distribution<float> logBase (-0.15f, 23.0f);

    for (const auto exponent : exponents)
    {
        for (int length = 0; length <= 140; length += (length < 10 ? 1 : 7))
        {
            std::vector<float> values ((size_t) length + 3);

            for (auto& v : values)
                v = std::exp2 (logBase (random));

            const auto bases = values;
            const auto guard = values[(size_t) length];
            LiftPower::ofEach (values.data(), length, exponent);

            for (int i = 0; i < length; ++i)
                ASSERT_EQ (bitsOf (values[(size_t) i]), bitsOf (LiftPower::of (bases[(size_t) i], exponent)))
                    << "base " << bases[(size_t) i] << ", exponent " << exponent << ", length " << length << ", at " << i;

            EXPECT_EQ (bitsOf (values[(size_t) length]), bitsOf (guard)) << length;
        }
    }
}
