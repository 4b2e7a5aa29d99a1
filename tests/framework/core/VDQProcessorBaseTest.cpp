/*
 * Tests the bypass crossfade of VDQProcessorBase: after setEnabled, processBlock ramps between the
 * wet output of process and the dry input over a number of steps fixed by prepare, and calls
 * bypassFadeFinished when a fade towards disabled ends. ConstantBlock writes a wet signal of 1 and
 * Block clears its buffer before each in-place run, so every output sample reads directly as the
 * wet weight. Further tests cover requests from another thread, prepare during a fade, blocks
 * longer than prepared, the block-context entry, allocation during a fade, and the tempo and
 * bypass helpers.
 */
#include "framework/core/VDQProcessorBase.h"
#include "support/AllocationCounter.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

/** A block whose wet signal is a constant 1, so the crossfade's wet weight can be read off
    any sample whose dry value is 0. It records what the base asks of it. */
class ConstantBlock : public juce::VDQProcessorBase
{
public:
    // Ignores its input and fills each output channel with 1; the call count lets tests see when
    // the base skips it.
    void process (float**, float** output, int numSamples, int, int numOutputChannels) override
    {
        ++processCalls;

        for (int c = 0; c < numOutputChannels; ++c)
            juce::FloatVectorOperations::fill (output[c], 1.0f, numSamples);
    }

    using juce::VDQProcessorBase::process;

    // Counts fade-finished callbacks, which the tests expect only from fades towards disabled.
    void bypassFadeFinished() override { ++fadeFinishedCalls; }

    int processCalls = 0;
    int fadeFinishedCalls = 0;
};

struct Block
{
    // Starts silent.
    explicit Block (int channels, int samples) : buffer (channels, samples) { buffer.clear(); }

    void run (juce::VDQProcessorBase& processor)
    {
        // Cleared on each run, so the dry signal is 0 and the output equals the wet weight.
        buffer.clear();
        // The same channel array is passed as input and output, so the processor runs in place;
        // the cast drops the const of the pointer array getArrayOfWritePointers returns.
        auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());
        processor.processBlock (data, data, buffer.getNumSamples(), buffer.getNumChannels(), buffer.getNumChannels());
    }

    // clang-format off
    float first (int channel = 0) const { return buffer.getSample (channel, 0); }
    float last (int channel = 0) const  { return buffer.getSample (channel, buffer.getNumSamples() - 1); }
    // clang-format on

    juce::AudioBuffer<float> buffer;
};

// Two channels unless told otherwise; blockSize is the largest block the processor is told to
// expect.
void prepare (juce::VDQProcessorBase& processor, double rate, int blockSize, int channels = 2)
{
    processor.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) blockSize, (juce::uint32) channels });
}

} // namespace

struct FadeLengthCase
{
    double rate;
    int steps;
};

class FadeLength : public ::testing::TestWithParam<FadeLengthCase>
{};

TEST_P (FadeLength, IsTheFloatFadeTimeWidenedTimesTheRate)
{
    // 0.01f is slightly below 0.01, so widened to double and multiplied it falls just under the
    // exact product and the count drops by one: at 44100 it gives 440.99999... and so 440 rather
    // than 441.
    EXPECT_EQ (juce::VDQProcessorBase::fadeStepsFor (0.01f, GetParam().rate), GetParam().steps);
}

