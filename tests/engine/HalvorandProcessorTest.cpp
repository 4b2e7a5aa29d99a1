/*
 * Unit tests for the engine's scope ring, its stage defaults, its allocation-free processing and
 * its output bounds. Each test builds its own engine, prepares it with a block size and rate, and
 * feeds blocks through run, so the output overwrites the input buffer. The scope holds one
 * prepared block per channel: samples are written from position one and wrap, prepare resizes and
 * clears it, and copyScope reads it out, including while another thread is processing. The rest
 * check the values the constructor gives each stage, a long overdriven square, and the rule that
 * maps noise width to the erosion band's Q.
 */
#include "engine/HalvorandProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Passes the same pointer array as input and output, so the engine works in place; the casts only
// strip const so the array matches processBlock's parameters.
void run (HalvorandProcessor& engine, juce::AudioBuffer<float>& buffer)
{
    engine.processBlock (const_cast<float**> (buffer.getArrayOfWritePointers()), const_cast<float**> (buffer.getArrayOfWritePointers()),
                         buffer.getNumSamples(), buffer.getNumChannels(), buffer.getNumChannels());
}

// Always two channels, at 48 kHz unless another rate is given.
juce::dsp::ProcessSpec spec (int blockSize, double rate = 48000.0)
{
    return { rate, (juce::uint32) blockSize, 2 };
}
} // namespace

TEST (HalvorandProcessor, TheScopeTapsTheChainBeforeTheOutputGain)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));
    // -40 dB is a factor of 0.01, so a 0.5 input should come out at 0.005 once the ramp has
    // finished.
    engine.getOutputGain().setGainDecibels (-40.0f);

    for (int block = 0; block < 2; ++block) // the first block ramps the gain
    {
        auto buffer = brolk::test::dc (2, 512, 0.5f);
        run (engine, buffer);

        if (block == 1)
        {
            EXPECT_NEAR (buffer.getSample (0, 0), 0.005f, 1.0e-8f);
            EXPECT_NEAR (buffer.getSample (1, 511), 0.005f, 1.0e-8f);
        }
    }

    // The scope still reads 0.5, not 0.005, which shows it is filled before the output gain.
    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);
    ASSERT_EQ (scope.getNumChannels(), 2);
    // One prepared block long: 512 samples per channel after prepare (spec (512)).
    ASSERT_EQ (scope.getNumSamples(), 512);
    // At the default settings the chain before the gain is transparent but for the rounding
    // of the heat stage's oversampling filters.
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto range = scope.findMinMax (channel, 0, 512);
        EXPECT_NEAR (range.getStart(), 0.5f, 1.0e-6f);
        EXPECT_NEAR (range.getEnd(), 0.5f, 1.0e-6f);
    }
}

TEST (HalvorandProcessor, TheScopeRingWritesFromPositionOneAndWraps)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));

    // The numbered samples must arrive as they are: the heat stage's oversampling filters
    // would smear them.
    engine.getHeat().setEnabledWithoutFade (false);

    // Values 1, 2, 3, ... in blocks of 300: value v lands at v mod 512, so the first lap's
    // 1 .. 88 are overwritten by 513 .. 600.
    for (int block = 0; block < 2; ++block)
    {
        // Block 0 writes 1 .. 300 at positions 1 .. 300; block 1 writes 301 .. 511 at the end, 512
        // at position 0, then 513 .. 600 at 1 .. 88.
        juce::AudioBuffer<float> buffer (2, 300);

        for (int i = 0; i < 300; ++i)
        {
            buffer.setSample (0, i, (float) (block * 300 + i + 1));
            // Channel 1 is negated so that a swap of the channels would be caught.
            buffer.setSample (1, i, -(float) (block * 300 + i + 1));
        }

        run (engine, buffer);
    }

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);

    EXPECT_EQ (scope.getSample (0, 1), 513.0f);
    EXPECT_EQ (scope.getSample (0, 2), 514.0f);
    EXPECT_EQ (scope.getSample (0, 511), 511.0f);
    // Position 0 is reached only on the wrap, so it holds 512 and not 0.
    EXPECT_EQ (scope.getSample (0, 0), 512.0f);
    EXPECT_EQ (scope.getSample (0, 88), 600.0f);
    EXPECT_EQ (scope.getSample (0, 89), 89.0f);
    EXPECT_EQ (scope.getSample (1, 0), -512.0f);
    EXPECT_EQ (scope.getSample (1, 88), -600.0f);
}

TEST (HalvorandProcessor, AMonoBlockFeedsBothScopeChannels)
{
    HalvorandProcessor engine;
    engine.prepare (spec (64));

    auto mono = brolk::test::ramp (1, 64);
    // A channel count of 1 means a single input channel that must fill both scope channels.
    engine.pushScopeSamples (const_cast<float**> (mono.getArrayOfWritePointers()), 64, 1);

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);

    for (int i = 0; i < 64; ++i)
    {
        // Sample i lands at (i + 1) % 64 because writing starts at position one; sample 63 wraps
        // to position 0.
        EXPECT_EQ (scope.getSample (0, (i + 1) % 64), mono.getSample (0, i));
        EXPECT_EQ (scope.getSample (1, (i + 1) % 64), mono.getSample (0, i));
    }
}

