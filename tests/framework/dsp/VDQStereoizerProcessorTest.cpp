/*
 * Tests VDQStereoizerProcessor only through its setters, getters, prepare, reset and processBlock.
 * The local run helper drives processBlock in place over a buffer, in host-sized blocks. Each test
 * builds a fresh processor, sets mode, tone and amount either before or after prepare, and runs
 * material from the support headers. It then compares the result with an untouched copy: left plus
 * right for the mid, side or added RMS for the width, and bit equality where nothing should
 * change. Parameterised suites pin the comb delays per mode and rate, and the amount ramp's length
 * per rate. The last tests count heap allocations while processing and, on glibc, the memory that
 * prepare takes.
 */
#include "framework/dsp/VDQStereoizerProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
// The rate of every test outside the two suites; (int) rate is one second, 48000 samples.
constexpr double rate = 48000.0;

/** Runs the block in place over the whole buffer, in host-sized pieces. */
void run (VDQStereoizerProcessor& stereoizer, juce::AudioBuffer<float>& buffer, int start = 0, int length = -1,
          int numInputChannels = -1, int blockSize = 512)
{
    // A negative length means everything from start on; e.g. start 48100 on a 96000-sample buffer
    // runs 47900 samples.
    if (length < 0)
        length = buffer.getNumSamples() - start;

    // A negative count passes the buffer's own channel count; a caller can pass 1 to declare a
    // mono input while both channels are written.
    if (numInputChannels < 0)
        numInputChannels = buffer.getNumChannels();

    for (int offset = start; offset < start + length; offset += blockSize)
    {
        // The last piece is shorter: 1200 samples in blocks of 512 run as 512, 512 and 176.
        const auto n = juce::jmin (blockSize, start + length - offset);
        // The same pointer array goes in as input and output, so the block works in place; a
        // one-channel buffer passes nullptr for the right.
        float* pointers[] { buffer.getWritePointer (0, offset), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, offset) : nullptr };
        stereoizer.processBlock (pointers, pointers, n, numInputChannels, buffer.getNumChannels());
    }
}

/** A stereo pair of the same mono material in both channels. */
juce::AudioBuffer<float> centred (const juce::AudioBuffer<float>& mono)
{
    juce::AudioBuffer<float> pair (2, mono.getNumSamples());
    pair.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    pair.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    return pair;
}

using brolk::test::identical;

/** RMS of (processed - original) in one channel: what the block added. */
float addedRms (const juce::AudioBuffer<float>& processed, const juce::AudioBuffer<float>& original, int channel, int start, int length)
{
    double sum = 0.0;

    for (int i = start; i < start + length; ++i)
    {
        // The difference is taken in double so that a small addition to a loud sample survives the
        // squaring.
        const auto d = (double) processed.getSample (channel, i) - (double) original.getSample (channel, i);
        sum += d * d;
    }

    // A length of zero divides zero by zero and returns NaN, so callers pass a positive length.
    return (float) std::sqrt (sum / length);
}

//==============================================================================
struct ModeDelays
{
    const char* name;
    int mode;
    double sampleRate;
    // Expected delays in samples at sampleRate, for comb indices 0, 1 and 2 of
    // getCombDelaySamples.
    int comb1, comb2, comb3;
};

// gtest prints a failing row through this, so it shows the row's name.
std::ostream& operator<< (std::ostream& out, const ModeDelays& c) { return out << c.name; }

class StereoizerModeDelays : public ::testing::TestWithParam<ModeDelays>
{};
} // namespace

TEST_P (StereoizerModeDelays, AreWholeSamplesOfTheModesTimesAtThePreparedRate)
{
    const auto& c = GetParam();

    // The mode is chosen before the host's rate is known: prepare converts it at that rate.
    VDQStereoizerProcessor stereoizer;
    // The mode is set before prepare, the case the comment above describes.
    stereoizer.setMode (c.mode);
    stereoizer.prepare (juce::dsp::ProcessSpec { c.sampleRate, 512, 2 });

    EXPECT_EQ (stereoizer.getCombDelaySamples (0), c.comb1);
    EXPECT_EQ (stereoizer.getCombDelaySamples (1), c.comb2);
    EXPECT_EQ (stereoizer.getCombDelaySamples (2), c.comb3);

    // Chosen while prepared, the mode takes effect at the next block.
    VDQStereoizerProcessor later;
    // The second processor has the mode set after prepare; one 16-sample block of silence must be
    // enough for the new delay to show.
    later.prepare (juce::dsp::ProcessSpec { c.sampleRate, 512, 2 });
    later.setMode (c.mode);
    auto silence = brolk::test::dc (2, 16, 0.0f);
    run (later, silence);
    EXPECT_EQ (later.getCombDelaySamples (1), c.comb2);
}

