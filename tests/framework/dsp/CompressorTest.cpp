/*
 * Tests ap::dsp::BasicCompressor, mostly through brolk::test::runInBlocks on generated material or
 * recordings. They cover the static curve in steady state, stereo linking, results independent of
 * block size, blocks longer than prepared, non-finite and overflowing input, side chains, range,
 * make-up, listen and mix. They also cover when envelope coefficients are computed and how the
 * threshold ramps. Finally they check that the inline standard path matches the general loop taken
 * by derived curve and envelope types, bit for bit. Most tests set parameters with configure, then
 * call prepare, then process; the coefficient test shows why that order matters.
 */
#include "framework/dsp/Compressor.h"
#include "support/AudioMaterial.h"
#include "support/AllocationCounter.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using ap::dsp::BasicCompressor;

namespace
{
// Default rate of every spec below; the steady-state tests read their last sample one second in at
// this rate.
constexpr double rate = 48000.0;

// Fields in order: sample rate, largest block, channel count.
juce::dsp::ProcessSpec spec (int blockSize, int channels = 2, double sampleRate = rate)
{
    return { sampleRate, (juce::uint32) blockSize, (juce::uint32) channels };
}

/** A downward compressor at a threshold and ratio, attack 1 ms, release 50 ms. */
void configure (BasicCompressor& compressor, float threshold, float ratio)
{
    // configure runs before prepare in these tests. Attack and release coefficients are computed
    // when the times are set, using the rate in force at that moment, as the coefficient test
    // further down shows.
    compressor.setThreshold (threshold);
    compressor.getCurve().setRatio (ratio);
    compressor.setAttack (1.0f);
    compressor.setRelease (50.0f);
}

float decibels (float gain)
{
    // Returns -inf for a gain of 0; callers divide by the input level first, so the result is the
    // change in dB.
    return 20.0f * std::log10 (gain);
}
} // namespace

// With ratio 1 the curve takes nothing at any threshold, so the output must be bit-identical and
// the meter exactly 0.
TEST (BasicCompressor, RatioOneIsBitTransparentWhateverTheThreshold)
{
    for (const auto threshold : { 0.0f, -20.0f, -60.0f })
    {
        BasicCompressor compressor;
        configure (compressor, threshold, 1.0f);
        compressor.prepare (spec (512));

        const auto loop = brolk::test::drumLoop (rate);
        auto processed = loop;
        brolk::test::runInBlocks (compressor, processed, { 512 });

        EXPECT_TRUE (brolk::test::identical (processed, loop)) << threshold;
        EXPECT_EQ (compressor.getGainReductionDecibels(), 0.0f);
    }
}

//==============================================================================
namespace
{
struct SteadyCase
{
    const char* name;
    float threshold;
    float ratio;
    float levelDb;
    // The gain change the compressor must settle to in dB; negative is reduction, positive is
    // gain.
    float expectedChangeDb;
};

class CompressorSteadyState : public ::testing::TestWithParam<SteadyCase>
{};
} // namespace

