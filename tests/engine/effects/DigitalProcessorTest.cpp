#include "engine/effects/DigitalProcessor.h"
#include "support/AudioMaterial.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using halvorand::dsp::DigitalProcessor;
using halvorand::dsp::WidebandOTTProcessor;

namespace
{
constexpr double rate = 48000.0;

juce::dsp::ProcessSpec spec (int blockSize, double sampleRate = rate)
{
    return { sampleRate, (juce::uint32) blockSize, 2 };
}

/** The push stage as the engine configures it: 1 ms attack, 40 ms release, 0 dBFS. */
struct PushStage
{
    explicit PushStage (float push, int blockSize = 512, double sampleRate = rate)
    {
        stage.getWideband().setThreshold (0.0f);
        stage.getWideband().setAttack (1.0f);
        stage.getWideband().setRelease (40.0f);
        stage.setPush (push);
        stage.prepare (spec (blockSize, sampleRate));
    }

    juce::AudioBuffer<float> run (juce::AudioBuffer<float> audio, std::initializer_list<int> blocks = { 512 })
    {
        brolk::test::runInBlocks (stage, audio, blocks);
        return audio;
    }

    DigitalProcessor stage;
};

float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}
} // namespace

TEST (DigitalProcessor, Push0IsBitTransparentEvenAboveFullScale)
{
    for (const auto& material : { brolk::test::factory808(), brolk::test::drumLoop (rate),
                                  brolk::test::square (2, 48000, 80.0, rate, 3.16f),
                                  brolk::test::sweep (2, 48000, rate, 20.0, 20000.0, 0.05f) })
    {
        PushStage push (0.0f);
        EXPECT_TRUE (brolk::test::identical (push.run (material, { 512, 33, 479 }), material));
    }
}

TEST (DigitalProcessor, Push100LiftsAQuietSineCloseToFullScale)
{
    PushStage push (100.0f);
    const auto quiet = brolk::test::sine (2, 48000, 110.0, rate, 0.25f); // -12 dBFS
    const auto lifted = push.run (quiet);

    const auto peak = brolk::test::peakOf (lifted, 24000);
    EXPECT_GT (peak, 0.9f);
    EXPECT_LT (peak, 1.05f);
}

namespace
{
struct OverCase
{
    const char* name;
    float push;
    float expectedDb; // the level of a steady +12 dBFS after the stage
};

class PushOverFullScale : public ::testing::TestWithParam<OverCase>
{};
} // namespace

TEST_P (PushOverFullScale, CompressesAboveFullScaleFromOneToOneToOneHundredToOne)
{
    const auto& c = GetParam();
    PushStage push (c.push);
    const auto level = std::pow (10.0f, 12.0f / 20.0f);
    const auto out = push.run (brolk::test::dc (2, 48000, level));

    EXPECT_NEAR (decibels (out.getSample (0, 47999)), c.expectedDb, 0.02f);
    EXPECT_EQ (out.getSample (0, 47999), out.getSample (1, 47999));
}