// Comb 1 and comb 3 keep their construction delay (70 samples) in the modes that mute them.
INSTANTIATE_TEST_SUITE_P (
    Modes, StereoizerModeDelays,
    ::testing::Values (ModeDelays { "ModeIAt48k", 0, 48000.0, 70, 408, 70 },
                       ModeDelays { "ModeIIAt48k", 1, 48000.0, 70, 355, 792 },
                       ModeDelays { "ModeIIIAt48k", 2, 48000.0, 68, 409, 720 },
                       ModeDelays { "ModeIIIAt44k1", 2, 44100.0, 63, 376, 661 },
                       ModeDelays { "ModeIIIAt96k", 2, 96000.0, 137, 818, 1440 },
                       ModeDelays { "ModeIIAt192k", 1, 192000.0, 70, 1420, 3168 }),
    [] (const ::testing::TestParamInfo<ModeDelays>& row) { return std::string (row.param.name); });

TEST (VDQStereoizerProcessor, AnUnknownModeIsStoredAndKeepsTheDelays)
{
    VDQStereoizerProcessor stereoizer;
    stereoizer.setMode (2);
    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 64, 2 });
    // 7 lies outside the modes 0 to 2 in the table; the test expects it stored but the delay to
    // stay 409, mode III's comb 2 at 48 kHz.
    stereoizer.setMode (7);
    auto silence = brolk::test::dc (2, 16, 0.0f);
    run (stereoizer, silence);

    EXPECT_EQ (stereoizer.getMode(), 7);
    EXPECT_EQ (stereoizer.getCombDelaySamples (1), 409);
}

TEST (VDQStereoizerProcessor, AmountZeroLeavesTheAudioBitIdenticalInEveryMode)
{
    const auto loop = brolk::test::stereoLoop (rate, 1.0);

    // No amount is set, so this also relies on the processor's default amount being zero.
    for (const auto mode : { 0, 1, 2 })
    {
        for (const auto tone : { 0.0f, 50.0f, 100.0f })
        {
            VDQStereoizerProcessor stereoizer;
            stereoizer.setMode (mode);
            stereoizer.setTone (tone);
            stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

            // A copy, so that loop stays as the reference for the bit comparison.
            auto buffer = loop;
            run (stereoizer, buffer);
            EXPECT_TRUE (identical (buffer, loop)) << "mode " << mode << ", tone " << tone;
        }
    }
}

TEST (VDQStereoizerProcessor, WidensAStereoLoopAndKeepsItsMid)
{
    const auto loop = brolk::test::stereoLoop (rate, 2.0);

    VDQStereoizerProcessor stereoizer;
    stereoizer.setAmount (100.0f);
    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    auto buffer = loop;
    run (stereoizer, buffer);

    // Added to the left, taken from the right: the sum of the pair is what came in.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (0, i) + buffer.getSample (1, i), loop.getSample (0, i) + loop.getSample (1, i), 1.0e-6f) << i;

    // The side is measured over the second second, samples 48000 to 95999, after the fade-in that
    // AfterConstruction... tests.
    const auto second = (int) rate;
    EXPECT_GT (brolk::test::sideRms (buffer, second, second), 1.5f * brolk::test::sideRms (loop, second, second));
    EXPECT_TRUE (brolk::test::allFinite (buffer));
}