// Worked cases from the table: at -20 dB, 4:1, a 0 dB input is 20 dB over and keeps 20/4 = 5, so
// it loses 15. Twelve over at 10:1 loses 12·0.9 = 10.8. A ratio of 0.5 turns 10 over into 20, a
// gain of +10.
TEST_P (CompressorSteadyState, TakesTheRatiosShareOfTheOver)
{
    const auto& c = GetParam();
    BasicCompressor compressor;
    configure (compressor, c.threshold, c.ratio);
    compressor.prepare (spec (512));

    const auto level = std::pow (10.0f, c.levelDb / 20.0f);
    // One second of DC is far longer than the 1 ms attack, so the last sample shows the settled
    // gain.
    auto steady = brolk::test::dc (2, 48000, level);
    brolk::test::runInBlocks (compressor, steady, { 512 });

    EXPECT_NEAR (decibels (steady.getSample (0, 47999) / level), c.expectedChangeDb, 0.01f);
    // The meter must report the same settled change as the audio.
    EXPECT_NEAR (compressor.getGainReductionDecibels(), c.expectedChangeDb, 0.01f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Levels, CompressorSteadyState,
    ::testing::Values (SteadyCase { "FullScaleAtMinus20And4To1LosesFifteenDecibels", -20.0f, 4.0f, 0.0f, -15.0f },
                       SteadyCase { "TenOverAt4To1LosesSevenAndAHalf", -20.0f, 4.0f, -10.0f, -7.5f },
                       SteadyCase { "BelowTheThresholdNothingChanges", -20.0f, 4.0f, -30.0f, 0.0f },
                       SteadyCase { "ExactlyAtTheThresholdNothingChanges", -20.0f, 4.0f, -20.0f, 0.0f },
                       SteadyCase { "TwelveOverAt10To1", 0.0f, 10.0f, 12.0f, -10.8f },
                       SteadyCase { "RatioHalfExpandsAboveTheThreshold", -20.0f, 0.5f, -10.0f, 10.0f }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (BasicCompressor, BothChannelsGetTheSameGainFromTheLouderOne)
{
    BasicCompressor compressor;
    configure (compressor, -30.0f, 8.0f);
    compressor.prepare (spec (512));

    // Different material on each side: the 808 on the left, a sweep on the right.
    auto left = brolk::test::factory808();
    // The sweep fills both channels, then the 808 overwrites the left one, so the two sides
    // differ.
    auto audio = brolk::test::sweep (2, left.getNumSamples(), rate, 30.0, 12000.0, 0.3f);
    audio.copyFrom (0, 0, left, 0, 0, left.getNumSamples());

    // processBlock takes float**; the cast only drops the const on JUCE's pointer array.
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());

    for (int offset = 0; offset < audio.getNumSamples(); offset += 512)
    {
        float* piece[] { channels[0] + offset, channels[1] + offset };
        const auto length = juce::jmin (512, audio.getNumSamples() - offset);
        // The same pointer array is both input and output, so the block is processed in place.
        compressor.processBlock (piece, piece, length, 2, 2);

        const auto& gains = compressor.getLastGains();
        // memcmp over length floats demands bit-identical gains on both channels in every block,
        // not just close ones.
        ASSERT_EQ (std::memcmp (gains.getReadPointer (0), gains.getReadPointer (1), sizeof (float) * (size_t) length), 0) << offset;
    }

    // Shows compression actually happened, so equal gains are not just two gains of 1.
    EXPECT_LT (compressor.getGainReductionDecibels(), -1.0f);
}

TEST (BasicCompressor, UnevenBlocksGiveTheSameAudioAsWholeOnes)
{
    const auto material = brolk::test::drumLoop (rate);

    const auto run = [&material] (std::initializer_list<int> blocks) {
        BasicCompressor compressor;
        configure (compressor, -24.0f, 6.0f);
        compressor.setMix (0.8f);
        compressor.setRange (12.0f);
        compressor.prepare (spec (512));
        // Set after prepare, this starts a threshold ramp, so the ramp runs across the uneven
        // block edges below.
        compressor.setThreshold (-18.0f); // a threshold ramp running across the block edges

        auto audio = material;
        brolk::test::runInBlocks (compressor, audio, blocks);
        return audio;
    };

    const auto whole = run ({ 512 });
    // 17 + 300 + 195 = 512 and 1 + 511 + 64 + 448 = 1024, so these patterns also cross the
    // 512-sample boundaries at different places.
    EXPECT_TRUE (brolk::test::identical (run ({ 17, 300, 195 }), whole));
    EXPECT_TRUE (brolk::test::identical (run ({ 1, 511, 64, 448 }), whole));
    // Requires a peak drop of over 0.05, so the identity checks above compare compressed audio and
    // not untouched audio.
    EXPECT_GT (brolk::test::peakOf (material) - brolk::test::peakOf (whole), 0.05f);
}

TEST (BasicCompressor, ABlockLongerThanPreparedRunsInPiecesWithoutAllocating)
{
    const auto material = brolk::test::factory808();

    BasicCompressor pieces, whole;
    for (auto* compressor : { &pieces, &whole })
    {
        configure (*compressor, -24.0f, 4.0f);
        compressor->prepare (spec (256));
    }

    auto inPieces = material;
    brolk::test::runInBlocks (pieces, inPieces, { 256 });

    auto inOneGo = material;
    {
        // Counts heap allocations made while it is in scope.
        brolk::test::AllocationCounter counter;
        // A 3000-sample block is over eleven times the prepared 256, so the compressor must split
        // it internally; the allocation count must stay 0.
        brolk::test::runInBlocks (whole, inOneGo, { 3000, 100, 256 });
        EXPECT_EQ (counter.count(), 0u);
    }

    // The meter covers pieces, so only the audio is compared.
    auto reference = material;
    BasicCompressor again;
    configure (again, -24.0f, 4.0f);
    again.prepare (spec (256));
    brolk::test::runInBlocks (again, reference, { 3000, 100, 256 });
    // A second compressor with the same block pattern shows the result is repeatable.
    EXPECT_TRUE (brolk::test::identical (inOneGo, reference));
    // Splitting internally must give the same audio as feeding 256-sample blocks from outside.
    EXPECT_TRUE (brolk::test::identical (inOneGo, inPieces));
}

//==============================================================================
TEST (BasicCompressor, NoSettingTurnsAFiniteSignalIntoInfinity)
{
    // A steep negative slope raises the gain by a thousand dB per dB over the threshold: the
    // gain stops at +100 dB.
    BasicCompressor compressor;
    compressor.setThreshold (-40.0f);
    compressor.getCurve().slope = -1000.0f;
    compressor.prepare (spec (512));

    // A square of amplitude 2, at about +6 dB, is 46 dB over: at slope -1000 the raw gain would be
    // far beyond any float.
    auto loud = brolk::test::square (2, 24000, 60.0, rate, 2.0f);
    brolk::test::runInBlocks (compressor, loud, { 512 });

    EXPECT_TRUE (brolk::test::allFinite (loud));
    // After the first 12000 samples the output peaks at 2 × 1e5, the input times the +100 dB
    // ceiling gain, to within 1e-4 relative.
    EXPECT_NEAR (brolk::test::peakOf (loud, 12000), 2.0f * 1.0e5f, 2.0e5f * 1.0e-4f);
}

TEST (BasicCompressor, ANonFiniteSampleIsSilenceAndTheEnvelopeRecovers)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const auto material = brolk::test::drumLoop (rate);
    auto poisoned = material;
    auto silenced = material;

    // Poisons the left channel at three samples: a NaN early on, then +inf and -inf side by side.
    for (const auto& [position, value] : { std::pair { 10, nan }, std::pair { 5000, inf }, std::pair { 5001, -inf } })
    {
        poisoned.setSample (0, position, value);
        // The same positions are zeroed in the copy that serves as the expected result.
        silenced.setSample (0, position, 0.0f);
    }

    BasicCompressor a, b;
    for (auto* compressor : { &a, &b })
    {
        configure (*compressor, -30.0f, 4.0f);
        compressor->setSidechainMode (1); // feedback: the poisoned output would come back round
        compressor->prepare (spec (512));
    }

    brolk::test::runInBlocks (a, poisoned, { 512 });
    brolk::test::runInBlocks (b, silenced, { 512 });

    EXPECT_TRUE (brolk::test::allFinite (poisoned));
    // Bit-identical output means a non-finite sample acts exactly like 0, in both the audio and
    // the envelope state that follows.
    EXPECT_TRUE (brolk::test::identical (poisoned, silenced));
}

TEST (BasicCompressor, RmsDetectionRecoversFromAnOverflowingSquare)
{
    BasicCompressor compressor;
    configure (compressor, -20.0f, 4.0f);
    // A 5 ms RMS window makes the detector square the input, which overflows at the level below.
    compressor.getSidechain().setRmsTime (5.0f);
    compressor.prepare (spec (512));

    auto enormous = brolk::test::dc (2, 512, 3.0e38f); // its square is beyond the float range
    brolk::test::runInBlocks (compressor, enormous, { 512 });
    // Even 3e38 in must not leave inf or NaN in the output.
    EXPECT_TRUE (brolk::test::allFinite (enormous));

    auto steady = brolk::test::dc (2, 48000, 1.0f);
    brolk::test::runInBlocks (compressor, steady, { 512 });
    // The same -15 dB as full scale at -20 dB, 4:1 in the steady-state table, so the RMS state did
    // not stay stuck after the overflow.
    EXPECT_NEAR (decibels (steady.getSample (0, 47999)), -15.0f, 0.01f);
}

//==============================================================================
TEST (BasicCompressor, PreparedForFourChannelsItHoldsStateForFour)
{
    BasicCompressor compressor;
    configure (compressor, -20.0f, 4.0f);
    compressor.prepare (spec (256, 4));

    // Without the stereo link of two channels every channel follows its own level.
    juce::AudioBuffer<float> audio (4, 24000);
    // In dB: 0, -20, -40 and 0. Against -20 dB at 4:1 they expect -15, no change, exactly
    // unchanged, and -15.
    const float levels[] { 1.0f, 0.1f, 0.01f, 1.0f };

    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (audio.getWritePointer (c), levels[c], 24000);

    brolk::test::runInBlocks (compressor, audio, { 256 });

    EXPECT_NEAR (decibels (audio.getSample (0, 23999)), -15.0f, 0.01f);
    EXPECT_NEAR (decibels (audio.getSample (1, 23999) / 0.1f), 0.0f, 0.01f);
    // Exact equality, because below the threshold the gain is exactly 1, as gainFromReduction(0)
    // shows in the gain computer test.
    EXPECT_EQ (audio.getSample (2, 23999), 0.01f);
    EXPECT_NEAR (decibels (audio.getSample (3, 23999)), -15.0f, 0.01f);
}

TEST (BasicCompressor, AMonoExternalSideChainKeysBothChannels)
{
    BasicCompressor compressor;
    configure (compressor, -20.0f, 4.0f);
    compressor.setExternalSidechain (true);
    compressor.prepare (spec (512));

    // clang-format off
    auto audio = brolk::test::dc (2, 24000, 0.1f);      // -20 dB: by itself no reduction
    auto key = brolk::test::dc (1, 24000, 1.0f);        // 0 dB in the side chain
    // clang-format on
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());
    // The key is a single channel of 0 dB DC.
    auto* keyChannel = key.getWritePointer (0);

    for (int offset = 0; offset < 24000; offset += 512)
    {
        float* piece[] { channels[0] + offset, channels[1] + offset };
        float* keyPiece[] { keyChannel + offset };
        // The trailing 1 is the side-chain channel count; the key's pointers advance in step with
        // the audio's.
        compressor.processWithSidechain (piece, piece, keyPiece, juce::jmin (512, 24000 - offset), 2, 2, 1);
    }

    // The audio alone, at -20 dB, would not be touched; both channels lose 15 dB, the key's
    // full-scale reduction.
    EXPECT_NEAR (decibels (audio.getSample (0, 23999) / 0.1f), -15.0f, 0.01f);
    EXPECT_NEAR (decibels (audio.getSample (1, 23999) / 0.1f), -15.0f, 0.01f);
}

