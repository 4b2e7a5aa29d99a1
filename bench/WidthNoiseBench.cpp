// Cost of one block of the Width and Noise stages, at the sizes hosts use: the width stage
// narrowing, in the middle (nothing to do), widening in each mode and while it crosses the
// middle; the erosion stage at Amount 0 (the plain delay) and at full Amount.

#include "engine/effects/NoiseProcessor.h"
#include "engine/effects/WidthProcessor_V2.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;

juce::AudioBuffer<float> material (int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    return buffer;
}

void runBlocks (benchmark::State& state, juce::VDQProcessorBase& stage, const std::function<void (int)>& beforeBlock = {})
{
    const auto blockSize = (int) state.range (0);
    const auto source = material (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int block = 0;

    for (auto _ : state)
    {
        if (beforeBlock)
            beforeBlock (block++);

        buffer.makeCopyOf (source, true);
        auto** pointers = const_cast<float**> (buffer.getArrayOfWritePointers());
        stage.processBlock (pointers, pointers, blockSize, 2, 2);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

/** Arguments: block size, "Width - Width" (-100..100 %), mode (0..2). */
static void widthBlock (benchmark::State& state)
{
    halvorand::WidthProcessor_V2 width;
    width.setWidth (((float) state.range (1) + 100.0f) / 2.0f);
    width.getStereoizer().setMode ((int) state.range (2));
    width.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) state.range (0), 2 });
    runBlocks (state, width);
}

/** Arguments: block size. The width jumps across the middle every 16 blocks, so both blocks
    spend much of the time in their crossfades. */
static void widthCrossingBlock (benchmark::State& state)
{
    halvorand::WidthProcessor_V2 width;
    width.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) state.range (0), 2 });
    runBlocks (state, width, [&width] (int block) {
        if (block % 16 == 0)
            width.setWidth (block % 32 == 0 ? 90.0f : 10.0f);
    });
}

/** Arguments: block size, "Noise - Amount" (0..100). */
static void noiseBlock (benchmark::State& state)
{
    halvorand::NoiseProcessor noise;
    auto& erosion = noise.getErosion();
    erosion.setDepth ((float) state.range (1) * 0.2f / 200.0f);
    erosion.setFrequency (2200.0f);
    erosion.updateFilter();
    noise.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) state.range (0), 2 });
    runBlocks (state, noise);
}

BENCHMARK (widthBlock)->ArgsProduct ({ { 64, 512 }, { -100, -50, 0 }, { 0 } });
BENCHMARK (widthBlock)->ArgsProduct ({ { 64, 512 }, { 100 }, { 0, 1, 2 } });
BENCHMARK (widthCrossingBlock)->Arg (64)->Arg (512);
BENCHMARK (noiseBlock)->ArgsProduct ({ { 64, 512 }, { 0, 100 } });