TEST (VDQStereoizerProcessor, AMonoInputBecomesAStereoPairAroundIt)
{
    const auto mono = brolk::test::the808 (rate);

    VDQStereoizerProcessor stereoizer;
    stereoizer.setMode (2);
    stereoizer.setAmount (100.0f);
    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    // One input channel, two outputs: left = x + S, right = x - S.
    auto buffer = centred (mono);
    // numInputChannels 1 with two channels written, the mono-in, stereo-out case; the sum below
    // must be twice the input, hence the wider 2e-6 tolerance.
    run (stereoizer, buffer, 0, -1, 1);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (0, i) + buffer.getSample (1, i), 2.0f * mono.getSample (0, i), 2.0e-6f) << i;

    // The side must reach at least 5% of the 808's own RMS.
    EXPECT_GT (brolk::test::sideRms (buffer), 0.05f * brolk::test::rms (mono, 0));
}

TEST (VDQStereoizerProcessor, AMonoOutputKeepsTheLevelOfItsInput)
{
    // The mid of the widened pair, (left + right) / 2: the level is the same at every amount,
    // so nothing jumps when the width crosses its middle.
    const auto mono = brolk::test::the808 (rate);

    for (const auto mode : { 0, 1, 2 })
    {
        VDQStereoizerProcessor stereoizer;
        stereoizer.setMode (mode);
        stereoizer.setAmount (100.0f);
        stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        // A one-channel buffer: run passes nullptr for the right and one channel in and out, and
        // the test expects the left to equal the input within 1e-6.
        auto buffer = mono;
        run (stereoizer, buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), mono.getSample (0, i), 1.0e-6f) << "mode " << mode << ", sample " << i;
    }
}

TEST (VDQStereoizerProcessor, TheSideGrowsWithTheAmountToTheOneAndAHalfPower)
{
    const auto loop = brolk::test::stereoLoop (rate, 2.0);

    auto added = [&loop] (float amount) {
        VDQStereoizerProcessor stereoizer;
        stereoizer.setMode (1);
        stereoizer.setAmount (amount);
        stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        auto buffer = loop;
        run (stereoizer, buffer);
        // Only the left channel's addition is measured, over the second second.
        return addedRms (buffer, loop, 0, (int) rate, (int) rate);
    };

    const auto full = added (100.0f);
    ASSERT_GT (full, 0.01f);

    for (const auto amount : { 25.0f, 50.0f, 75.0f })
        EXPECT_NEAR (added (amount) / full, std::pow (amount / 100.0f, 1.5f), 1.0e-4f) << amount;
}

TEST (VDQStereoizerProcessor, ToneTradesSideLevelInTheMidsForReachIntoTheBass)
{
    // A centred sine: the side is the mid through the combs and the shaping filters. Tone 0 has
    // twice the side gain and a high-pass at 400 Hz; tone 100 has gain 1 and a high-pass at 20 Hz.
    auto sideAt = [] (double hertz, float tone) {
        VDQStereoizerProcessor stereoizer;
        stereoizer.setTone (tone);
        stereoizer.setAmount (100.0f);
        stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        auto buffer = centred (brolk::test::sine (1, (int) rate, hertz, rate, 0.5f));
        run (stereoizer, buffer);
        // Measured over samples 24000 to 47999, the second half of the one-second sine.
        return brolk::test::sideRms (buffer, (int) rate / 2, (int) rate / 2);
    };

    // At 2000 Hz both high-passes pass, so tone 0's doubled gain must show as a ratio above 1.5.
    EXPECT_GT (sideAt (2000.0, 0.0f) / sideAt (2000.0, 100.0f), 1.5f);
    // At 150 Hz, below tone 0's 400 Hz high-pass, the ratio must drop under 0.4.
    EXPECT_LT (sideAt (150.0, 0.0f) / sideAt (150.0, 100.0f), 0.4f);
}

namespace
{
struct RampCase
{
    const char* name;
    double sampleRate;
    int steps;
};

std::ostream& operator<< (std::ostream& out, const RampCase& c) { return out << c.name; }

class StereoizerAmountRamp : public ::testing::TestWithParam<RampCase>
{};
} // namespace

