#include "framework/dsp/StereoFilterProcessor_V3.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::FilterParameters;
using VDQ::StereoFilterProcessor_V3;

namespace
{

/** The stereo filter in dynamic mode: a 1 kHz bell whose range is the gain's dB value. */
FilterParameters dynamicBell (float rangeDecibels, int type = 2)
{
    FilterParameters p;
    p.type = type;
    p.frequency = 1000.0f;
    p.q = 1.0f;
    p.gain = juce::Decibels::decibelsToGain (rangeDecibels, -200.0f);
    p.dynamic = true;
    p.threshold = -20.0f;
    p.attack = 1.0f;
    p.release = 50.0f;
    return p;
}

/** Steady-state change of a tone's level in dB. */
float levelChange (const FilterParameters& p, float amplitude, double frequency = 1000.0)
{
    const double rate = 48000.0;
    const auto length = 48000;

    StereoFilterProcessor_V3 filter;
    filter.setParameters (p);
    filter.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    auto buffer = brolk::test::sine (2, length, frequency, rate, amplitude);
    const auto input = brolk::test::rms (buffer, 0, length / 2);
    auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());

    for (int start = 0; start < length; start += 512)
    {
        float* block[2] = { data[0] + start, data[1] + start };
        filter.processBlock (block, block, std::min (512, length - start), 2, 2);
    }

    EXPECT_TRUE (brolk::test::allFinite (buffer));
    return juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, length / 2) / input);
}

} // namespace

TEST (DynamicEQProcessor, ZeroRangeLeavesTheBellAtUnityWhateverTheLevel)
{
    for (const auto amplitude : { 0.001f, 0.1f, 1.0f })
        EXPECT_NEAR (levelChange (dynamicBell (0.0f), amplitude), 0.0f, 0.01f) << amplitude;
}

// A negative range cuts one dB per dB that the band exceeds the threshold, at most by the
// range; a positive range boosts the same way.
struct DynamicCase
{
    float range;
    float toneDecibels; // the tone's peak level; the band detector sees about that much
    float expectedChange;
    float tolerance;
};

class DynamicEQGain : public ::testing::TestWithParam<DynamicCase>
{};

TEST_P (DynamicEQGain, FollowsTheLevelOverTheThresholdWithinTheRange)
{
    const auto [range, toneDecibels, expected, tolerance] = GetParam();
    EXPECT_NEAR (levelChange (dynamicBell (range), juce::Decibels::decibelsToGain (toneDecibels)), expected, tolerance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Levels, DynamicEQGain,
                          ::testing::Values (DynamicCase { -12.0f, -40.0f, 0.0f, 0.1f },     // below the threshold
                                             DynamicCase { -12.0f, 0.0f, -12.0f, 0.5f },     // 20 dB over: full range
                                             DynamicCase { -24.0f, -14.0f, -6.0f, 2.0f },    // 6 dB over, less the detector band's edge loss
                                             DynamicCase { 6.0f, -6.0f, 6.0f, 0.5f }),       // boost, limited by the range
                          [] (const auto& row)
                          { return "Range" + brolk::test::numberName (row.param.range) + "Tone" + brolk::test::numberName (row.param.toneDecibels); });
// clang-format on

TEST (DynamicEQProcessor, FullCutMakesNoNaN)
{
    // A gain of 0 or less is a range of -100 dB; with the band 100 dB over the threshold the
    // linear gain reaches 0, which the designer must not see (a bell divides by its square root).
    for (const auto gain : { 0.0f, -1.0f })
    {
        for (const auto type : { 1, 2, 3 })
        {
            auto p = dynamicBell (0.0f, type);
            p.gain = gain;
            p.threshold = -150.0f;

            StereoFilterProcessor_V3 filter;
            filter.setParameters (p);
            filter.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 1 });

            const auto tone = brolk::test::sine (1, 4800, 1000.0, 48000.0, 1.0f);
            float last = 0.0f;

            for (int i = 0; i < 4800; ++i)
            {
                filter.updateCoefficients();
                last = filter.processChannelSample (tone.getSample (0, i), i, 0);
                ASSERT_TRUE (std::isfinite (last)) << type << " sample " << i;
            }

            EXPECT_EQ (filter.getDynamicEQ().getLinearGain(), 0.0f) << type;
        }

        auto bell = dynamicBell (0.0f);
        bell.gain = gain;
        bell.threshold = -150.0f;
        EXPECT_LT (levelChange (bell, 1.0f), -60.0f);
    }
}

TEST (DynamicEQProcessor, ShelfModeDetectorAlsoFollowsTheBand)
{
    auto p = dynamicBell (-12.0f);
    p.sidechainShelfMode = true;
    EXPECT_NEAR (levelChange (p, 1.0f), -12.0f, 0.5f);
    EXPECT_NEAR (levelChange (p, 0.01f), 0.0f, 0.1f);
}

TEST (DynamicEQProcessor, OwnProcessAndListenOutputTheDetectorBand)
{
    VDQ::DynamicEQProcessor eq;
    eq.setFrequency (1000.0f);
    eq.setQ (1.0f);
    eq.setListen (true);
    eq.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

    // Band edges of a Q of 1 around 1 kHz lie near 618 Hz and 1618 Hz.
    for (const auto& [frequency, inBand] : { std::pair { 1000.0, true }, { 100.0, false }, { 10000.0, false } })
    {
        eq.reset();
        auto buffer = brolk::test::sine (2, 9600, frequency, 48000.0, 0.5f);
        const auto input = brolk::test::rms (buffer, 1, 4800);
        auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());

        brolk::test::AllocationCounter counter;
        eq.processBlock (data, data, 9600, 2, 2);
        EXPECT_EQ (counter.count(), 0u);

        const auto change = juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 1, 4800) / input);

        if (inBand)
        {
            EXPECT_NEAR (change, 0.0f, 1.5f) << frequency; // each Butterworth edge takes about 0.6 dB
        }
        else
        {
            EXPECT_LT (change, -15.0f) << frequency;
        }
    }
}

TEST (DynamicEQProcessor, EnvelopeRisesWithTheAttackAndFallsWithTheRelease)
{
    VDQ::DynamicEQProcessor eq;
    eq.setFrequency (1000.0f);
    eq.setQ (1.0f);
    eq.setThreshold (-60.0f);
    eq.setAttackMs (1.0f);
    eq.setReleaseMs (100.0f);
    eq.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 1 });

    const auto tone = brolk::test::sine (1, 4800, 1000.0, 48000.0, 1.0f);
    for (int i = 0; i < 4800; ++i)
        eq.processDynamicSample (tone.getSample (0, i), i, 0);

    const auto loud = eq.getEnvelopeState (0);
    EXPECT_NEAR (loud, 60.0f, 3.0f);

    // 100 ms of silence: the state falls to about 1/e of the way (the detector band rings out
    // quickly, so the aim is the -100 dB floor, 0 dB over -60).
    for (int i = 0; i < 4800; ++i)
        eq.processDynamicSample (0.0f, i, 0);

    EXPECT_NEAR (eq.getEnvelopeState (0) / loud, std::exp (-1.0f), 0.05f);
}