// clang-format off
// Above full scale Push p keeps R = 1 - p/100 x 0.99 of every decibel: 12 dB over at Push 50
// keeps 0.505 x 12.
INSTANTIATE_TEST_SUITE_P (Pushes, PushOverFullScale,
    ::testing::Values (OverCase { "Push0KeepsTheOver", 0.0f, 12.0f },
                       OverCase { "Push50KeepsHalfOfIt", 50.0f, 0.505f * 12.0f },
                       OverCase { "Push100KeepsAHundredth", 100.0f, 0.01f * 12.0f }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
namespace
{
struct SquareCase
{
    const char* name;
    float peak;
};

class PushOnLoudSquares : public ::testing::TestWithParam<SquareCase>
{};
} // namespace

TEST_P (PushOnLoudSquares, Push100HoldsThemNearFullScaleForSeconds)
{
    // The classic slope 1 - 1/R with R = 0.01 would raise every over by 99 dB per dB and take
    // these squares to infinity within a few dozen milliseconds.
    const auto peak = GetParam().peak;
    PushStage push (100.0f);
    const auto out = push.run (brolk::test::square (2, (int) (2.0 * rate), 50.0, rate, peak));

    ASSERT_TRUE (brolk::test::allFinite (out));

    // The bound: the upward part never lifts a sample past full scale, and an over passes until
    // the compressor's 1 ms attack has caught it; after that Push 100 keeps a hundredth of every
    // decibel over.
    EXPECT_LE (brolk::test::peakOf (out), juce::jmax (peak, 1.0f));

    const auto settled = std::pow (10.0f, 0.01f * decibels (peak) / 20.0f);
    EXPECT_NEAR (brolk::test::peakOf (out, (int) (0.1 * rate)), settled, 0.01f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Levels, PushOnLoudSquares,
    ::testing::Values (SquareCase { "HeatsCeilingOfOneAndAHalf", 1.5f }, SquareCase { "TenDecibelsOverFullScale", 3.1622777f },
                       SquareCase { "ThirtyDecibelsOverFullScale", 31.622777f }),
    [] (const auto& row) { return std::string (row.param.name); });
// clang-format on

TEST (WidebandOTTProcessor, AnEnvelopeAtOrAboveTheThresholdGetsNoUpwardGain)
{
    EXPECT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 1.0f, 0.0f), 1.0f);
    EXPECT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 1.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 0.25f, 0.0f), 1.0f / (0.25f + 1.0e-6f));
    EXPECT_FLOAT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 0.25f, 0.5f), std::sqrt (1.0f / (0.25f + 1.0e-6f)));
    EXPECT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 0.25f, 1.0f), 1.0f);
}

TEST (WidebandOTTProcessor, AfterResetTheFollowerStartsAtFullScaleAfterPrepareAtSilence)
{
    PushStage prepared (100.0f);
    const auto afterPrepare = prepared.run (brolk::test::dc (2, 8, 0.1f));

    PushStage reset (100.0f);
    reset.stage.reset();
    const auto afterReset = reset.run (brolk::test::dc (2, 8, 0.1f));

    // From silence the first samples get the largest lift, up to full scale; from full scale
    // hardly any, and the lift grows as the envelope releases.
    EXPECT_FLOAT_EQ (afterPrepare.getSample (0, 0), 1.0f);
    EXPECT_NEAR (afterReset.getSample (0, 0), 0.1f, 0.001f);
    EXPECT_GT (afterReset.getSample (0, 7), afterReset.getSample (0, 0));
}

TEST (DigitalProcessor, Push100LiftsANoteAfterSilenceToFullScaleAndNoFurther)
{
    // The follower lags an onset by its 1 ms attack: with the whole lift of the quiet envelope
    // the first samples of the 808 would come out 8 times over full scale at 48 kHz, 31 times
    // at 192 kHz.
    for (const auto sampleRate : { 48000.0, 96000.0, 192000.0 })
    {
        const auto note = brolk::test::factory808();
        juce::AudioBuffer<float> material (2, note.getNumSamples() + 4800);
        material.clear();

        for (int c = 0; c < 2; ++c)
            material.copyFrom (c, 4800, note, juce::jmin (c, note.getNumChannels() - 1), 0, note.getNumSamples());

        PushStage push (100.0f, 512, sampleRate);
        const auto out = push.run (material);

        ASSERT_TRUE (brolk::test::allFinite (out));
        EXPECT_LE (brolk::test::peakOf (out), 1.0f) << sampleRate;

        // It is still lifted: the tail of the note is far louder than the 808's own.
        const auto tailStart = 4800 + note.getNumSamples() / 2;
        EXPECT_GT (brolk::test::peakOf (out, tailStart, 4800), 4.0f * brolk::test::peakOf (material, tailStart, 4800)) << sampleRate;
    }
}