TEST (BasicCompressor, AnExternalSideChainWithoutChannelsLeavesTheSignal)
{
    BasicCompressor compressor;
    configure (compressor, -20.0f, 4.0f);
    compressor.setExternalSidechain (true);
    compressor.prepare (spec (512));

    const auto original = brolk::test::dc (2, 512, 1.0f);
    auto audio = original;
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());
    // With no key pointer and 0 key channels, the audio must come back untouched despite being 20
    // dB over.
    compressor.processWithSidechain (channels, channels, nullptr, 512, 2, 2, 0);
    EXPECT_TRUE (brolk::test::identical (audio, original));
}

//==============================================================================
TEST (BasicCompressor, TheRangeLimitsTheGainReduction)
{
    BasicCompressor compressor;
    // Without a range, 0 dB against -40 dB at 20:1 would lose 40·0.95 = 38 dB; the range of 6 caps
    // it at -6.
    configure (compressor, -40.0f, 20.0f);
    compressor.setRange (6.0f);
    compressor.prepare (spec (512));

    auto steady = brolk::test::dc (2, 24000, 1.0f);
    brolk::test::runInBlocks (compressor, steady, { 512 });
    EXPECT_NEAR (decibels (steady.getSample (1, 23999)), -6.0f, 0.01f);
}