TEST_P (StereoizerAmountRamp, LastsFiftyMilliseconds)
{
    const auto& c = GetParam();
    VDQStereoizerProcessor stereoizer;
    stereoizer.prepare (juce::dsp::ProcessSpec { c.sampleRate, 512, 2 });
    // 50 ms in samples: 44100 × 0.05 = 2205, 48000 × 0.05 = 2400, 96000 × 0.05 = 4800.
    EXPECT_EQ (stereoizer.getAmountRampSteps(), c.steps);

    stereoizer.setAmount (80.0f);
    // steps − 1 samples leave the ramp one step short of its target, just under 80.
    auto buffer = brolk::test::noise (2, c.steps - 1, 3, 0.1f);
    run (stereoizer, buffer);
    EXPECT_LT (stereoizer.getSmoothedAmount(), 80.0f);
    EXPECT_GT (stereoizer.getSmoothedAmount(), 79.9f);

    auto last = brolk::test::noise (2, 1, 4, 0.1f);
    run (stereoizer, last);
    // The one remaining sample must land exactly on 80, not within a tolerance.
    EXPECT_EQ (stereoizer.getSmoothedAmount(), 80.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, StereoizerAmountRamp,
                          ::testing::Values (RampCase { "At44k1", 44100.0, 2205 }, RampCase { "At48k", 48000.0, 2400 },
                                             RampCase { "At96k", 96000.0, 4800 }),
                          [] (const ::testing::TestParamInfo<RampCase>& row) { return std::string (row.param.name); });

TEST (VDQStereoizerProcessor, AnAmountReturningToZeroFadesTheSideOut)
{
    const auto loop = brolk::test::stereoLoop (rate, 2.0);
    // 48100 is not a multiple of 512, so the first run ends on a 484-sample piece and the second
    // starts mid-stream.
    constexpr auto change = (int) rate + 100; // amount 100, then 0 from here on
    // The ramp length at 48 kHz, as the At48k row above requires.
    const auto steps = 2400;

    auto widened = [&loop] (bool returnToZero) {
        VDQStereoizerProcessor stereoizer;
        stereoizer.setAmount (100.0f);
        stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        auto buffer = loop;
        run (stereoizer, buffer, 0, change);

        if (returnToZero)
            stereoizer.setAmount (0.0f);

        run (stereoizer, buffer, change, buffer.getNumSamples() - change);
        return buffer;
    };

    const auto kept = widened (false);
    const auto returned = widened (true);

    // Right after the change most of the side is still there; it is all but gone at the end
    // of the ramp, and from then on the audio is untouched.
    const auto ratioIn = [&] (int start, int length) {
        // Dividing by the run that kept amount 100 cancels the loop's own level changes, leaving
        // the ramp's effect.
        return addedRms (returned, loop, 0, start, length) / addedRms (kept, loop, 0, start, length);
    };

    EXPECT_GT (ratioIn (change, 120), 0.9f);
    // The window is centred on change + 1200, halfway down the ramp, where amount 50 gives 0.5^1.5
    // ≈ 0.354.
    EXPECT_NEAR (ratioIn (change + steps / 2 - 60, 120), std::pow (0.5f, 1.5f), 0.03f);
    EXPECT_LT (ratioIn (change + steps - 120, 120), 0.01f);

    // From change + 2400 the amount is zero and the left must match the loop bit for bit.
    for (int i = change + steps; i < returned.getNumSamples(); ++i)
        ASSERT_EQ (returned.getSample (0, i), loop.getSample (0, i)) << i;
}

TEST (VDQStereoizerProcessor, AfterConstructionTheSideFadesInWithoutDippingTheSignal)
{
    const auto mono = brolk::test::the808 (rate);

    auto widened = [&mono] (bool settleFirst) {
        VDQStereoizerProcessor stereoizer;
        stereoizer.setMode (2);
        stereoizer.setAmount (100.0f);
        stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

        if (settleFirst)
        {
            // A second of widened silence lets the one-time fade finish; reset empties the rest.
            auto silence = brolk::test::dc (2, (int) rate, 0.0f);
            run (stereoizer, silence);
            // reset follows the silent second so the settled run starts, like the fresh one, with
            // empty combs and differs only in the finished fade.
            stereoizer.reset();
        }

        auto buffer = centred (mono);
        run (stereoizer, buffer);
        return buffer;
    };

    const auto fresh = widened (false);
    const auto settled = widened (true);

    // The mid is the 808 from the first sample on ...
    for (int i = 0; i < 4800; ++i)
        ASSERT_NEAR ((fresh.getSample (0, i) + fresh.getSample (1, i)) * 0.5f, mono.getSample (0, i), 1.0e-6f) << i;

    // ... while the side comes in over the first tens of milliseconds (a 20 Hz one-pole).
    EXPECT_LT (brolk::test::sideRms (fresh, 0, 120) / brolk::test::sideRms (settled, 0, 120), 0.3f);
    // Samples 24000 to 24959, half a second in, must match the settled run within 0.1%.
    EXPECT_NEAR (brolk::test::sideRms (fresh, 24000, 960) / brolk::test::sideRms (settled, 24000, 960), 1.0f, 1.0e-3f);
}

TEST (VDQStereoizerProcessor, ResetEmptiesTheCombs)
{
    VDQStereoizerProcessor stereoizer;
    stereoizer.setMode (1);
    stereoizer.setAmount (100.0f);
    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });

    auto loud = brolk::test::stereoLoop (rate, 0.5);
    run (stereoizer, loud);
    stereoizer.reset();

    // 2048 samples is longer than mode II's longest delay, 792 at 48 kHz, so any echo of the loop
    // left in a comb would appear here.
    auto silence = brolk::test::dc (2, 2048, 0.0f);
    run (stereoizer, silence);
    EXPECT_EQ (silence.getMagnitude (0, 2048), 0.0f); // both channels
}

