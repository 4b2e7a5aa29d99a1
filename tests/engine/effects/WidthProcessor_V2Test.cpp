#include "engine/effects/WidthProcessor_V2.h"
#include "support/AllocationCounter.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

/** The "Width - Width" parameter (-100..100 %) as the stage's width (0..100). */
float stageWidth (float parameter) { return (parameter + 100.0f) * 100.0f / 200.0f; }

void run (halvorand::WidthProcessor_V2& width, juce::AudioBuffer<float>& buffer, int start = 0, int length = -1, int blockSize = 512)
{
    if (length < 0)
        length = buffer.getNumSamples() - start;

    for (int offset = start; offset < start + length; offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, start + length - offset);
        float* pointers[] { buffer.getWritePointer (0, offset), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, offset) : nullptr };
        width.processBlock (pointers, pointers, n, buffer.getNumChannels(), buffer.getNumChannels());
    }
}

/** The stage at a width from the start (set before prepare: no fades, no ramps), over the buffer. */
juce::AudioBuffer<float> atWidth (float parameter, const juce::AudioBuffer<float>& material, int mode = 0)
{
    halvorand::WidthProcessor_V2 width;
    width.setWidth (stageWidth (parameter));
    width.getStereoizer().setMode (mode);
    width.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    auto buffer = material;
    run (width, buffer);
    return buffer;
}

float addedRms (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& original, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        const auto d = (double) processed.getSample (0, i) - (double) original.getSample (0, i);
        sum += d * d;
    }

    return (float) std::sqrt (sum / length);
}

/** A smooth stereo pair (a sine in each channel, at different pitches): any click stands out. */
juce::AudioBuffer<float> smoothPair (int samples)
{
    auto pair = brolk::test::sine (2, samples, 110.0, rate, 0.5f);
    const auto upper = brolk::test::sine (1, samples, 165.0, rate, 0.5f);
    pair.copyFrom (1, 0, upper, 0, 0, samples);
    return pair;
}

struct WidthRow
{
    const char* name;
    float parameter; // "Width - Width", -100..100 %
};

std::ostream& operator<< (std::ostream& out, const WidthRow& c) { return out << c.name; }

class WidthTable : public ::testing::TestWithParam<WidthRow>
{};
} // namespace

TEST_P (WidthTable, NarrowsBelowTheMiddleAndWidensAboveIt)
{
    const auto x = GetParam().parameter;
    const auto loop = brolk::test::stereoLoop (rate, 2.0);
    const auto out = atWidth (x, loop);
    const auto second = (int) rate;

    if (x < 0.0f)
    {
        // The narrower with amount -x / 100: left = (L + c R) k, k = (1 - c) / 2 + 1/2.
        const auto c = -x / 100.0f;
        const auto k = (1.0f - c) * 0.5f + 0.5f;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto l = loop.getSample (0, i), r = loop.getSample (1, i);
            ASSERT_NEAR (out.getSample (0, i), (l + c * r) * k, 1.0e-6f) << i;
            ASSERT_NEAR (out.getSample (1, i), (r + c * l) * k, 1.0e-6f) << i;
        }
    }
    else if (x == 0.0f)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (c, i), loop.getSample (c, i)) << i;
    }
    else
    {
        // The stereoizer with amount x: the mid stays, the side added grows as (x / 100)^1.5.
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_NEAR (out.getSample (0, i) + out.getSample (1, i), loop.getSample (0, i) + loop.getSample (1, i), 1.0e-6f) << i;

        const auto full = atWidth (100.0f, loop);
        EXPECT_NEAR (addedRms (out, loop, second, second) / addedRms (full, loop, second, second), std::pow (x / 100.0f, 1.5f), 1.0e-4f);
        EXPECT_GT (brolk::test::sideRms (out, second, second), brolk::test::sideRms (loop, second, second));
    }
}