TEST (BasicCompressor, AutomaticMakeUpGivesBackHalfOfTheReductionAtFullScale)
{
    struct Case
    {
        float threshold;
        float ratio;
        float makeup;
    };

    // Expected make-up: -20 dB at 4:1 loses 15 dB at full scale, and half of that is 7.5. A 0 dB
    // threshold or ratio 1 takes nothing at full scale, so both give 0.
    for (const auto& [threshold, ratio, makeup] : { Case { -20.0f, 4.0f, 7.5f }, Case { 0.0f, 4.0f, 0.0f }, Case { -30.0f, 1.0f, 0.0f } })
    {
        BasicCompressor compressor;
        configure (compressor, threshold, ratio);
        compressor.setAutoMakeup (true);
        compressor.prepare (spec (512));
        // The make-up is already known right after prepare, before any audio.
        EXPECT_FLOAT_EQ (compressor.autoMakeupGain(), makeup) << threshold;

        // -40 dB lies below every threshold here: only the make-up acts.
        auto quiet = brolk::test::dc (2, 4096, 0.01f);
        brolk::test::runInBlocks (compressor, quiet, { 512 });
        // The input is at -40 dB, so the output change equals the make-up within 0.001 dB.
        EXPECT_NEAR (decibels (quiet.getSample (0, 4095) / 0.01f), makeup, 0.001f) << threshold;
    }
}