TEST_P (FadeLength, DisablingReachesTheDrySignalAfterExactlyThatManySteps)
{
    // The fade length itself serves as the prepared block size.
    const auto [rate, steps] = GetParam();

    // A faded block of n samples advances the ramp by n + 1 steps.
    for (const auto samples : { steps - 2, steps - 1 })
    {
        ConstantBlock block;
        prepare (block, rate, steps);
        block.setEnabled (false);

        Block buffer (2, samples);
        buffer.run (block);

        // With steps - 2 samples the ramp advances steps - 1 steps and keeps running; with steps -
        // 1 samples it reaches steps and ends, calling the callback once.
        const bool finished = samples + 1 >= steps;
        EXPECT_EQ (block.isFading(), ! finished) << samples;
        EXPECT_EQ (block.fadeFinishedCalls, finished ? 1 : 0) << samples;
        // The first sample is only one step into the fade, so it is almost all wet.
        EXPECT_GT (buffer.first(), 0.99f);
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, FadeLength,
                          ::testing::Values (FadeLengthCase { 44100.0, 440 }, FadeLengthCase { 48000.0, 479 },
                                             FadeLengthCase { 88200.0, 881 }, FadeLengthCase { 96000.0, 959 }),
                          [] (const auto& row) { return "Rate" + brolk::test::numberName (row.param.rate); });

TEST (VDQProcessorBase, A440StepFadeInBlocksOf64EndsInTheSeventhFadedBlock)
{
    ConstantBlock block;
    // 440 steps at this rate; at 65 steps per 64-sample block the totals are 390 after six blocks
    // and 455 after seven, so the seventh ends the fade.
    prepare (block, 44100.0, 64);
    block.setEnabled (false);

    Block buffer (2, 64);
    int fadedBlocks = 0;

    while (true)
    {
        buffer.run (block);
        ++fadedBlocks;

        if (! block.isFading())
            break;

        // Guards against a fade that never ends.
        ASSERT_LT (fadedBlocks, 20);
        EXPECT_EQ (block.fadeFinishedCalls, 0);
    }

    EXPECT_EQ (fadedBlocks, 7);
    EXPECT_EQ (block.fadeFinishedCalls, 1);

    // The wet weight of the first sample of block k is 1 - (65 k + 1) / 440 until the ramp ends.
    ConstantBlock probe;
    // A second processor replays the same fade so its weights can be read block by block.
    prepare (probe, 44100.0, 64);
    probe.setEnabled (false);

    for (int k = 0; k < 6; ++k)
    {
        buffer.run (probe);
        EXPECT_NEAR (buffer.first(), 1.0f - (float) (65 * k + 1) / 440.0f, 1.0e-5f) << k;
    }

    buffer.run (probe);
    // After six blocks 49/440 of the wet weight remains, and the last sample of the seventh block
    // carries one 64th of it.
    EXPECT_NEAR (buffer.last(), (49.0f / 440.0f) / 64.0f, 1.0e-5f);

    // Once disabled, the block leaves the buffer untouched and is not run.
    const auto callsBefore = probe.processCalls;
    buffer.run (probe);
    EXPECT_EQ (buffer.first(), 0.0f);
    EXPECT_EQ (buffer.last(), 0.0f);
    EXPECT_EQ (probe.processCalls, callsBefore);
    // The callback is not repeated by later blocks.
    EXPECT_EQ (probe.fadeFinishedCalls, 1);
}

TEST (VDQProcessorBase, ReversingMidFadeTurnsBackFromTheCurrentGainOverTheFullLength)
{
    ConstantBlock block;
    prepare (block, 44100.0, 1024);
    block.setEnabled (false);

    Block buffer (2, 129);
    buffer.run (block); // 130 steps: the gain is now 1 - 130 / 440
    const auto reached = 1.0f - 130.0f / 440.0f;
    EXPECT_NEAR (buffer.last(), 1.0f - 129.0f / 440.0f, 1.0e-5f); // the mix ramps towards it

    // Re-enabling here starts the return from the reached gain, not from 0.
    block.setEnabled (true);

    // The way back takes 440 steps from the reached gain: 438 samples leave it fading...
    Block nearlyBack (2, 438);
    nearlyBack.run (block);
    EXPECT_TRUE (block.isFading());
    // The first returning sample lies one step of (1 - reached) / 440 above the reached gain.
    EXPECT_NEAR (nearlyBack.first(), reached + (1.0f - reached) / 440.0f, 1.0e-5f);

    // ...and the next step ends it, without a fade-finished call (the fade went towards enabled).
    Block oneMore (2, 1);
    oneMore.run (block);
    EXPECT_FALSE (block.isFading());
    EXPECT_EQ (block.fadeFinishedCalls, 0);
    EXPECT_FLOAT_EQ (oneMore.last(), 1.0f);
}

TEST (VDQProcessorBase, DisablingWithoutFadeActsOnTheNextBlockAndEnablingAgainStartsNoFade)
{
    ConstantBlock block;
    prepare (block, 48000.0, 64);

    Block buffer (2, 64);
    buffer.run (block);
    EXPECT_EQ (buffer.first(), 1.0f);

    // Switches straight to disabled: the next block passes the dry signal and skips process, which
    // stays at one call.
    block.setEnabledWithoutFade (false);
    buffer.run (block);
    EXPECT_FALSE (block.isFading());
    EXPECT_EQ (buffer.first(), 0.0f);
    EXPECT_EQ (block.processCalls, 1);

    // Enabling from a state reached without a fade also takes effect at once, with no ramp.
    block.setEnabled (true);
    buffer.run (block);
    EXPECT_FALSE (block.isFading());
    EXPECT_EQ (buffer.first(), 1.0f);
}

TEST (VDQProcessorBase, ARequestFromAnotherThreadIsAppliedByTheNextBlock)
{
    ConstantBlock block;
    prepare (block, 44100.0, 64);

    std::thread other ([&block] { block.setEnabled (false); });
    other.join();

    // isEnabled reports the request at once, before any block has run.
    EXPECT_FALSE (block.isEnabled());
    EXPECT_FALSE (block.isFading()); // nothing happens until the audio thread's next block

    Block buffer (2, 64);
    buffer.run (block);
    EXPECT_TRUE (block.isFading());
}

TEST (VDQProcessorBase, PrepareEndsARunningFade)
{
    ConstantBlock block;
    prepare (block, 44100.0, 64);
    block.setEnabled (false);

    Block buffer (2, 64);
    buffer.run (block);
    ASSERT_TRUE (block.isFading());

    // Preparing again, even at a new rate, ends the fade in the disabled state, so the next block
    // is dry.
    prepare (block, 48000.0, 64);
    EXPECT_FALSE (block.isFading());

    buffer.run (block);
    EXPECT_EQ (buffer.first(), 0.0f);
}

TEST (VDQProcessorBase, ABlockLongerThanPreparedFadesAlongTheSameLine)
{
    // oversized is prepared for 64 samples but given 300, while reference is prepared for 512, so
    // both must produce the same ramp within 1e-5.
    ConstantBlock reference, oversized;
    prepare (reference, 44100.0, 512);
    prepare (oversized, 44100.0, 64);
    reference.setEnabled (false);
    oversized.setEnabled (false);

    Block expected (2, 300), actual (2, 300);
    expected.run (reference);
    actual.run (oversized);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            ASSERT_NEAR (actual.buffer.getSample (c, i), expected.buffer.getSample (c, i), 1.0e-5f) << c << " " << i;
}

TEST (VDQProcessorBase, TheBlockContextEntryFadesAlongTheSameLineAsThePointerEntry)
{
    // The same constant wet signal through either entry, with a block longer than prepared.
    struct ContextBlock : public ConstantBlock
    {
        // Takes the context entry instead of the pointer entry and writes the same constant.
        void process (const juce::dsp::ProcessContextReplacing<float>& context) override
        {
            ++processCalls;
            context.getOutputBlock().fill (1.0f);
        }

        using ConstantBlock::process;
    };

    ConstantBlock pointers;
    ContextBlock contexts;
    prepare (pointers, 44100.0, 64);
    prepare (contexts, 44100.0, 64);
    pointers.setEnabled (false);
    contexts.setEnabled (false);

    Block expected (2, 150), actual (2, 150);

    for (int block = 0; block < 4; ++block) // the 440-step fade ends in the third block
    {
        expected.run (pointers);

        actual.buffer.clear();
        juce::dsp::AudioBlock<float> audio (actual.buffer);
        // Wrapped in a replacing context, the buffer is processed in place just as the pointer
        // entry does.
        contexts.processBlock (juce::dsp::ProcessContextReplacing<float> (audio));

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 150; ++i)
                ASSERT_EQ (actual.buffer.getSample (c, i), expected.buffer.getSample (c, i)) << block << " " << c << " " << i;
    }

    // At 151 steps per 150-sample block the totals run 151, 302 and 453, so the third block ends
    // the fade and the fourth calls no process.
    EXPECT_EQ (contexts.fadeFinishedCalls, 1);
    EXPECT_EQ (contexts.processCalls, 3 * 3); // three faded blocks in pieces of 64, 64 and 22
    EXPECT_FALSE (contexts.isFading());
}

