// The order of the engine's effect chain, held on the 808 with every stage doing something: the
// engine's output must be the stages run one by one as the chain runs them (Heat, Push, Width,
// the scope copy, Noise, Gain), bit for bit, and any other order must sound different.

#include "engine/HalvorandProcessor.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
enum class Stage
{
    heat,
    push,
    width,
    scope,
    noise,
    gain
};

using Order = std::vector<Stage>;

const Order chainOrder { Stage::heat, Stage::push, Stage::width, Stage::scope, Stage::noise, Stage::gain };

std::string nameOf (const Order& order)
{
    static const char* names[] { "Heat", "Push", "Width", "Scope", "Noise", "Gain" };
    std::string text;

    for (const auto stage : order)
        text += (text.empty() ? "" : " ") + std::string (names[(int) stage]);

    return text;
}

struct ChainCase
{
    double sampleRate;
    int blockSize;
};

std::ostream& operator<< (std::ostream& out, const ChainCase& c) { return out << c.sampleRate << " Hz in blocks of " << c.blockSize; }

/** Two 808 hits with a gap between them (Push lifts the tail and the silence), duplicated to
    two channels and driven a little hotter than the file, so that Heat bends the peaks. */
juce::AudioBuffer<float> material (double rate)
{
    auto hit = brolk::test::the808 (rate);
    const auto hitLength = juce::jmin (hit.getNumSamples(), (int) (0.3 * rate));
    const auto gap = (int) (0.05 * rate);
    juce::AudioBuffer<float> buffer (2, 2 * hitLength + gap);
    buffer.clear();

    for (int c = 0; c < 2; ++c)
    {
        buffer.copyFrom (c, 0, hit, 0, 0, hitLength);
        buffer.copyFrom (c, hitLength + gap, hit, 0, 0, hitLength);
    }

    buffer.applyGain (1.5f);
    return buffer;
}

/** An engine with Drive, Push, Width and Noise all on, and an output gain that ramps in over
    the first blocks (set after prepare), its noise seeded so that two engines erode alike. */
std::unique_ptr<HalvorandProcessor> chainWithEveryStageOn (const ChainCase& c)
{
    auto engine = std::make_unique<HalvorandProcessor>();
    engine->setDrive (70.0f);
    engine->setPush (60.0f);
    engine->setWidth (80.0f);
    engine->setWidthMode (1.0f);
    engine->setNoiseAmount (100.0f);
    engine->setNoiseFrequency (1800.0f);
    engine->prepare (juce::dsp::ProcessSpec { c.sampleRate, (juce::uint32) c.blockSize, 2 });
    engine->setOutputLevel (-4.5f);
    engine->getNoise().getErosion().setNoiseSeed (7);
    return engine;
}

/** The engine's own chain, run as the product runs it: through the processing-block base, in
    place, block by block. */
juce::AudioBuffer<float> runEngine (HalvorandProcessor& engine, const juce::AudioBuffer<float>& input, int blockSize)
{
    auto buffer = input;

    for (int offset = 0; offset < buffer.getNumSamples(); offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - offset);
        float* channels[] { buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset) };
        engine.processBlock (channels, channels, n, 2, 2);
    }

    return buffer;
}

/** The same engine's stages run one by one in the given order, each through its own
    processing-block base, in place, block by block. */
juce::AudioBuffer<float> runStages (HalvorandProcessor& engine, const juce::AudioBuffer<float>& input, int blockSize, const Order& order)
{
    auto buffer = input;

    for (int offset = 0; offset < buffer.getNumSamples(); offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - offset);
        float* channels[] { buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset) };

        for (const auto stage : order)
        {
            // clang-format off
            switch (stage)
            {
                case Stage::heat:  engine.getHeat().processBlock (channels, channels, n, 2, 2); break;
                case Stage::push:  engine.getPush().processBlock (channels, channels, n, 2, 2); break;
                case Stage::width: engine.getWidth().processBlock (channels, channels, n, 2, 2); break;
                case Stage::scope: engine.pushScopeSamples (channels, n, 2); break;
                case Stage::noise: engine.getNoise().processBlock (channels, channels, n, 2, 2); break;
                case Stage::gain:  engine.getOutputGain().processBlock (channels, channels, n, 2, 2); break;
            }
            // clang-format on
        }
    }

    return buffer;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

class EffectChainOrder : public ::testing::TestWithParam<ChainCase>
{};
} // namespace

TEST_P (EffectChainOrder, IsHeatPushWidthScopeNoiseGainBitForBit)
{
    const auto& c = GetParam();
    const auto input = material (c.sampleRate);

    auto engine = chainWithEveryStageOn (c);
    auto stages = chainWithEveryStageOn (c);
    const auto chained = runEngine (*engine, input, c.blockSize);
    const auto staged = runStages (*stages, input, c.blockSize, chainOrder);

    // The chain is far from transparent here, so the equality below holds real work.
    ASSERT_GT (largestDifference (chained, input), 0.1f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (chained.getSample (ch, i), staged.getSample (ch, i)) << "channel " << ch << " at " << i;

    // The scope saw the block after Width and before Noise and Gain.
    juce::AudioBuffer<float> chainedScope, stagedScope;
    engine->copyScope (chainedScope);
    stages->copyScope (stagedScope);
    ASSERT_EQ (chainedScope.getNumSamples(), c.blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < c.blockSize; ++i)
            ASSERT_EQ (chainedScope.getSample (ch, i), stagedScope.getSample (ch, i)) << "scope channel " << ch << " at " << i;
}

TEST (EffectChain, SoundsDifferentInEveryOtherOrder)
{
    const ChainCase c { 48000.0, 512 };
    const auto input = material (c.sampleRate);

    auto engine = chainWithEveryStageOn (c);
    const auto chained = runEngine (*engine, input, c.blockSize);

    // Every order of the five sounding stages (the scope copy stays right after Width) is
    // audibly another sound, not a rounding away: the closest, Noise and Gain swapped, moves
    // the gain's ramp by the erosion's 5 ms and differs by about 0.2 on this material.
    Order sounding { Stage::heat, Stage::push, Stage::width, Stage::noise, Stage::gain };
    std::sort (sounding.begin(), sounding.end());
    int others = 0;

    do
    {
        auto order = sounding;
        order.insert (std::find (order.begin(), order.end(), Stage::width) + 1, Stage::scope);

        if (order == chainOrder)
            continue;

        ++others;
        auto stages = chainWithEveryStageOn (c);
        EXPECT_GT (largestDifference (runStages (*stages, input, c.blockSize, order), chained), 0.01f) << nameOf (order);
    } while (std::next_permutation (sounding.begin(), sounding.end()));

    EXPECT_EQ (others, 119);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (The808, EffectChainOrder,
    ::testing::Values (ChainCase { 48000.0, 512 }, ChainCase { 44100.0, 160 }),
    [] (const auto& row) { return std::to_string ((int) row.param.sampleRate) + "HzInBlocksOf" + std::to_string (row.param.blockSize); });
// clang-format on
