// Cost of one block of the whole instrument, at the sizes hosts use.

#include "engine/VornalisHalvorandAudioProcessor.h"

#include <benchmark/benchmark.h>

static void processBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);

    VornalisHalvorandAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (processBlock)->Arg (64)->Arg (512);

BENCHMARK_MAIN();
