#include "engine/effects/BrazovHeatProcessor.h"
#include "support/AudioMaterial.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using halvorand::BrazovHeatProcessor;

namespace
{
constexpr double rate = 48000.0;

juce::dsp::ProcessSpec spec (int blockSize, double sampleRate = rate)
{
    return { sampleRate, (juce::uint32) blockSize, 2 };
}

/** The oversampling the stage is specified with, run up and straight back down. */
juce::AudioBuffer<float> referenceRoundTrip (juce::AudioBuffer<float> audio, int blockSize)
{
    juce::dsp::Oversampling<float> reference (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    reference.initProcessing ((size_t) blockSize);

    for (int offset = 0; offset < audio.getNumSamples(); offset += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - offset);
        juce::dsp::AudioBlock<float> block (audio.getArrayOfWritePointers(), 2, (size_t) offset, (size_t) length);
        reference.processSamplesUp (block);
        reference.processSamplesDown (block);
    }

    return audio;
}

//==============================================================================
struct CurveCase
{
    const char* name;
    float x;
    float amount;
    float expected;
    float tolerance;
};

class HeatCurve : public ::testing::TestWithParam<CurveCase>
{};
} // namespace

TEST_P (HeatCurve, GivesTheSoftClipValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (BrazovHeatProcessor::softClip (c.x, c.amount), c.expected, c.tolerance);
    EXPECT_EQ (BrazovHeatProcessor::softClip (-c.x, c.amount), -BrazovHeatProcessor::softClip (c.x, c.amount)) << "odd symmetry";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Points, HeatCurve,
    ::testing::Values (CurveCase { "FullScaleStaysFullScaleAtDrive100", 1.0f, 1.0f, 1.0f, 0.0f },
                       CurveCase { "ATenthBecomesAQuarterAtDrive100", 0.1f, 1.0f, 0.3f / 1.2f, 1.0e-7f },
                       CurveCase { "SmallSignalsGainThreeAtDrive100", 1.0e-4f, 1.0f, 3.0e-4f, 1.0e-7f },
                       CurveCase { "HugeInputStaysBelowOneAndAHalf", 1.0e6f, 1.0f, 1.5f, 1.0e-5f },
                       CurveCase { "Drive0IsTheIdentity", 0.7f, 0.0f, 0.7f, 0.0f },
                       CurveCase { "Drive0KeepsLoudSamples", 40.0f, 0.0f, 40.0f, 0.0f },
                       CurveCase { "HalfDriveGivesKTwoThirds", 0.5f, 0.5f, (5.0f / 3.0f) * 0.5f / (0.5f * 2.0f / 3.0f + 1.0f), 1.0e-6f }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (HeatCurve, RisesMonotonicallyTowardsItsCeilingForEveryDrive)
{
    // The curve approaches (k + 1) / k: 1.5 at drive 100, higher for gentler drives.
    for (const auto amount : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        const auto k = amount / (1.0f - 0.5f * amount);
        const auto ceiling = (k + 1.0f) / k;
        auto previous = -std::numeric_limits<float>::infinity();

        for (auto x = -50.0f; x <= 50.0f; x += 0.01f)
        {
            const auto y = BrazovHeatProcessor::softClip (x, amount);
            ASSERT_LT (std::abs (y), ceiling) << x;
            ASSERT_GE (y, previous) << x;
            previous = y;
        }
    }
}

//==============================================================================
TEST (BrazovHeatProcessor, AtDrive0ItIsExactlyTheOversamplersRoundTrip)
{
    for (const auto& material : { brolk::test::factory808(), brolk::test::sweep (2, 48000, rate, 20.0, 20000.0, 0.9f),
                                  brolk::test::noise (2, 20000, 3, 1.0f) })
    {
        BrazovHeatProcessor heat;
        heat.prepare (spec (512));
        heat.setDrive (0.0f);

        auto processed = material;
        brolk::test::runInBlocks (heat, processed, { 512 });

        EXPECT_TRUE (brolk::test::identical (processed, referenceRoundTrip (material, 512)));
    }
}

TEST (BrazovHeatProcessor, ItsAlignedDryPathIsTheSameRoundTrip)
{
    BrazovHeatProcessor heat;
    heat.prepare (spec (256));
    heat.setDrive (100.0f);

    auto material = brolk::test::drumLoop (rate);
    auto dry = material;
    auto** channels = const_cast<float**> (dry.getArrayOfWritePointers());

    for (int offset = 0; offset < dry.getNumSamples(); offset += 256)
    {
        float* piece[] { channels[0] + offset, channels[1] + offset };
        heat.processAlignedDry (piece, piece, juce::jmin (256, dry.getNumSamples() - offset), 2, 2);
    }

    EXPECT_TRUE (brolk::test::identical (dry, referenceRoundTrip (material, 256)));
}

TEST (BrazovHeatProcessor, Drive100LiftsQuietSignalsThreefoldAndHoldsLoudOnesBelowOneAndAHalf)
{
    BrazovHeatProcessor heat;
    heat.setDrive (100.0f);
    heat.prepare (spec (512));

    auto quiet = brolk::test::sine (2, 9600, 100.0, rate, 0.01f);
    brolk::test::runInBlocks (heat, quiet, { 512 });
    EXPECT_NEAR (brolk::test::toneAmplitude (quiet, 0, 4800, 4800, 100.0, rate), 0.03 * (1.0 - 0.02), 0.0015);

    auto loud = brolk::test::square (2, 48000, 55.0, rate, 3.16f);
    brolk::test::runInBlocks (heat, loud, { 512 });
    EXPECT_LT (brolk::test::peakOf (loud), 1.75f); // the curve holds 1.5; the filters ring a little above it
    EXPECT_GT (brolk::test::peakOf (loud), 1.3f);
}

TEST (BrazovHeatProcessor, Drive100AddsOddHarmonicsToASine)
{
    const auto harmonics = [] (float drive) {
        BrazovHeatProcessor heat;
        heat.setDrive (drive);
        heat.prepare (spec (512));
        auto tone = brolk::test::sine (2, 24000, 200.0, rate, 0.5f);
        brolk::test::runInBlocks (heat, tone, { 512 });
        return brolk::test::toneAmplitude (tone, 0, 12000, 12000, 600.0, rate)
               / brolk::test::toneAmplitude (tone, 0, 12000, 12000, 200.0, rate);
    };

    EXPECT_LT (harmonics (0.0f), 1.0e-4);
    EXPECT_GT (harmonics (100.0f), 0.05);
    EXPECT_GT (harmonics (100.0f), harmonics (50.0f));
}

//==============================================================================
namespace
{
struct RampCase
{
    double sampleRate;
};

class HeatRamp : public ::testing::TestWithParam<RampCase>
{};
} // namespace

TEST_P (HeatRamp, ADriveChangeReachesItsCurveWithinHalfOfItsTenMillisecondsOfSteps)
{
    // The drive amount ramps over floor (0.01 x rate) steps, one per up-sampled sample: a
    // change arrives within 5 ms of audio.
    const auto sampleRate = GetParam().sampleRate;
    const auto steps = (int) std::floor ((double) 0.01f * sampleRate);
    const auto arrival = steps / 2;

    BrazovHeatProcessor heat;
    heat.prepare (spec (4096, sampleRate));

    auto settle = brolk::test::dc (2, 4096, 0.5f);
    brolk::test::runInBlocks (heat, settle, { 4096 });

    heat.setDrive (100.0f);
    auto ramp = brolk::test::dc (2, 4096, 0.5f);
    brolk::test::runInBlocks (heat, ramp, { 4096 });

    // 0.5 settles at 3 x 0.5 / (1 + 2 x 0.5) = 0.75, the ramp's halfway drive at 0.625.
    EXPECT_NEAR (ramp.getSample (0, arrival / 2), 0.625f, 0.01f);
    EXPECT_LT (ramp.getSample (0, arrival * 9 / 10), 0.745f);
    EXPECT_NEAR (ramp.getSample (0, arrival + 64), 0.75f, 1.0e-4f);
    EXPECT_NEAR (ramp.getSample (1, 4095), 0.75f, 1.0e-6f);

    // No jump anywhere along the way.
    for (int i = 1; i < 4096; ++i)
        ASSERT_LT (std::abs (ramp.getSample (0, i) - ramp.getSample (0, i - 1)), 0.01f) << i;
}

INSTANTIATE_TEST_SUITE_P (Rates, HeatRamp, ::testing::Values (RampCase { 44100.0 }, RampCase { 48000.0 }, RampCase { 96000.0 }),
                          [] (const auto& row) { return std::to_string ((int) row.param.sampleRate) + "Hz"; });

TEST (BrazovHeatProcessor, BeforePrepareADriveAppliesAtOnce)
{
    BrazovHeatProcessor heat;
    heat.setDrive (100.0f);

    auto level = brolk::test::dc (2, 2048, 0.5f);
    brolk::test::runInBlocks (heat, level, { 64 });
    EXPECT_NEAR (level.getSample (0, 2047), 0.75f, 1.0e-6f);
}

//==============================================================================
namespace
{
struct CurveModeCase
{
    const char* name;
    int mode;
    float drive;
    float input;
    float expected;
};

class HeatModes : public ::testing::TestWithParam<CurveModeCase>
{};
} // namespace

TEST_P (HeatModes, ShapeASteadyLevel)
{
    const auto& c = GetParam();
    BrazovHeatProcessor heat;
    heat.setMode (c.mode);
    heat.setDrive (c.drive);
    heat.prepare (spec (512));

    auto level = brolk::test::dc (2, 4096, c.input);
    brolk::test::runInBlocks (heat, level, { 512 });
    EXPECT_NEAR (level.getSample (0, 4095), c.expected, 2.0e-6f);
    EXPECT_NEAR (level.getSample (1, 4095), c.expected, 2.0e-6f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Curves, HeatModes,
    ::testing::Values (
        // Curve 1 (quadratic): linear below a third, a parabola to two thirds, then 0.5.
        CurveModeCase { "QuadraticIsLinearForSmallDrivenLevels", 1, 0.0f, 0.2f, 0.2f },
        CurveModeCase { "QuadraticBendsBetweenAThirdAndTwoThirds", 1, 0.0f, 0.5f, 0.5f * (3.0f - 0.25f) / 3.0f },
        CurveModeCase { "QuadraticFlattensAtOneHalf", 1, 0.0f, -0.9f, -0.5f },
        CurveModeCase { "QuadraticDrivesByTenDecibels", 1, 100.0f, 0.1f, 0.1f * std::sqrt (10.0f) },
        // Curve 2 (exponential).
        CurveModeCase { "ExponentialApproachesOne", 2, 0.0f, 1.0f, 1.0f - std::exp (-1.0f) },
        CurveModeCase { "ExponentialIsOdd", 2, 0.0f, -1.0f, std::exp (-1.0f) - 1.0f },
        // Curve 3 (the parametric tanh with thresholds 1.0 and 0.1, slopes 1).
        CurveModeCase { "TanhInsideTheThresholds", 3, 0.0f, 0.05f, std::tanh (0.05f) },
        CurveModeCase { "TanhLowerSegmentBelowMinusATenth", 3, 0.0f, -0.5f,
                        -std::tanh (0.1f) - std::tanh (-0.5f + 0.1f) * (std::tanh (0.1f) * std::tanh (0.1f) - 1.0f) },
        // Any other curve leaves the sample alone.
        CurveModeCase { "UnknownCurvePassesTheLevel", 7, 100.0f, 3.0f, 3.0f }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
TEST (BrazovHeatProcessor, ABlockLongerThanPreparedRunsInPiecesWithTheSameResult)
{
    const auto material = brolk::test::drumLoop (rate);

    BrazovHeatProcessor pieces, whole;
    for (auto* heat : { &pieces, &whole })
    {
        heat->setDrive (70.0f);
        heat->prepare (spec (256));
    }

    auto inPieces = material;
    brolk::test::runInBlocks (pieces, inPieces, { 256 });

    auto inOneGo = material;
    brolk::test::runInBlocks (whole, inOneGo, { 5000 });

    EXPECT_TRUE (brolk::test::identical (inOneGo, inPieces));
}

TEST (BrazovHeatProcessor, ProcessingAndDriveChangesAllocateNothing)
{
    BrazovHeatProcessor heat;
    heat.prepare (spec (512));
    auto audio = brolk::test::factory808();

    brolk::test::AllocationCounter counter;
    heat.setDrive (80.0f);
    brolk::test::runInBlocks (heat, audio, { 512, 100, 1500 });
    EXPECT_EQ (counter.count(), 0u);
}

TEST (BrazovHeatProcessor, ANonFiniteSampleIsSilenceAndLeavesTheFiltersWorking)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const auto material = brolk::test::factory808();
    auto poisoned = material;
    auto silenced = material;

    for (const auto& [position, value] : { std::pair { 100, nan }, std::pair { 3000, inf }, std::pair { 3001, -inf } })
    {
        for (int c = 0; c < 2; ++c)
        {
            poisoned.setSample (c, position, value);
            silenced.setSample (c, position, 0.0f);
        }
    }

    BrazovHeatProcessor a, b;
    for (auto* heat : { &a, &b })
    {
        heat->setDrive (100.0f);
        heat->prepare (spec (512));
    }

    brolk::test::runInBlocks (a, poisoned, { 512 });
    brolk::test::runInBlocks (b, silenced, { 512 });

    EXPECT_TRUE (brolk::test::allFinite (poisoned));
    EXPECT_TRUE (brolk::test::identical (poisoned, silenced));
}

TEST (BrazovHeatProcessor, AnOverflowInsideTheFiltersStartsThemAgain)
{
    BrazovHeatProcessor heat;
    heat.prepare (spec (512));

    // Samples near the top of the float range overflow the all-pass states.
    auto enormous = brolk::test::square (2, 512, 1000.0, rate, 3.0e38f);
    brolk::test::runInBlocks (heat, enormous, { 512 });
    EXPECT_TRUE (brolk::test::allFinite (enormous));

    auto tone = brolk::test::sine (2, 4800, 440.0, rate, 0.5f);
    brolk::test::runInBlocks (heat, tone, { 512 });
    EXPECT_TRUE (brolk::test::allFinite (tone));
    EXPECT_NEAR (brolk::test::toneAmplitude (tone, 0, 2400, 2400, 440.0, rate), 0.5, 0.01);
}

//==============================================================================
// Silence that follows a note leaves nothing in the oversampling filters (they snap what is
// left of a tail to 0 after each block). The stage then passes silent blocks untouched, and
// the next note comes out exactly as from a stage that never played.

TEST (BrazovHeatProcessor, OnceItsTailHasDiedTheNextNoteComesOutAsFromAFreshStage)
{
    for (const auto drive : { 0.0f, 60.0f })
    {
        BrazovHeatProcessor fresh, played;

        for (auto* stage : { &fresh, &played })
        {
            stage->setDrive (drive);
            stage->prepare (spec (256));
        }

        auto loop = brolk::test::drumLoop (rate);
        brolk::test::runInBlocks (played, loop, { 256 });

        auto silence = brolk::test::dc (2, (int) rate, 0.0f);
        brolk::test::runInBlocks (played, silence, { 256 });
        EXPECT_EQ (brolk::test::peakOf (silence, (int) rate / 2), 0.0f) << drive;

        auto first = brolk::test::factory808();
        auto second = first;
        brolk::test::runInBlocks (fresh, first, { 256 });
        brolk::test::runInBlocks (played, second, { 256 });
        EXPECT_TRUE (brolk::test::identical (first, second)) << drive;
    }
}

//==============================================================================
// A mono source through the stereo chain: while both channels carry the same samples the
// second takes the first's shaped samples. Swapping the channels of the input swaps those of
// the output, bit for bit, before and after the channels part.

TEST (BrazovHeatProcessor, SwappedChannelsComeOutSwappedAlsoAfterAStretchOfMono)
{
    const auto the808 = brolk::test::factory808();
    const auto loop = brolk::test::drumLoop (rate);
    const auto monoPart = (int) (0.4 * rate), length = (int) rate;
    juce::AudioBuffer<float> monoThenApart (2, length), swapped (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto x = 2.0f * the808.getSample (0, i % the808.getNumSamples());
        const auto z = i < monoPart ? x : loop.getSample (0, i);
        monoThenApart.setSample (0, i, x);
        monoThenApart.setSample (1, i, z);
        swapped.setSample (0, i, z);
        swapped.setSample (1, i, x);
    }

    for (const auto drive : { 0.0f, 60.0f, 100.0f })
    {
        BrazovHeatProcessor a, b;

        for (auto* heat : { &a, &b })
        {
            heat->setDrive (drive);
            heat->prepare (spec (256));
        }

        auto out = monoThenApart, outSwapped = swapped;
        brolk::test::runInBlocks (a, out, { 256, 97 });
        brolk::test::runInBlocks (b, outSwapped, { 256, 97 });

        const auto bytes = sizeof (float) * (size_t) length;
        EXPECT_GT (brolk::test::peakOf (out), 0.0f) << drive;
        EXPECT_EQ (std::memcmp (out.getReadPointer (0), outSwapped.getReadPointer (1), bytes), 0) << drive;
        EXPECT_EQ (std::memcmp (out.getReadPointer (1), outSwapped.getReadPointer (0), bytes), 0) << drive;
        EXPECT_EQ (std::memcmp (out.getReadPointer (0), out.getReadPointer (1), sizeof (float) * (size_t) monoPart), 0) << drive;
    }
}

//==============================================================================
// The stage against a plain reference of its arithmetic: JUCE's oversampler up and down, the
// curve applied to each up-sampled sample in turn, and curve 0's drive amount ramping by one
// step per up-sampled sample, a block longer than the prepared size run in pieces. Its output
// must come out bit for bit, whatever the curve, drive, block size, rate and channels.

namespace
{
class ReferenceHeat
{
public:
    ReferenceHeat (int curve, float initialDrive, double sampleRate, int blockSize, const VDQParametricTanhProcessor& tanhToUse)
        : mode (curve), pieceSize (blockSize), tanh (tanhToUse)
    {
        oversampling.initProcessing ((size_t) pieceSize);
        setDrive (initialDrive);
        amount.reset ((int) std::floor ((double) 0.01f * sampleRate));
    }

    void setDrive (float percent)
    {
        gain = BrazovHeatProcessor::gainForDrive (percent);
        amount.setTargetValue (percent / 100.0f);
    }

    void process (float* const* channels, int numChannels, int numSamples)
    {
        for (int offset = 0; offset < numSamples; offset += pieceSize)
        {
            juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) offset, (size_t) juce::jmin (pieceSize, numSamples - offset));
            auto up = oversampling.processSamplesUp (block);
            const auto ramping = amount.isSmoothing();

            for (size_t i = 0; i < up.getNumSamples(); ++i)
            {
                const auto a = ramping ? amount.getNextValue() : amount.getTargetValue();

                for (size_t c = 0; c < (size_t) numChannels; ++c)
                    up.setSample ((int) c, (int) i, curve (up.getSample ((int) c, (int) i), a));
            }

            oversampling.processSamplesDown (block);
        }
    }

private:
    float curve (float x, float a) const
    {
        // clang-format off
        switch (mode)
        {
            case 0:  return BrazovHeatProcessor::softClip (x, a);
            case 1:  return BrazovHeatProcessor::quadraticSoftClip (gain * x);
            case 2:  return BrazovHeatProcessor::exponentialClip (gain * x);
            case 3:  return tanh.shape (gain * x);
            default: return x;
        }
        // clang-format on
    }

    int mode;
    int pieceSize;
    const VDQParametricTanhProcessor& tanh;
    juce::dsp::Oversampling<float> oversampling { 2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false };
    juce::LinearSmoothedValue<float> amount;
    float gain = 1.0f;
};

struct ReferenceCase
{
    int curve;
    double sampleRate;
};

class HeatAgainstReference : public ::testing::TestWithParam<ReferenceCase>
{};
} // namespace

TEST_P (HeatAgainstReference, GivesTheReferencesSamplesBitForBit)
{
    const auto [curve, sampleRate] = GetParam();

    // The 808 on both channels (the stage's mono source), and a sweep against noise.
    auto the808 = brolk::test::factory808();
    the808.setSize (2, 16000, true, true);
    the808.applyGain (2.0f);
    auto apart = brolk::test::sweep (2, 16000, sampleRate, 30.0, 15000.0, 1.2f);
    apart.copyFrom (1, 0, brolk::test::noise (1, 16000, 9, 0.8f), 0, 0, 16000);

    // Steady drives, and drives that change every 3000 samples (ramps that end inside a
    // block, and a change in the middle of a ramp).
    const std::vector<std::vector<float>> driveSchedules { { 35.0f }, { 100.0f }, { 0.0f, 100.0f, 60.0f, 60.0f, 10.0f, 100.0f } };

    struct Blocks
    {
        int prepared;
        std::vector<int> lengths;
    };

    for (const auto& blocks : { Blocks { 512, { 1 } }, Blocks { 512, { 33 } }, Blocks { 512, { 512 } }, Blocks { 256, { 700, 97, 256 } } })
    {
        for (const auto& [materialName, material] : { std::pair { "808", &the808 }, std::pair { "apart", &apart } })
        {
            for (const auto& drives : driveSchedules)
            {
                for (const auto numChannels : { 2, 1 })
                {
                    BrazovHeatProcessor heat;
                    heat.setMode (curve);
                    heat.setDrive (drives.front());
                    heat.prepare ({ sampleRate, (juce::uint32) blocks.prepared, 2 });
                    ReferenceHeat reference (curve, drives.front(), sampleRate, blocks.prepared, heat.getTanhCurve());

                    auto processed = *material, expected = *material;
                    auto** out = const_cast<float**> (processed.getArrayOfWritePointers());
                    auto** ref = const_cast<float**> (expected.getArrayOfWritePointers());
                    auto driveIndex = (size_t) 0;

                    for (int offset = 0, next = 0; offset < processed.getNumSamples(); next = (next + 1) % (int) blocks.lengths.size())
                    {
                        const auto length = juce::jmin (blocks.lengths[(size_t) next], processed.getNumSamples() - offset);

                        if (offset / 3000 < (int) drives.size() && (size_t) (offset / 3000) != driveIndex)
                        {
                            driveIndex = (size_t) (offset / 3000);
                            heat.setDrive (drives[driveIndex]);
                            reference.setDrive (drives[driveIndex]);
                        }

                        float* piece[] { out[0] + offset, out[1] + offset };
                        float* referencePiece[] { ref[0] + offset, ref[1] + offset };
                        heat.processBlock (piece, piece, length, numChannels, numChannels);
                        reference.process (referencePiece, numChannels, length);
                        offset += length;
                    }

                    SCOPED_TRACE (std::string (materialName) + ", blocks of " + std::to_string (blocks.lengths.front()) + ", drive " + std::to_string ((int) drives.front()) + (drives.size() > 1 ? " changing" : "") + ", channels " + std::to_string (numChannels));
                    EXPECT_TRUE (brolk::test::identical (processed, expected));
                    EXPECT_TRUE (brolk::test::allFinite (processed));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (CurvesAndRates, HeatAgainstReference,
                          ::testing::Values (ReferenceCase { 0, 44100.0 }, ReferenceCase { 0, 48000.0 }, ReferenceCase { 0, 96000.0 },
                                             ReferenceCase { 1, 48000.0 }, ReferenceCase { 2, 44100.0 }, ReferenceCase { 3, 96000.0 },
                                             ReferenceCase { 7, 48000.0 }),
                          [] (const auto& row) { return "Curve" + std::to_string (row.param.curve) + "At" + std::to_string ((int) row.param.sampleRate) + "Hz"; });