TEST (VDQStereoizerProcessor, SettingsFromAnyThreadAndProcessingAllocateNothing)
{
    VDQStereoizerProcessor stereoizer;
    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 256, 2 });
    auto buffer = brolk::test::noise (2, 256, 9, 0.5f);
    // One block runs before the counter exists, so only the setting changes and blocks in the loop
    // below are counted.
    run (stereoizer, buffer);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 12; ++block)
    {
        // Over twelve blocks: modes 0, 1 and 2 in turn, tone 0 to 99 in steps of 9, amount 0, 30,
        // 60 and 90.
        stereoizer.setMode (block % 3);
        stereoizer.setTone ((float) (block * 9));
        stereoizer.setAmount ((float) (block % 4) * 30.0f);
        run (stereoizer, buffer);
    }

    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (brolk::test::allFinite (buffer));
}

TEST (VDQStereoizerProcessor, SettingsOutsideTheirRangeAreHeldInside)
{
    VDQStereoizerProcessor stereoizer;
    stereoizer.setAmount (250.0f);
    EXPECT_EQ (stereoizer.getAmount(), 100.0f);
    // NaN is expected to leave the previous 100 rather than be clamped.
    stereoizer.setAmount (std::nanf (""));
    EXPECT_EQ (stereoizer.getAmount(), 100.0f);
    stereoizer.setTone (-5.0f);
    EXPECT_EQ (stereoizer.getTone(), 0.0f);
    // Infinity leaves tone at 0, the value set just before.
    stereoizer.setTone (std::numeric_limits<float>::infinity());
    EXPECT_EQ (stereoizer.getTone(), 0.0f);

    stereoizer.prepare (juce::dsp::ProcessSpec { rate, 512, 2 });
    auto buffer = brolk::test::sweep (2, 24000, 20.0, 20000.0, rate);
    run (stereoizer, buffer);
    EXPECT_TRUE (brolk::test::allFinite (buffer));
    // A 20 Hz to 20 kHz sweep at the held amount 100 and tone 0 must peak below 4.
    EXPECT_LT (buffer.getMagnitude (0, 24000), 4.0f);
}

#if defined(__GLIBC__)
TEST (VDQStereoizerProcessor, ItsCombsHoldWhatTheLongestDelayOfTheModesNeedsAtTheRate)
{
    // 16.5 ms at 48 kHz is 792 samples: three combs of about a thousand floats, not three of
    // the delay line's default 188200.
    const auto inUse = [] {
        const auto info = mallinfo2();
        // glibc's bytes in ordinary allocated chunks plus those in mmapped blocks, so both small
        // and large allocations are counted.
        return info.uordblks + info.hblkhd;
    };

    const auto before = inUse();
    auto stereoizer = std::make_unique<VDQStereoizerProcessor>();
    stereoizer->prepare (juce::dsp::ProcessSpec { 48000.0, 256, 2 });
    const auto after = inUse();

    // The subtraction is floored at zero because the figure can fall; prepare must take under 64
    // KiB.
    EXPECT_LT (after > before ? after - before : 0, (size_t) 64 * 1024);
}
#endif
