// Cost of one block of the Heat and Push stages alone, at the block sizes hosts use, with
// each stage at its neutral setting and fully on (and Push half on, where its upward lift takes
// a power per sample), over a decaying 808-like tone.

#include "engine/effects/BrazovHeatProcessor.h"
#include "engine/effects/DigitalProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;

/** A decaying low tone with a click, refilled into the block before every run. */
juce::AudioBuffer<float> material (int blockSize)
{
    juce::AudioBuffer<float> source (2, blockSize);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, 0.8f * std::exp (-(float) i / 20000.0f) * std::sin (juce::MathConstants<float>::twoPi * 55.0f * (float) i / (float) rate));

    return source;
}

template <typename Stage, typename Configure>
void runStage (benchmark::State& state, Configure&& configure)
{
    const auto blockSize = (int) state.range (0);
    const auto amount = (float) state.range (1);

    Stage stage;
    configure (stage, amount);
    stage.prepare (juce::dsp::ProcessSpec { rate, (juce::uint32) blockSize, 2 });

    const auto source = material (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    auto** channels = const_cast<float**> (buffer.getArrayOfWritePointers());

    // As on the audio thread, and with the fresh block's copy (a memcpy) counted in.
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        stage.processBlock (channels, channels, blockSize, 2, 2);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// Arguments: block size, then Drive or Push in percent.
static void heatBlock (benchmark::State& state)
{
    runStage<halvorand::BrazovHeatProcessor> (state, [] (auto& heat, float drive) { heat.setDrive (drive); });
}

static void pushBlock (benchmark::State& state)
{
    runStage<halvorand::dsp::DigitalProcessor> (state, [] (auto& push, float amount) {
        // As the engine sets it up.
        push.getWideband().setThreshold (0.0f);
        push.getWideband().setAttack (1.0f);
        push.getWideband().setRelease (40.0f);
        push.setPush (amount);
    });
}

BENCHMARK (heatBlock)->Args ({ 64, 0 })->Args ({ 64, 100 })->Args ({ 512, 0 })->Args ({ 512, 100 });
BENCHMARK (pushBlock)->Args ({ 64, 0 })->Args ({ 64, 100 })->Args ({ 512, 0 })->Args ({ 512, 50 })->Args ({ 512, 100 });