INSTANTIATE_TEST_SUITE_P (Widths, WidthTable,
                          ::testing::Values (WidthRow { "MinusHundredIsMono", -100.0f },
                                             WidthRow { "MinusFiftyNarrowsHalfway", -50.0f },
                                             WidthRow { "ZeroIsUntouched", 0.0f },
                                             WidthRow { "FiftyWidensPartly", 50.0f },
                                             WidthRow { "HundredWidensFully", 100.0f }),
                          [] (const ::testing::TestParamInfo<WidthRow>& row) { return std::string (row.param.name); });

TEST (WidthProcessor_V2, MinusHundredLeavesNoSideAtAll)
{
    const auto out = atWidth (-100.0f, brolk::test::stereoLoop (rate, 1.0));

    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
}

TEST (WidthProcessor_V2, SelectsOneBlockForEachHalfOfTheRange)
{
    halvorand::WidthProcessor_V2 width;

    for (const auto& [parameter, widening, stereoizerAmount, narrowerAmount] :
         { std::tuple { 100.0f, true, 100.0f, 0.0f }, std::tuple { 0.0f, true, 0.0f, 0.0f },
           std::tuple { -0.2f, false, 0.0f, 0.002f }, std::tuple { -100.0f, false, 0.0f, 1.0f } })
    {
        width.getStereoizer().setAmount (0.0f);
        width.getNarrower().setAmount (0.0f);
        width.setWidth (stageWidth (parameter));

        EXPECT_EQ (width.isWidening(), widening) << parameter;
        EXPECT_EQ (width.getStereoizer().isEnabled(), widening) << parameter;
        EXPECT_EQ (width.getNarrower().isEnabled(), ! widening) << parameter;
        EXPECT_NEAR (width.getStereoizer().getAmount(), stereoizerAmount, 1.0e-4f) << parameter;
        EXPECT_NEAR (width.getNarrower().getAmount(), narrowerAmount, 1.0e-6f) << parameter;
    }

    // A width that is not a number changes nothing.
    width.setWidth (std::nanf (""));
    EXPECT_EQ (width.getWidth(), 0.0f);
    EXPECT_FALSE (width.isWidening());
}