TEST (DigitalProcessor, APushChangeRampsWithoutAClick)
{
    PushStage push (0.0f);
    auto tone = brolk::test::sine (2, 48000, 110.0, rate, 0.25f);
    auto** channels = const_cast<float**> (tone.getArrayOfWritePointers());

    for (int offset = 0; offset < 48000; offset += 512)
    {
        if (offset == 24064)
            push.stage.setPush (100.0f);

        float* piece[] { channels[0] + offset, channels[1] + offset };
        push.stage.processBlock (piece, piece, juce::jmin (512, 48000 - offset), 2, 2);
    }

    // The quarter-scale sine moves at most 0.0036 per sample; the lift to full scale comes
    // over the 10 ms ramp, not as a jump.
    for (int i = 1; i < 48000; ++i)
        ASSERT_LT (std::abs (tone.getSample (0, i) - tone.getSample (0, i - 1)), 0.03f) << i;

    EXPECT_GT (brolk::test::peakOf (tone, 40000), 0.9f);
}

TEST (DigitalProcessor, ANonFiniteSampleIsSilenceAndTheFollowerRecovers)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    const auto material = brolk::test::factory808();
    auto poisoned = material;
    auto silenced = material;

    for (const auto& [position, value] : { std::pair { 64, nan }, std::pair { 7000, inf }, std::pair { 7001, -inf } })
    {
        for (int c = 0; c < 2; ++c)
        {
            poisoned.setSample (c, position, value);
            silenced.setSample (c, position, 0.0f);
        }
    }

    PushStage a (80.0f), b (80.0f);
    const auto fromPoisoned = a.run (poisoned);
    const auto fromSilenced = b.run (silenced);

    EXPECT_TRUE (brolk::test::allFinite (fromPoisoned));
    EXPECT_TRUE (brolk::test::identical (fromPoisoned, fromSilenced));
}

TEST (DigitalProcessor, LongBlocksAndPushChangesAllocateNothing)
{
    const auto material = brolk::test::drumLoop (rate);
    PushStage pieces (60.0f), whole (60.0f);
    auto inPieces = pieces.run (material, { 512 });

    auto inOneGo = material;
    {
        brolk::test::AllocationCounter counter;
        brolk::test::runInBlocks (whole.stage, inOneGo, { 5000 });
        whole.stage.setPush (10.0f);
        auto more = brolk::test::dc (2, 512, 0.25f);
        brolk::test::runInBlocks (whole.stage, more, { 512 });
        EXPECT_EQ (counter.count(), 0u);
    }

    EXPECT_TRUE (brolk::test::identical (inOneGo, inPieces));
}

TEST (DigitalProcessor, PushSetsTheWidebandAmountAndTheThreeBandMix)
{
    DigitalProcessor push;
    push.setPush (30.0f);
    push.prepare (spec (512));

    EXPECT_FLOAT_EQ (push.getWideband().getAmount(), 0.7f);
    EXPECT_FLOAT_EQ (push.getWideband().getCompressor().getCurve().ratio, 0.7f * 0.99f + 0.01f);
    EXPECT_FLOAT_EQ (push.getWideband().getCompressor().getCurve().slope, 1.0f - (0.7f * 0.99f + 0.01f));
    EXPECT_FLOAT_EQ (push.getOTT().getMix(), 0.6f);
    EXPECT_EQ (push.getPush(), 30.0f);

    // Outside the range (or no number) the stage holds to it.
    for (const auto& [value, amount] : { std::pair { 250.0f, 0.0f }, std::pair { -5.0f, 1.0f },
                                         std::pair { std::numeric_limits<float>::quiet_NaN(), 1.0f } })
    {
        push.setPush (value);
        auto silence = brolk::test::dc (2, 16, 0.0f);
        brolk::test::runInBlocks (push, silence, { 16 });
        EXPECT_EQ (push.getWideband().getAmount(), amount) << value;
    }
}