TEST (BasicCompressor, ListeningPlaysTheSideChainMonitor)
{
    BasicCompressor compressor;
    configure (compressor, -20.0f, 4.0f);
    // The side-chain gain of 0.5 is what listen mode must play.
    compressor.getSidechain().setSidechainGain (0.5f);
    compressor.setListen (true);
    compressor.prepare (spec (512));

    auto audio = brolk::test::sweep (2, 4096, rate, 100.0, 5000.0, 0.8f);
    const auto original = audio;
    brolk::test::runInBlocks (compressor, audio, { 512 });

    // Checks every 97th sample of channel 1 only, with exact equality: the monitor is the input
    // times 0.5 and nothing else.
    for (int i = 0; i < 4096; i += 97)
        EXPECT_EQ (audio.getSample (1, i), original.getSample (1, i) * 0.5f) << i;
}

TEST (BasicCompressor, AMixOfZeroLeavesTheSignal)
{
    BasicCompressor compressor;
    configure (compressor, -40.0f, 10.0f);
    // Even a -40 dB threshold at 10:1 must leave the signal bit-identical at mix 0.
    compressor.setMix (0.0f);
    compressor.prepare (spec (512));

    const auto loop = brolk::test::drumLoop (rate);
    auto audio = loop;
    brolk::test::runInBlocks (compressor, audio, { 512 });
    EXPECT_TRUE (brolk::test::identical (audio, loop));
}

//==============================================================================
TEST (BasicCompressor, EnvelopeCoefficientsAreBakedInWhenTheTimesAreSet)
{
    BasicCompressor compressor;
    auto& envelope = compressor.getEnvelope().getChannelEnvelope (0);

    // Built at the base's 44.1 kHz with 10 ms and 100 ms.
    EXPECT_FLOAT_EQ (envelope.getAttackCoefficient(), 1.0f - std::exp (-1.0f / 441.0f));
    // The coefficient is 1 - exp(-1/n), with n the time in samples: 10 ms at 44.1 kHz is 441 and
    // 100 ms is 4410.
    EXPECT_FLOAT_EQ (envelope.getReleaseCoefficient(), 1.0f - std::exp (-1.0f / 4410.0f));

    // A new rate reaches the coefficients only when a time is set again.
    compressor.prepare (spec (512, 2, 96000.0));
    // After prepare at 96 kHz the attack coefficient still holds the 441-sample value.
    EXPECT_FLOAT_EQ (envelope.getAttackCoefficient(), 1.0f - std::exp (-1.0f / 441.0f));

    compressor.setAttack (10.0f);
    // Setting 10 ms again uses 96 kHz, giving 960 samples.
    EXPECT_FLOAT_EQ (envelope.getAttackCoefficient(), 1.0f - std::exp (-1.0f / 960.0f));
    // One setAttack updates both channels' envelopes.
    EXPECT_FLOAT_EQ (compressor.getEnvelope().getChannelEnvelope (1).getAttackCoefficient(), envelope.getAttackCoefficient());
}

