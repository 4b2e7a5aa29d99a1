/*
 * Tests VDQ::NarrowerProcessor, which cross-feeds a stereo pair: each output channel is its own
 * input scaled by one share plus the other input scaled by a second share. The helper run
 * processes a whole buffer in place in one block. A parameterised test checks every sample against
 * the expected shares for three amounts, then checks how much of a left-only signal leaks into the
 * right. Further tests check exact mono at amount 1, one-channel buffers passing unchanged, a 50
 * ms amount ramp after prepare that is immediate before it, and no heap allocation while
 * processing and changing amounts.
 */
#include "framework/dsp/NarrowerProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

// One pointer array serves as both input and output. The channel count is taken from the buffer,
// so a one-channel buffer reaches the processor as a single channel.
void run (VDQ::NarrowerProcessor& narrower, juce::AudioBuffer<float>& buffer)
{
    auto** pointers = const_cast<float**> (buffer.getArrayOfWritePointers());
    narrower.processBlock (pointers, pointers, buffer.getNumSamples(), buffer.getNumChannels(), buffer.getNumChannels());
}

// ownShare and otherShare are the two weights of the expected output.
struct NarrowCase
{
    const char* name;
    float amount;
    // clang-format off
    float ownShare;     // of a channel in itself
    float otherShare;   // of the other channel in it
    // clang-format on
};

// Lets gtest print a case by its name when an assertion fails.
std::ostream& operator<< (std::ostream& out, const NarrowCase& c) { return out << c.name; }

class NarrowerAmount : public ::testing::TestWithParam<NarrowCase>
{};
} // namespace

TEST_P (NarrowerAmount, CrossFeedsEachChannelWithTheOther)
{
    const auto& c = GetParam();
    const auto loop = brolk::test::stereoLoop (rate, 0.5);

    VDQ::NarrowerProcessor narrower;
    narrower.setAmount (c.amount);
    // The amount is set before prepare, so it is in force from the first sample and the per-sample
    // check needs no ramp allowance.
    narrower.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    // This is a copy, so the unprocessed loop stays available as the reference for every sample.
    auto buffer = loop;
    run (narrower, buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto l = loop.getSample (0, i), r = loop.getSample (1, i);
        // Left out = own × L + other × R, and right out is the mirror image. The tolerance of 1e-6
        // allows only rounding differences.
        ASSERT_NEAR (buffer.getSample (0, i), c.ownShare * l + c.otherShare * r, 1.0e-6f) << i;
        ASSERT_NEAR (buffer.getSample (1, i), c.ownShare * r + c.otherShare * l, 1.0e-6f) << i;
    }

    // A signal only in the left channel reaches the right at otherShare / ownShare of its level.
    auto leftOnly = brolk::test::the808 (rate);
    // Keeps the existing content, adds a second channel, and then silences it, giving a left-only
    // stereo signal.
    leftOnly.setSize (2, leftOnly.getNumSamples(), true, true);
    leftOnly.clear (1, 0, leftOnly.getNumSamples());
    // The input is copied before run overwrites it, so the left level can be compared before and
    // after.
    const auto original = leftOnly;
    run (narrower, leftOnly);
    // With R at zero, right = other × L and left = own × L, so their RMS ratio is other / own. For
    // "Half" that is 0.375 / 0.75 = 0.5.
    EXPECT_NEAR (brolk::test::rms (leftOnly, 1), c.otherShare / c.ownShare * brolk::test::rms (leftOnly, 0), 1.0e-5f);
    EXPECT_NEAR (brolk::test::rms (leftOnly, 0), c.ownShare * brolk::test::rms (original, 0), 1.0e-5f);
}

// k = (1 - c) / 2 + 1/2: left = (L + c R) k.
INSTANTIATE_TEST_SUITE_P (Amounts, NarrowerAmount,
                          ::testing::Values (NarrowCase { "Untouched", 0.0f, 1.0f, 0.0f },
                                             NarrowCase { "Half", 0.5f, 0.75f, 0.375f },
                                             NarrowCase { "Mono", 1.0f, 0.5f, 0.5f }),
                          [] (const ::testing::TestParamInfo<NarrowCase>& row) { return std::string (row.param.name); });

TEST (NarrowerProcessor, AmountOneMakesBothChannelsExactlyTheSame)
{
    VDQ::NarrowerProcessor narrower;
    // At amount 1 both shares are 0.5, so the two outputs are the same expression. ASSERT_EQ
    // demands bit-identical channels, not near ones.
    narrower.setAmount (1.0f);
    narrower.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    auto buffer = brolk::test::stereoLoop (rate, 0.5);
    run (narrower, buffer);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}

TEST (NarrowerProcessor, AMonoBufferPassesUnchanged)
{
    // Processed through run, this buffer reaches the processor as one channel, even though prepare
    // announced two.
    const auto mono = brolk::test::the808 (rate);

    for (const auto amount : { 0.0f, 0.5f, 1.0f })
    {
        VDQ::NarrowerProcessor narrower;
        narrower.setAmount (amount);
        narrower.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        auto buffer = mono;
        run (narrower, buffer);
        // At every amount, including full mono, the single channel must come back unchanged bit
        // for bit.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (0, i), mono.getSample (0, i)) << amount << " at " << i;
    }
}

TEST (NarrowerProcessor, ANewAmountRampsOverFiftyMillisecondsOncePrepared)
{
    // The step counts are 50 ms of samples: 0.05 × 44100 = 2205 and 0.05 × 48000 = 2400.
    for (const auto& [sampleRate, steps] : { std::pair { 44100.0, 2205 }, std::pair { 48000.0, 2400 } })
    {
        VDQ::NarrowerProcessor narrower;
        narrower.prepare (juce::dsp::ProcessSpec { sampleRate, 4096, 2 });
        EXPECT_EQ (narrower.getAmountRampSteps(), steps);

        narrower.setAmount (1.0f);
        // After steps − 1 samples the smoothed amount is still short of 1, and one more sample
        // lands it exactly on 1. The ramp is therefore exactly steps samples long.
        auto buffer = brolk::test::dc (2, steps - 1, 0.0f);
        run (narrower, buffer);
        EXPECT_LT (narrower.getSmoothedAmount(), 1.0f);

        auto one = brolk::test::dc (2, 1, 0.0f);
        run (narrower, one);
        EXPECT_EQ (narrower.getSmoothedAmount(), 1.0f);
    }

    // Before prepare there is nothing to ramp over: the amount applies at once.
    VDQ::NarrowerProcessor unprepared;
    // With no prepare, amount 1 applies to the first sample. The input is left 1 and right 0, so
    // the right output is 0.5 × 1 + 0.5 × 0.
    unprepared.setAmount (1.0f);
    juce::AudioBuffer<float> pair (2, 1);
    pair.setSample (0, 0, 1.0f);
    pair.setSample (1, 0, 0.0f);
    run (unprepared, pair);
    EXPECT_EQ (pair.getSample (1, 0), 0.5f);
}

TEST (NarrowerProcessor, ProcessingAndNewAmountsAllocateNothing)
{
    VDQ::NarrowerProcessor narrower;
    narrower.prepare (juce::dsp::ProcessSpec { rate, 256, 2 });
    // The noise buffer is allocated before the counter exists, so only the processing loop is
    // measured.
    auto buffer = brolk::test::noise (2, 256, 5, 0.5f);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        // Amounts 0, 1/8 … 7/8, a new target on every block, so ramps start over again and again.
        narrower.setAmount ((float) block / 8.0f);
        run (narrower, buffer);
    }

    EXPECT_EQ (counter.count(), 0u);
}