TEST (VDQProcessorBase, TheCrossfadeAllocatesNothing)
{
    ConstantBlock block;
    prepare (block, 44100.0, 256);
    Block buffer (2, 256);

    // Made after prepare and the buffer, so their allocations fall outside its count; the two runs
    // start a fade and then reverse it mid-way.
    brolk::test::AllocationCounter counter;
    block.setEnabled (false);
    buffer.run (block);
    block.setEnabled (true);
    buffer.run (block);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (VDQProcessorBase, TempoZeroIsIgnoredAndTheDryPathPassesTheSignal)
{
    ConstantBlock block;
    prepare (block, 44100.0, 64);

    block.setTempo (140.0);
    // A tempo of 0 is ignored, so the earlier 140 stays.
    block.setTempo (0.0);
    EXPECT_EQ (block.getTempo(), 140.0);

    juce::AudioBuffer<float> buffer (2, 64);
    // Each channel holds a distinct ramp, negated on the second channel, so any change, offset or
    // channel swap would show.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (c, i, (float) (i + 1) * (c == 0 ? 1.0f : -1.0f));

    juce::AudioBuffer<float> original (buffer);
    auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());
    // The bypassed path must leave the in-place signal exactly as it was.
    block.processBypassed (data, data, 64, 2, 2);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (buffer.getSample (c, i), original.getSample (c, i));
}