//==============================================================================
// Silence after a note lets the follower and the compressor's envelopes come to rest at 0 (not
// in the underflow range): silent blocks then pass untouched, and the next note comes out
// exactly as from a stage that never played.

TEST (DigitalProcessor, OnceItsTailHasDiedTheNextNoteComesOutAsFromAFreshStage)
{
    for (const auto push : { 0.0f, 50.0f, 100.0f })
    {
        PushStage fresh (push, 256), played (push, 256);

        played.run (brolk::test::drumLoop (rate), { 256 });
        const auto silence = played.run (brolk::test::dc (2, 4 * (int) rate, 0.0f), { 256 });
        EXPECT_EQ (brolk::test::peakOf (silence), 0.0f) << push;

        const auto the808 = brolk::test::factory808();
        EXPECT_TRUE (brolk::test::identical (fresh.run (the808, { 256 }), played.run (the808, { 256 }))) << push;
    }
}

//==============================================================================
// A mono source through the stereo chain: the second channel, while it is the same as the
// first, comes out as the first's output without being worked out again. Swapping the channels
// of the input swaps those of the output, bit for bit, also once the channels part: what the
// second channel carries on from is what it would have reached on its own.

TEST (DigitalProcessor, SwappedChannelsComeOutSwappedAlsoAfterAStretchOfMono)
{
    const auto the808 = brolk::test::factory808();
    const auto loop = brolk::test::drumLoop (rate);
    const auto monoPart = (int) (0.4 * rate), length = (int) rate;

    // Both channels the 808 (the factory file is mono), then the left goes on with it and
    // the right plays the loop.
    juce::AudioBuffer<float> monoThenApart (2, length), swapped (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto x = the808.getSample (0, i % the808.getNumSamples());
        const auto z = i < monoPart ? x : loop.getSample (0, i);
        monoThenApart.setSample (0, i, x);
        monoThenApart.setSample (1, i, z);
        swapped.setSample (0, i, z);
        swapped.setSample (1, i, x);
    }

    for (const auto push : { 30.0f, 50.0f, 100.0f })
    {
        PushStage a (push, 256), b (push, 256);
        const auto out = a.run (monoThenApart, { 256, 97 });
        const auto outSwapped = b.run (swapped, { 256, 97 });

        EXPECT_GT (brolk::test::peakOf (out), 0.0f) << push;
        EXPECT_EQ (std::memcmp (out.getReadPointer (0), outSwapped.getReadPointer (1), sizeof (float) * (size_t) length), 0) << push;
        EXPECT_EQ (std::memcmp (out.getReadPointer (1), outSwapped.getReadPointer (0), sizeof (float) * (size_t) length), 0) << push;
        EXPECT_EQ (std::memcmp (out.getReadPointer (0), out.getReadPointer (1), sizeof (float) * (size_t) monoPart), 0) << push;
    }
}

//==============================================================================
// At Push 100 the upward part's exponent is exactly 1, and it takes the base itself for its
// power: what powf gives back for every positive float (checked here on a stride through all
// of them, and on the stretch around 1 where the lift mostly lies).

TEST (WidebandOTTProcessor, ThePowerOneOfEveryPositiveFloatIsTheFloatItself)
{
    const auto check = [] (std::uint32_t bits) {
        float b;
        std::memcpy (&b, &bits, sizeof (b));
        volatile auto exponent = 1.0f;
        return std::pow (b, (float) exponent) == b;
    };

    for (std::uint32_t bits = 1; bits < 0x7f800000u; bits += 4099)
        ASSERT_TRUE (check (bits)) << bits;

    for (std::uint32_t bits = 0x3f700000u; bits < 0x3f900000u; ++bits)
        ASSERT_TRUE (check (bits)) << bits;

    EXPECT_EQ (WidebandOTTProcessor::upwardGain (1.0f, 0.25f, 0.0f), 1.0f / (0.25f + 9.9999997e-07f));
}