TEST (HalvorandProcessor, PrepareResizesAndClearsTheScopeAndKeepsThePosition)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));
    auto buffer = brolk::test::dc (2, 400, 0.25f);
    run (engine, buffer);

    // After 400 samples the write position is 400, and this prepare shrinks the scope to 128
    // samples.
    engine.prepare (spec (128, 44100.0));

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);
    ASSERT_EQ (scope.getNumSamples(), 128);
    // A magnitude of zero across all 128 samples shows the old 0.25 values were cleared.
    EXPECT_EQ (scope.getMagnitude (0, 128), 0.0f);

    // The position (400) lies beyond the new end: the next sample wraps to 0.
    float value = 0.75f;
    // Both channel pointers share one value, so both scope channels should hold 0.75.
    float* pointers[] { &value, &value };
    engine.pushScopeSamples (pointers, 1, 2);
    engine.copyScope (scope);
    EXPECT_EQ (scope.getSample (0, 0), 0.75f);
    EXPECT_EQ (scope.getSample (1, 0), 0.75f);
}

TEST (HalvorandProcessor, ABlockWithoutSamplesLeavesTheScopeAlone)
{
    HalvorandProcessor engine;
    engine.prepare (spec (16));
    // With a sample count of zero the null pointers must never be read, and the scope stays at
    // zeros.
    float* none[] { nullptr, nullptr };
    engine.pushScopeSamples (none, 0, 2);

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);
    EXPECT_EQ (scope.getMagnitude (0, 16), 0.0f);
}

TEST (HalvorandProcessor, TheEditorCanCopyTheScopeWhileTheAudioThreadWrites)
{
    HalvorandProcessor engine;
    engine.prepare (spec (256));

    std::atomic<bool> done { false };
    // This thread copies the scope again and again. Every copy must keep 256 samples and never
    // exceed 1.0, which the half-scale noise below stays under.
    std::thread editor ([&] {
        juce::AudioBuffer<float> scope;

        while (! done.load())
        {
            engine.copyScope (scope);
            EXPECT_EQ (scope.getNumSamples(), 256);
            EXPECT_LE (scope.getMagnitude (0, 256), 1.0f);
        }
    });

    // Half scale: the heat stage's filters let white noise peak somewhat above its input.
    auto noise = brolk::test::noise (2, 256, 42, 0.5f);

    // 2000 blocks give the copying thread plenty of time to overlap with the writes.
    for (int block = 0; block < 2000; ++block)
    {
        auto buffer = noise;
        run (engine, buffer);
    }

    // The reader stops only after the audio loop has finished, and join waits for its last copy.
    done = true;
    editor.join();
}

TEST (HalvorandProcessor, ProcessingAndGainChangesAllocateNothing)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // One block runs before the counter starts, so allocations made on the first pass are not
    // counted.
    run (engine, buffer);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        // The gain and the cutoff both change on every counted block, so updating them must also
        // work without allocating.
        engine.getOutputGain().setGainDecibels ((float) -block);
        engine.setFilterCutoff (1000.0f + (float) block);
        run (engine, buffer);
    }

    EXPECT_EQ (counter.count(), 0u);
}

TEST (HalvorandProcessor, ConstructionSetsTheStagesToTheirNeutralDefaults)
{
    HalvorandProcessor engine;
    auto& erosion = engine.getNoise().getErosion();

    EXPECT_EQ (engine.getWidth().getWidth(), 50.0f);
    EXPECT_EQ (engine.getWidth().getStereoizer().getMode(), 0);
    EXPECT_EQ (engine.getWidth().getStereoizer().getTone(), 50.0f);
    EXPECT_EQ (erosion.getFilterFrequency(), 2200.0f);
    EXPECT_NEAR (erosion.getFilterQ(), 3.58333f, 1.0e-4f);
    EXPECT_EQ (erosion.getDepth(), 0.0f);

    auto& sampler = engine.getSamplerEngine().getSettings();
    EXPECT_FLOAT_EQ (sampler.volumeEnvelope.decay.load(), 3.0f);
    EXPECT_FLOAT_EQ (sampler.volumeEnvelope.release.load(), 0.2f);
    EXPECT_FLOAT_EQ (sampler.pitchEnvelope.decay.load(), 0.02f);
    EXPECT_FLOAT_EQ (sampler.filterEnvelope.attack.load(), 0.1f);
    EXPECT_EQ (sampler.volumeEnvelope.sustain.load(), 0.0f);
}

