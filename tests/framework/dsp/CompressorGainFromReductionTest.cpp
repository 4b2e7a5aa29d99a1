#include "framework/dsp/Compressor.h"
#include "support/AudioMaterial.h"
#include "support/TestNames.h"
#include "PlainCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

using Computer = ap::dsp::CompressorGainComputer;

namespace
{
std::int32_t bitsOf (float x)
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

float fromBits (std::int32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

/** How many floats apart two positive floats lie. */
std::int64_t ulpsBetween (float a, float b)
{
    return std::abs ((std::int64_t) bitsOf (a) - (std::int64_t) bitsOf (b));
}

/** 10^(dB / 20) as the gain computer's formula has it (the decibels times the float 0.05),
    worked out in double and rounded once. */
float exactGain (float decibels)
{
    return (float) std::pow (10.0, (double) (juce::jmin (decibels, 100.0f) * 0.05f));
}

/** The gains of the reductions, through the lanes (in runs of many) and one by one. */
struct Gains
{
    explicit Gains (const std::vector<float>& reductions)
        : inLanes (reductions)
    {
        Computer::gainsFromReductions (inLanes.data(), (int) inLanes.size());

        for (const auto r : reductions)
            plain.push_back (Computer::gainFromReduction (r));
    }

    std::vector<float> inLanes, plain;
};
} // namespace

//==============================================================================
// The gain of a gain reduction comes from the framework's exp2 in double lanes instead of
// powf: within 2 ulps of the exact power, over every decibel value that is neither floor nor
// ceiling, so y = dB x 0.05 over all of [-5, 5].

TEST (CompressorGainFromReduction, LiesWithinTwoUlpsOfTheExactPowerFromMinusToPlusAHundredDecibels)
{
    std::vector<float> decibels;

    // Every 509th float of either sign (logarithmically spaced: as many tiny values as large
    // ones), and every float within 0.01 dB of the floor and the ceiling.
    for (auto bits = 0; bits <= bitsOf (100.0f); bits += 509)
        decibels.insert (decibels.end(), { fromBits (bits), -fromBits (bits) });

    for (auto d = 99.99f; d <= 100.0f; d = std::nextafter (d, 200.0f))
        decibels.insert (decibels.end(), { d, -d });

    decibels.push_back (100.0f);

    std::vector<float> reductions;

    for (const auto d : decibels)
        if (d > -100.0f)
            reductions.push_back (-d);

    const Gains gains (reductions);
    std::int64_t worst = 0;
    auto worstDecibels = 0.0f;
    int differentInLanes = 0;

    for (size_t i = 0; i < reductions.size(); ++i)
    {
        const auto ulps = ulpsBetween (gains.plain[i], exactGain (-reductions[i]));

        if (ulps > worst)
        {
            worst = ulps;
            worstDecibels = -reductions[i];
        }

        differentInLanes += bitsOf (gains.inLanes[i]) != bitsOf (gains.plain[i]) ? 1 : 0;
    }

    EXPECT_LE (worst, 2) << "at " << worstDecibels << " dB";
    EXPECT_EQ (differentInLanes, 0);
    std::cout << "Largest error of the gain: " << worst << " ulps (at " << worstDecibels << " dB), over " << reductions.size()
              << " reductions" << std::endl;
}

//==============================================================================
// The ends: no reduction is exactly 1 (the common case below the threshold), the floor and
// anything below it or not a number is silence, and above +100 dB the gain stops.

struct EdgeCase
{
    const char* name;
    float reduction;
    float gain;
    int ulps; // 0: exactly this gain
};

class CompressorGainAtTheEdges : public ::testing::TestWithParam<EdgeCase>
{};

TEST_P (CompressorGainAtTheEdges, GivesTheGainInLanesAndPlainly)
{
    const auto& c = GetParam();

    // At every place of a run of 7: in each of the lanes and after them.
    for (int at = 0; at < 7; ++at)
    {
        std::vector<float> reductions (7, 6.0f);
        reductions[(size_t) at] = c.reduction;
        const Gains gains (reductions);
        const auto plain = gains.plain[(size_t) at], inLanes = gains.inLanes[(size_t) at];

        if (c.ulps == 0)
            EXPECT_EQ (bitsOf (plain), bitsOf (c.gain)) << "plainly, at " << at;
        else
            EXPECT_LE (ulpsBetween (plain, c.gain), c.ulps) << "plainly, at " << at;

        EXPECT_EQ (bitsOf (inLanes), bitsOf (plain)) << "in lanes, at " << at;
    }
}

namespace
{
const auto ceilingGain = Computer::gainFromReduction (-100.0f);
const auto notANumber = std::numeric_limits<float>::quiet_NaN();
const auto infinity = std::numeric_limits<float>::infinity();
} // namespace

// clang-format off
INSTANTIATE_TEST_SUITE_P (Reductions, CompressorGainAtTheEdges,
    ::testing::Values (EdgeCase { "NoReduction",            0.0f,       1.0f,                       0 },
                       EdgeCase { "NegativeZero",           -0.0f,      1.0f,                       0 },
                       EdgeCase { "ATinyReduction",         1.0e-15f,   1.0f,                       0 },
                       EdgeCase { "AHundredDecibels",       100.0f,     0.0f,                       0 },
                       EdgeCase { "FarBelowTheFloor",       250.0f,     0.0f,                       0 },
                       EdgeCase { "InfinitelyDown",         infinity,   0.0f,                       0 },
                       EdgeCase { "NotANumber",             notANumber, 0.0f,                       0 },
                       EdgeCase { "JustAboveTheFloor",      99.99999f,  exactGain (-99.99999f),     2 },
                       EdgeCase { "SixDecibelsDown",        6.0f,       exactGain (-6.0f),          2 },
                       EdgeCase { "AHundredDecibelsUp",     -100.0f,    1.0e5f,                     2 },
                       EdgeCase { "FarAboveTheCeiling",     -1000.0f,   ceilingGain,                0 },
                       EdgeCase { "InfinitelyUp",           -infinity,  ceilingGain,                0 }),
    brolk::test::RowName {});
// clang-format on

//==============================================================================
// The lanes and the plain form: the same bits, over runs of every length around the lanes'
// multiples, starting at every place of an aligned block; nothing outside the run changes.

TEST (CompressorGainFromReduction, InLanesGivesThePlainFormBitForBitAndTouchesNothingPastTheRun)
{
    std::mt19937 random (16);
    std::uniform_real_distribution<float> decibels (-130.0f, 130.0f);
    const float specials[] { 0.0f, -0.0f, 100.0f, -100.0f, notANumber, infinity, -infinity, 1.0e-30f };

    for (int offset = 0; offset < 4; ++offset)
    {
        for (int length = 0; length <= 40; ++length)
        {
            alignas (16) float values[48];

            for (auto& v : values)
                v = random() % 5 == 0 ? specials[random() % std::size (specials)] : decibels (random);

            float before[48];
            std::memcpy (before, values, sizeof (values));
            Computer::gainsFromReductions (values + offset, length);

            for (int i = 0; i < 48; ++i)
            {
                const auto inRun = i >= offset && i < offset + length;
                const auto expected = inRun ? Computer::gainFromReduction (before[i]) : before[i];
                ASSERT_EQ (bitsOf (values[i]), bitsOf (expected)) << "reduction " << before[i] << ", offset " << offset << ", length " << length
                                                                  << ", at " << i;
            }
        }
    }
}

//==============================================================================
// The compressor alone on real material, against the same compressor written out with powf:
// two gains differ by at most 3 ulps (2 from the exact power, and powf's own rounding), a
// relative 3.6e-7 or -129 dB, which the sample's own rounding does not double. Below -120 dB
// is the mark, at rates that change the follower's steps, single samples and long blocks, and
// a threshold that moves mid-stream (the general loop takes the ramp, the standard one the
// rest).

namespace
{
struct Setting
{
    const char* name;
    float threshold, ratio, knee, attackMs, releaseMs, movedThreshold;
};

const Setting settings[] {
    { "soft knee at -24 dB, 4:1", -24.0f, 4.0f, 6.0f, 5.0f, 80.0f, -12.0f },
    { "hard knee at -6 dB, 100:1", -6.0f, 100.0f, 0.0f, 1.0f, 40.0f, -18.0f },
};

/** A sweep that rises from -40 dB to full scale: the compressor takes more and more. */
juce::AudioBuffer<float> risingSweep (double rate)
{
    auto material = brolk::test::sweep (2, (int) (1.5 * rate), rate, 30.0, 15000.0, 1.0f);

    for (int i = 0; i < material.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            material.setSample (c, i, material.getSample (c, i) * std::pow (10.0f, -2.0f + 2.0f * (float) i / (float) material.getNumSamples()));

    return material;
}

struct RateCase
{
    const char* name;
    double rate;
};

class CompressorOnMaterial : public ::testing::TestWithParam<RateCase>
{};
} // namespace

TEST_P (CompressorOnMaterial, ComesOutAsWithPowfToWithinAHundredAndTwentyDecibels)
{
    const auto rate = GetParam().rate;
    auto worstDb = -1000.0;

    for (const auto& s : settings)
    {
        for (const auto& [materialName, material] : { std::pair { "808", brolk::test::factory808() }, std::pair { "rising sweep", risingSweep (rate) } })
        {
            for (const auto blockSize : { 1, 33, 512 })
            {
                ap::dsp::BasicCompressor compressor;
                compressor.setThreshold (s.threshold);
                compressor.getCurve().setRatio (s.ratio);
                compressor.getCurve().setKneeWidth (s.knee);
                compressor.prepare ({ rate, (juce::uint32) blockSize, 2 });
                compressor.setAttack (s.attackMs);
                compressor.setRelease (s.releaseMs);

                const auto& envelope = compressor.getEnvelope().getChannelEnvelope (0);
                brolk::test::PlainCompressor reference (rate, s.threshold, compressor.getCurve().slope, s.knee,
                                                        envelope.getAttackCoefficient(), envelope.getReleaseCoefficient());

                // Two thirds in, the threshold moves.
                auto out = material, expected = material;
                const auto moveAt = material.getNumSamples() * 2 / 3;

                for (auto* buffer : { &out, &expected })
                {
                    juce::AudioBuffer<float> first (buffer->getArrayOfWritePointers(), 2, 0, moveAt);
                    juce::AudioBuffer<float> rest (buffer->getArrayOfWritePointers(), 2, moveAt, buffer->getNumSamples() - moveAt);

                    if (buffer == &out)
                    {
                        brolk::test::runInBlocks (compressor, first, { blockSize });
                        compressor.setThreshold (s.movedThreshold);
                        brolk::test::runInBlocks (compressor, rest, { blockSize });
                    }
                    else
                    {
                        brolk::test::runInBlocks (reference, first, { blockSize });
                        reference.setThreshold (s.movedThreshold);
                        brolk::test::runInBlocks (reference, rest, { blockSize });
                    }
                }

                const auto where = std::string (s.name) + ", " + materialName + ", blocks of " + std::to_string (blockSize);
                ASSERT_TRUE (brolk::test::allFinite (out)) << where;
                EXPECT_GT (reference.deepestReduction, 3.0f) << where; // compressed
                EXPECT_LT (brolk::test::differenceDb (out, expected), -120.0) << where;
                worstDb = std::max (worstDb, brolk::test::differenceDb (out, expected));
            }
        }
    }

    std::cout << "Largest difference from the compressor with powf: " << worstDb << " dB relative to the peak" << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Rates, CompressorOnMaterial,
                          ::testing::Values (RateCase { "At44k1", 44100.0 }, RateCase { "At48k", 48000.0 }, RateCase { "At96k", 96000.0 }),
                          brolk::test::RowName {});