TEST (WidthProcessor_V2, CrossingTheMiddleSwapsTheBlocksWithTenMillisecondFadesAndNoClick)
{
    const auto pair = smoothPair ((int) rate * 2);
    const auto change = (int) rate; // +100 until here, then -100
    constexpr int blockSize = 64;

    halvorand::WidthProcessor_V2 width;
    width.setWidth (stageWidth (100.0f));
    width.prepare (juce::dsp::ProcessSpec { rate, blockSize, 2 });

    auto buffer = pair;
    run (width, buffer, 0, change, blockSize);
    width.setWidth (stageWidth (-100.0f));

    // 479 steps at 48 kHz, and a faded block of 64 samples advances 65: the fades end in the
    // eighth block.
    for (int block = 0; block < 8; ++block)
    {
        EXPECT_TRUE (block == 0 || width.getNarrower().isFading()) << block;
        run (width, buffer, change + block * blockSize, blockSize, blockSize);
    }

    EXPECT_FALSE (width.getNarrower().isFading());
    EXPECT_FALSE (width.getStereoizer().isFading());
    run (width, buffer, change + 8 * blockSize, buffer.getNumSamples() - change - 8 * blockSize, blockSize);

    const auto steady = juce::jmax (brolk::test::largestStep (buffer, 0, change - 4800, 4800),
                                    brolk::test::largestStep (buffer, 0, change + 9600, 4800),
                                    brolk::test::largestStep (buffer, 1, change - 4800, 4800),
                                    brolk::test::largestStep (buffer, 1, change + 9600, 4800));

    for (int c = 0; c < 2; ++c)
        EXPECT_LT (brolk::test::largestStep (buffer, c, change - 64, 4800), 1.25f * steady) << c;

    // Mono once the narrower's ramp has ended.
    for (int i = change + 2400 + 8 * blockSize; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST (WidthProcessor_V2, ReturningToTheMiddleFadesTheSideOutWithoutAClick)
{
    const auto pair = smoothPair ((int) rate * 2);
    constexpr auto change = (int) rate + 37;

    auto widened = [&pair] (float after) {
        halvorand::WidthProcessor_V2 width;
        width.setWidth (stageWidth (100.0f));
        width.getStereoizer().setMode (2);
        width.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        auto buffer = pair;
        run (width, buffer, 0, change);
        width.setWidth (stageWidth (after));
        run (width, buffer, change, buffer.getNumSamples() - change);
        return buffer;
    };

    const auto kept = widened (100.0f);
    const auto returned = widened (0.0f);

    const auto steady = juce::jmax (brolk::test::largestStep (returned, 0, change - 4800, 4800),
                                    brolk::test::largestStep (returned, 0, change + 4800, 4800));
    EXPECT_LT (brolk::test::largestStep (returned, 0, change - 16, 2400), 1.25f * steady);

    // The side is still almost all there right after the change ...
    EXPECT_GT (addedRms (returned, pair, change, 48) / addedRms (kept, pair, change, 48), 0.95f);

    // ... and after the 50 ms ramp the audio passes untouched.
    for (int i = change + 2400; i < returned.getNumSamples(); ++i)
        ASSERT_EQ (returned.getSample (0, i), pair.getSample (0, i)) << i;
}

TEST (WidthProcessor_V2, AMonoOutputKeepsItsLevelAcrossTheWholeRange)
{
    const auto mono = brolk::test::the808 (rate);

    halvorand::WidthProcessor_V2 width;
    width.prepare (juce::dsp::ProcessSpec { rate, 256, 2 });

    // The knob moves through the range while the 808 plays: every block is the input.
    auto buffer = mono;
    const float parameters[] { -100.0f, -50.0f, 0.0f, 50.0f, 100.0f, 20.0f, -20.0f, 100.0f };
    const auto stretch = buffer.getNumSamples() / (int) std::size (parameters);

    for (size_t p = 0; p < std::size (parameters); ++p)
    {
        width.setWidth (stageWidth (parameters[p]));
        run (width, buffer, (int) p * stretch, stretch, 256);
    }

    // The crossfades' two float ramps may sum to a hair off 1 (a few millionths); a jump of
    // 6 dB is what must never happen.
    for (int i = 0; i < (int) std::size (parameters) * stretch; ++i)
        ASSERT_NEAR (buffer.getSample (0, i), mono.getSample (0, i), 1.0e-7f + 1.0e-5f * std::abs (mono.getSample (0, i))) << i;
}

TEST (WidthProcessor_V2, ModeIIIAtFullWidthStaysBoundedOnASweep)
{
    // Bounded by design: the two combs (1 + 0.707), the third comb (x 1.5), the high-pass's
    // peak (about x 1.15) and the side gain (1.5 at tone 50) give a side of at most about
    // 4.4 x the input's peak, added to it.
    const auto sweep = brolk::test::sweep (2, (int) rate * 3, 20.0, 20000.0, rate, 0.5f);
    const auto out = atWidth (100.0f, sweep, 2);

    EXPECT_TRUE (brolk::test::allFinite (out));
    EXPECT_LT (out.getMagnitude (0, out.getNumSamples()), 0.5f * (1.0f + 4.4f));
    EXPECT_GT (brolk::test::sideRms (out), 0.05f);
}

TEST (WidthProcessor_V2, MovingTheWidthAllocatesNothing)
{
    halvorand::WidthProcessor_V2 width;
    width.prepare (juce::dsp::ProcessSpec { rate, 128, 2 });
    auto buffer = brolk::test::noise (2, 128, 11, 0.5f);
    run (width, buffer, 0, -1, 128);

    brolk::test::AllocationCounter counter;

    // Back and forth across the middle, so that both blocks fade in and out.
    for (int block = 0; block < 64; ++block)
    {
        if (block % 4 == 0)
            width.setWidth (block % 8 == 0 ? 90.0f : 10.0f);

        run (width, buffer, 0, -1, 128);
    }

    EXPECT_EQ (counter.count(), 0u);
}