TEST (HalvorandProcessor, ConstructionConfiguresHeatAndPushAsNeutralStages)
{
    HalvorandProcessor engine;

    auto& heat = engine.getHeat();
    EXPECT_EQ (heat.getDrive(), 0.0f);
    EXPECT_EQ (heat.getMode(), 0);
    EXPECT_EQ (heat.getDriveGain(), 1.0f);
    EXPECT_EQ (heat.getTanhCurve().positiveThreshold, 1.0f);
    EXPECT_EQ (heat.getTanhCurve().negativeThreshold, 0.1f);

    auto& push = engine.getPush();
    auto& wideband = push.getWideband();
    EXPECT_EQ (push.getPush(), 0.0f);
    EXPECT_EQ (wideband.getThresholdLinear(), 1.0f);
    EXPECT_EQ (wideband.getAmount(), 1.0f);
    EXPECT_EQ (wideband.getCompressor().getCurve().ratio, 1.0f);
    EXPECT_EQ (wideband.getCompressor().getCurve().slope, 0.0f);
    EXPECT_EQ (wideband.getCompressor().getGainComputer().getTargetThreshold(), 0.0f);

    auto& envelope = wideband.getCompressor().getEnvelope().getChannelEnvelope (0);
    EXPECT_EQ (envelope.getAttackTime(), 1.0f);
    EXPECT_EQ (envelope.getReleaseTime(), 40.0f);

    // The three-band compressor: kept in step, silent in the mix, its bands at full push.
    auto& ott = push.getOTT();
    EXPECT_EQ (ott.getMix(), 0.0f);

    for (int band = 0; band < halvorand::dsp::MultibandOTTProcessor::numBands; ++band)
    {
        auto& stage = ott.getMultiband().getBand (band);
        EXPECT_EQ (stage.getThresholdDecibels(), 0.0f) << band;
        EXPECT_EQ (stage.getAmount(), 0.0f) << band;
        EXPECT_EQ (stage.getCompressor().getEnvelope().getChannelEnvelope (0).getReleaseTime(), 200.0f) << band;
    }
}

TEST (HalvorandProcessor, ATenDecibelSquareAtFullHeatAndPushStaysBoundedForSeconds)
{
    constexpr double rate = 48000.0;
    HalvorandProcessor engine;
    // Drive and push are both set to full before prepare.
    engine.getHeat().setDrive (100.0f);
    engine.getPush().setPush (100.0f);
    engine.prepare (spec (512, rate));

    // +10 dBFS, two seconds.
    juce::AudioBuffer<float> square (2, (int) (2.0 * rate));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < square.getNumSamples(); ++i)
            square.setSample (c, i, (i / 240) % 2 == 0 ? 3.1622777f : -3.1622777f);

    auto maximumPeak = 0.0f, settledPeak = 0.0f;

    // 96000 samples in blocks of 512 leaves a last block of 256.
    for (int offset = 0; offset < square.getNumSamples(); offset += 512)
    {
        const auto length = juce::jmin (512, square.getNumSamples() - offset);
        juce::AudioBuffer<float> block (2, length);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, square, c, offset, length);

        run (engine, block);
        ASSERT_TRUE (brolk::test::allFinite (block)) << offset;

        const auto peak = juce::jmax (block.getMagnitude (0, 0, length), block.getMagnitude (1, 0, length));
        maximumPeak = juce::jmax (maximumPeak, peak);

        // Only peaks after the first 0.1 s (4800 samples) count as settled, once the envelopes
        // have caught up with the onset.
        if (offset >= (int) (0.1 * rate))
            settledPeak = juce::jmax (settledPeak, peak);
    }

    // Heat holds the square near 1.5 and Push's upward part never lifts past full scale; Push
    // then keeps a hundredth of each dB over. Only the few samples at each edge, where the
    // oversampling filters ring, pass the 1 ms envelopes a little above that.
    EXPECT_LT (maximumPeak, 1.75f);
    EXPECT_LT (settledPeak, 1.2f);
    // The lower bound shows Push has not pulled the level far below full scale.
    EXPECT_GT (settledPeak, 0.95f);
}

TEST (HalvorandProcessor, TheNoiseWidthGivesTheBandTheQOfTheStagesOneRuleBitForBit)
{
    // The rule as the engine has always written it: 20 at width 0.1, falling in a straight line
    // to 0.3 at 2.5.
    const auto writtenOut = [] (float noiseWidth) { return 20.0f - (noiseWidth - 0.1f) * 19.7f / 2.4f; };

    HalvorandProcessor engine;
    const auto& erosion = engine.getNoise().getErosion();

    // Every step of the parameter's range (0.01).
    for (int step = 0; step <= 240; ++step)
    {
        // The step is multiplied rather than summed, so 240 steps reach 2.5 without building up
        // rounding error.
        const auto noiseWidth = 0.1f + (float) step * 0.01f;
        const auto q = halvorand::ErosionProcessor::qForNoiseWidth (noiseWidth);
        // Exact equality: at 0.1 the rule gives 20, and at 2.5 it gives 20 - 2.4 × 19.7 / 2.4 =
        // 0.3.
        EXPECT_EQ (q, writtenOut (noiseWidth)) << noiseWidth;

        // Setting the width through the engine must leave the same Q in both of the erosion's
        // getters.
        engine.setNoiseWidth (noiseWidth);
        EXPECT_EQ (erosion.getQ(), q) << noiseWidth;
        EXPECT_EQ (erosion.getFilterQ(), q) << noiseWidth;
    }
}