TEST (BasicCompressor, AThresholdChangeRampsOverTenMilliseconds)
{
    BasicCompressor compressor;
    compressor.prepare (spec (512));
    // Set after prepare, so the change ramps instead of jumping.
    compressor.setThreshold (-20.0f);

    auto& computer = compressor.getGainComputer();
    // Nothing processed yet: the current threshold is still the previous one, 0 dB.
    EXPECT_EQ (computer.getCurrentThreshold(), 0.0f);

    auto silence = brolk::test::dc (2, 240, 0.0f);
    brolk::test::runInBlocks (compressor, silence, { 240 });
    // 240 of floor (48000 x 0.01f) = 479 steps (the float 0.01 lies just below 0.01).
    EXPECT_NEAR (computer.getCurrentThreshold(), -20.0f * 240.0f / 479.0f, 1.0e-4f);

    silence = brolk::test::dc (2, 240, 0.0f);
    brolk::test::runInBlocks (compressor, silence, { 240 });
    // After 480 samples in total, past the 479 steps, the ramp must sit exactly on -20.
    EXPECT_EQ (computer.getCurrentThreshold (1), -20.0f);
}

TEST (ClassicGainComputerCurve, TheKneeBendsQuadraticallyBetweenItsEdges)
{
    ap::dsp::ClassicGainComputerCurve curve;
    curve.setRatio (4.0f);
    // With ratio 4 the slope is 0.75; a width of 10 puts the knee's edges at -5 and +5 dB over the
    // threshold.
    curve.setKneeWidth (10.0f);

    EXPECT_EQ (curve.computeGain (0, -5.0f), 0.0f);
    // Halfway through the knee the reduction is 0.75·(0+5)²/(2·10) = 0.9375, written here as
    // 0.75·0.5·25/10.
    EXPECT_FLOAT_EQ (curve.computeGain (0, 0.0f), 0.75f * 0.5f * 25.0f / 10.0f);
    // At the upper edge the knee meets the straight line, 0.75·5, and above it the line continues:
    // 20 over gives 15.
    EXPECT_FLOAT_EQ (curve.computeGain (0, 5.0f), 0.75f * 5.0f);
    EXPECT_FLOAT_EQ (curve.computeGain (0, 20.0f), 15.0f);
}

