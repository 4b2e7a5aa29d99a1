// Cost of one block of the whole instrument, at the sizes hosts use: idle, with all five
// voices playing the 808 with the filter envelope moving the cutoff every sample, and the
// same with Heat and Push fully on.

#include "engine/sampler/SampleFolders.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void run (benchmark::State& state, int voices, float heatAndPush = 0.0f)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);

    VornalisHalvorandAudioProcessor processor;
    processor.setSamplePath (juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Samples/Factory").getChildFile (halvorand::SampleFolders::defaultSample).getFullPathName());

    // Notes that hold (sustain at full level, the sample looping) so every block is measured
    // with the voices sounding.
    for (const auto& [id, value] : { std::pair { "paramEnvelopeFilterAmount", 0.25f },
                                     std::pair { "paramEnvelopeVolumeSustain", 1.0f },
                                     std::pair { "paramSampleLoop", 0.5f },
                                     std::pair { "paramDrive", heatAndPush },
                                     std::pair { "paramPush", heatAndPush } })
        if (auto* parameter = processor.getParameterTree().getParameter (id))
            parameter->setValueNotifyingHost (value);

    processor.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (256);

    for (int v = 0; v < voices; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (v + 1, 48 + 5 * v, (juce::uint8) 100), 0);

    for (auto _ : state)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// clang-format off
static void idleBlock (benchmark::State& state)        { run (state, 0); }
static void fiveVoicesBlock (benchmark::State& state)  { run (state, 5); }
static void fiveVoicesHeatAndPushBlock (benchmark::State& state)  { run (state, 5, 1.0f); }
// clang-format on

BENCHMARK (idleBlock)->Arg (64)->Arg (512);
BENCHMARK (fiveVoicesBlock)->Arg (64)->Arg (512);
BENCHMARK (fiveVoicesHeatAndPushBlock)->Arg (64)->Arg (512);

BENCHMARK_MAIN();
