#include "engine/HalvorandProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
void run (HalvorandProcessor& engine, juce::AudioBuffer<float>& buffer)
{
    engine.processBlock (const_cast<float**> (buffer.getArrayOfWritePointers()), const_cast<float**> (buffer.getArrayOfWritePointers()),
                         buffer.getNumSamples(), buffer.getNumChannels(), buffer.getNumChannels());
}

juce::dsp::ProcessSpec spec (int blockSize, double rate = 48000.0)
{
    return { rate, (juce::uint32) blockSize, 2 };
}
} // namespace

TEST (HalvorandProcessor, TheScopeTapsTheChainBeforeTheOutputGain)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));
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

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);
    ASSERT_EQ (scope.getNumChannels(), 2);
    ASSERT_EQ (scope.getNumSamples(), 512);
    EXPECT_EQ (scope.findMinMax (0, 0, 512), juce::Range<float> (0.5f, 0.5f));
    EXPECT_EQ (scope.findMinMax (1, 0, 512), juce::Range<float> (0.5f, 0.5f));
}

TEST (HalvorandProcessor, TheScopeRingWritesFromPositionOneAndWraps)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));

    // Values 1, 2, 3, ... in blocks of 300: value v lands at v mod 512, so the first lap's
    // 1 .. 88 are overwritten by 513 .. 600.
    for (int block = 0; block < 2; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 300);

        for (int i = 0; i < 300; ++i)
        {
            buffer.setSample (0, i, (float) (block * 300 + i + 1));
            buffer.setSample (1, i, -(float) (block * 300 + i + 1));
        }

        run (engine, buffer);
    }

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);

    EXPECT_EQ (scope.getSample (0, 1), 513.0f);
    EXPECT_EQ (scope.getSample (0, 2), 514.0f);
    EXPECT_EQ (scope.getSample (0, 511), 511.0f);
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
    engine.pushScopeSamples (const_cast<float**> (mono.getArrayOfWritePointers()), 64, 1);

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);

    for (int i = 0; i < 64; ++i)
    {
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

    engine.prepare (spec (128, 44100.0));

    juce::AudioBuffer<float> scope;
    engine.copyScope (scope);
    ASSERT_EQ (scope.getNumSamples(), 128);
    EXPECT_EQ (scope.getMagnitude (0, 128), 0.0f);

    // The position (400) lies beyond the new end: the next sample wraps to 0.
    float value = 0.75f;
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
    std::thread editor ([&] {
        juce::AudioBuffer<float> scope;

        while (! done.load())
        {
            engine.copyScope (scope);
            EXPECT_EQ (scope.getNumSamples(), 256);
            EXPECT_LE (scope.getMagnitude (0, 256), 1.0f);
        }
    });

    auto noise = brolk::test::noise (2, 256, 42, 1.0f);

    for (int block = 0; block < 2000; ++block)
    {
        auto buffer = noise;
        run (engine, buffer);
    }

    done = true;
    editor.join();
}

TEST (HalvorandProcessor, ProcessingAndGainChangesAllocateNothing)
{
    HalvorandProcessor engine;
    engine.prepare (spec (512));
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    run (engine, buffer);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 8; ++block)
    {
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