TEST (CompressorGainComputer, SilenceReadsAsMinusOneHundredDecibelsAndGainsStopAtTheFloorAndCeiling)
{
    using Computer = ap::dsp::CompressorGainComputer;
    EXPECT_EQ (Computer::levelDecibels (0.0f), -100.0f);
    // 1e-9 is -180 dB, below the floor, so it reads -100 like silence and NaN do.
    EXPECT_EQ (Computer::levelDecibels (1.0e-9f), -100.0f);
    EXPECT_EQ (Computer::levelDecibels (std::numeric_limits<float>::quiet_NaN()), -100.0f);
    EXPECT_FLOAT_EQ (Computer::levelDecibels (0.5f), 20.0f * std::log10 (0.5f));

    // A reduction of 100 dB, the floor, is exact silence, and NaN is treated the same way.
    EXPECT_EQ (Computer::gainFromReduction (100.0f), 0.0f);
    EXPECT_EQ (Computer::gainFromReduction (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (Computer::gainFromReduction (-100.0f), 1.0e5f);
    // The gain stops at +100 dB, 1e5, however far the reduction goes below -100.
    EXPECT_FLOAT_EQ (Computer::gainFromReduction (-1.0e30f), 1.0e5f);
    EXPECT_EQ (Computer::gainFromReduction (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

//==============================================================================
// A follower released through silence must come to rest at 0: left alone, s += (0 - s) c
// creeps into the range where the step underflows to nothing and s stays there for good.

TEST (CompressorEnvelopes, AReleaseThroughSilenceComesToRestAtExactlyZero)
{
    ap::dsp::BasicEnvelope basic;
    basic.prepare (rate, 512);
    // BasicEnvelope takes its times in milliseconds, while AREnvelope below takes the same 1 ms
    // and 5 ms in seconds.
    basic.setAttackTime (1.0f);
    basic.setReleaseTime (5.0f);

    ap::dsp::AREnvelope ar;
    ar.prepare (rate, 512);
    ar.setAttackTime (0.001f);
    ar.setReleaseTime (0.005f);

    for (int i = 0; i < 480; ++i)
    {
        // 480 samples of 12 is 10 ms, enough for both to climb past 10 before the release.
        basic.next (12.0f);
        ar.next (12.0f);
    }

    ASSERT_GT (basic.getState(), 10.0f);
    ASSERT_GT (ar.getState(), 10.0f);

    // Ten seconds at a 5 ms release: far past the point where a float step underflows.
    for (int i = 0; i < (int) rate * 10; ++i)
    {
        basic.next (0.0f);
        ar.next (0.0f);
    }

    // Exactly 0, not a tiny value left behind once the release step underflows.
    EXPECT_EQ (basic.getState(), 0.0f);
    EXPECT_EQ (ar.getState(), 0.0f);
}

TEST (CompressorEnvelopes, SettlingNeverTouchesAStateThatAGainCouldHear)
{
    using ap::dsp::settledState;
    // The cut lies between 1e-16, which is zeroed, and 1e-14, which is kept with its sign; NaN and
    // -infinity are zeroed too.
    EXPECT_EQ (settledState (1.0e-14f), 1.0e-14f);
    EXPECT_EQ (settledState (-1.0e-14f), -1.0e-14f);
    EXPECT_EQ (settledState (1.0e-16f), 0.0f);
    EXPECT_EQ (settledState (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (settledState (-std::numeric_limits<float>::infinity()), 0.0f);

    // The gain of the largest state that settles is exactly 1, as that of 0 is.
    EXPECT_EQ (ap::dsp::CompressorGainComputer::gainFromReduction (1.0e-15f), 1.0f);
}

//==============================================================================
// The framework's own curve and envelopes run inline, with the level in dB left out where the
// curve is sure to give 0. A class derived from them takes the general loop: the same settings
// must give the same audio bit for bit, on real material, at every block size and rate.

namespace
{
// Adds nothing, but as a type other than the framework's own it sends the compressor through the
// general loop.
struct DerivedCurve : ap::dsp::ClassicGainComputerCurve
{
};

struct DerivedEnvelope : ap::dsp::StereoBasicEnvelope
{
};

struct StandardPathCase
{
    const char* name;
    // attack is in milliseconds, passed to setAttack; release is fixed at 80 ms.
    float threshold, ratio, knee, attack;
    double sampleRate;
    // Block lengths used in turn and cycled, for example 33, 512, 7, 33, 512, and so on.
    std::vector<int> blocks;
};

/** A basic compressor whose curve and envelope are the given ones, set up alike. */
template <typename Curve, typename Envelope>
juce::AudioBuffer<float> compressed (const StandardPathCase& row, juce::AudioBuffer<float> audio)
{
    BasicCompressor compressor;
    auto curve = std::make_unique<Curve>();
    curve->setRatio (row.ratio);
    curve->setKneeWidth (row.knee);
    // The gain computer takes ownership of the curve.
    compressor.getGainComputer().setCurve (std::move (curve));
    compressor.getGainComputer().setEnvelope (std::make_unique<Envelope>());
    compressor.setThreshold (row.threshold);
    // Prepare comes before the envelope times, so their coefficients use the row's rate.
    compressor.prepare (spec (512, 2, row.sampleRate));

    // Both envelope types used here are StereoBasicEnvelope or derive from it, so this cast finds
    // the envelope in either case.
    auto* envelope = dynamic_cast<ap::dsp::StereoBasicEnvelope*> (compressor.getGainComputer().getEnvelope());
    envelope->setAttack (row.attack);
    envelope->setRelease (80.0f);

    // The threshold moves now and then, so that its ramps run too.
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());
    auto next = row.blocks.begin();
    float* piece[2] {};

    for (int offset = 0, block = 0; offset < audio.getNumSamples(); ++block)
    {
        // The last block is cut to what remains of the buffer.
        const auto length = juce::jmin (*next, audio.getNumSamples() - offset);
        next = std::next (next) == row.blocks.end() ? row.blocks.begin() : std::next (next);

        // At blocks 39, 119, 199 and so on the threshold drops by 12 dB, and at blocks 79, 159 and
        // so on it returns, so ramps start at scattered places.
        if (block % 40 == 39)
            compressor.setThreshold (block % 80 == 39 ? row.threshold - 12.0f : row.threshold);

        piece[0] = channels[0] + offset;
        piece[1] = channels[1] + offset;
        compressor.processBlock (piece, piece, length, 2, 2);
        offset += length;
    }

    return audio;
}

class CompressorStandardPath : public ::testing::TestWithParam<StandardPathCase>
{
};
} // namespace

TEST_P (CompressorStandardPath, GivesTheGeneralLoopsAudioBitForBit)
{
    const auto& row = GetParam();
    // One second of audio at the row's rate.
    const auto length = (int) row.sampleRate;

    // The 808 with a gap and far over full scale on one side, a sweep, and noise.
    auto the808 = brolk::test::factory808();
    juce::AudioBuffer<float> lopsided (2, length);
    lopsided.clear();

    for (int c = 0; c < 2; ++c)
        lopsided.copyFrom (c, 0, the808, c, 0, juce::jmin (length, the808.getNumSamples()));

    // The right channel is raised by a factor of 4, about +12 dB, and the left gets a silent gap a
    // quarter of the buffer long.
    lopsided.applyGain (1, 0, length, 4.0f);
    lopsided.clear (0, length / 3, length / 4);

    // (The loud side is well over every threshold: the curve works.)
    EXPECT_LT (brolk::test::peakOf (compressed<ap::dsp::ClassicGainComputerCurve, ap::dsp::StereoBasicEnvelope> (row, lopsided)), brolk::test::peakOf (lopsided));

    for (const auto& material : { lopsided, brolk::test::sweep (2, length, row.sampleRate, 20.0, 20000.0, 0.9f),
                                  brolk::test::noise (2, length, 11, 0.8f) })
    {
        const auto standard = compressed<ap::dsp::ClassicGainComputerCurve, ap::dsp::StereoBasicEnvelope> (row, material);
        const auto general = compressed<DerivedCurve, DerivedEnvelope> (row, material);
        // The standard path and the general loop must agree bit for bit on every material.
        EXPECT_TRUE (brolk::test::identical (standard, general));
    }
}

INSTANTIATE_TEST_SUITE_P (Settings, CompressorStandardPath,
                          ::testing::Values (StandardPathCase { "FullScaleAt48k", 0.0f, 4.0f, 0.0f, 5.0f, 48000.0, { 512 } },
                                             StandardPathCase { "MinusTwentyWithKneeSingleSamples", -20.0f, 8.0f, 6.0f, 1.0f, 44100.0, { 1 } },
                                             StandardPathCase { "MinusSixInUnevenBlocksAt96k", -6.0f, 2.0f, 0.0f, 0.0f, 96000.0, { 33, 512, 7 } },
                                             StandardPathCase { "PlusThreeWideKnee", 3.0f, 20.0f, 12.0f, 10.0f, 48000.0, { 64 } }),
                          brolk::test::RowName {});

TEST (CompressorGainComputer, ALevelSurelyBelowABoundReadsAtOrBelowIt)
{
    using Computer = ap::dsp::CompressorGainComputer;

    // Full scale is exact: every level up to 1 reads at or below 0 dB, and 1 itself as 0.
    EXPECT_EQ (Computer::levelSurelyAtOrBelow (0.0), 1.0f);
    // 1.0 reads as exactly 0 dB, matching the level of 1 returned for a bound of 0.
    EXPECT_EQ (Computer::levelDecibels (1.0f), 0.0f);
    // The test expects NaN, not a level, for a bound of -99.5 dB.
    EXPECT_TRUE (std::isnan (Computer::levelSurelyAtOrBelow (-99.5)));

    for (const auto bound : { -98.0, -40.0, -6.0, -0.25, 0.0, 0.001, 3.0, 24.0, 700.0 })
    {
        const auto sure = Computer::levelSurelyAtOrBelow (bound);

        // The 200000 levels right up to it, and it sits within a hundredth of a decibel.
        auto x = sure;

        // Walks 200000 floats downward from the returned level, stopping early at 0; each must
        // read at or below the bound.
        for (int i = 0; i < 200000 && x > 0.0f; ++i, x = std::nextafter (x, 0.0f))
            ASSERT_LE ((double) Computer::levelDecibels (x), bound) << bound << " at " << x;

        // The returned level must also lie within 0.01 dB of the bound, so it is not just any low
        // value.
        EXPECT_GT (20.0 * std::log10 ((double) sure), bound - 0.01) << bound;
    }
}
