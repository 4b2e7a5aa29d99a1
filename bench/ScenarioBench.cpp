// The whole instrument in the playing situations its speed is judged by, each reported as a
// real-time factor: seconds of audio made per second of this thread's CPU time.
//
// One iteration is a pass of one second at 48 kHz from a silent instrument: the notes (if any)
// struck together in its first block and held to its end. Only the pass is timed (manual
// time, this thread's CPU clock); the notes' release and tails between passes are not.
//
//   fiveVoicesDefaultPreset  five held notes on the default preset ("808 - Halves")
//   wholeInstrument          five held notes with every stage working: LP24 with keytrack and
//                            a filter envelope moving the cutoff, Metal 100, a looped sample,
//                            Heat, Push, Width and Noise on; at 64-sample blocks it also
//                            reports the slowest block as a fraction of its budget
//   idle                     no note, the chain at its defaults
//   idleAfterNotes           the same after five notes have played out (a finished voice
//                            should cost nothing)
//
// Counters: x_realtime, and slowest_block_of_budget (CPU time of the slowest block divided by
// the block's duration; 0.1 is 10 %).

#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

namespace
{
namespace ID = ParameterIDs;
using brolk::bench::sampleRate;
using brolk::bench::setPlain;

constexpr double passSeconds = 1.0;

void defaultPreset (VornalisHalvorandAudioProcessor&) {}

void everyStageOn (VornalisHalvorandAudioProcessor& p)
{
    setPlain (p, ID::filterType, 1.0f); // LP24
    setPlain (p, ID::filterKeytrack, 1.0f);
    setPlain (p, ID::filterCutoff, 400.0f);
    setPlain (p, ID::filterResonance, 1.5f);
    setPlain (p, ID::envelopeFilterAttack, 100.0f);
    setPlain (p, ID::envelopeFilterDecay, 1500.0f); // still moving at the end of the pass
    setPlain (p, ID::envelopeFilterSustain, 0.3f);
    setPlain (p, ID::envelopeFilterAmount, 60.0f);
    setPlain (p, ID::metal, 100.0f);
    setPlain (p, ID::sampleLoop, 50.0f);
    setPlain (p, ID::envelopeVolumeSustain, 0.8f);
    setPlain (p, ID::drive, 60.0f);
    setPlain (p, ID::push, 50.0f);
    setPlain (p, ID::widthWidth, 60.0f);
    setPlain (p, ID::noiseAmount, 40.0f);
}

struct Scenario
{
    std::function<void (VornalisHalvorandAudioProcessor&)> settings;
    bool notes;
    bool notesPlayedOutFirst;
};

class Player
{
public:
    Player (const Scenario& scenario, int blockSizeToUse)
        : blockSize (blockSizeToUse)
    {
        scenario.settings (processor);
        processor.getEngine().getSamplerEngine().waitForPendingRender();
        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (1024);
    }

    /** One block; returns the CPU seconds it took when asked to time it. */
    double block (bool timeIt)
    {
        buffer.clear();
        const auto start = timeIt ? brolk::bench::threadSeconds() : 0.0;
        processor.processBlock (buffer, midi);
        return timeIt ? brolk::bench::threadSeconds() - start : 0.0;
    }

    /** Releases the notes and plays until the output has stayed silent for a while. */
    void playOut()
    {
        brolk::bench::addHeldNoteOffs (midi);

        for (int b = 0, silentBlocks = 0; b < (int) (5.0 * sampleRate) / blockSize && silentBlocks < 8; ++b)
        {
            block (false);
            silentBlocks = buffer.getMagnitude (0, blockSize) == 0.0f ? silentBlocks + 1 : 0;
        }
    }

    VornalisHalvorandAudioProcessor processor;
    const int blockSize;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

void run (benchmark::State& state, const Scenario& scenario, bool timeEachBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);
    Player player (scenario, blockSize);

    if (scenario.notesPlayedOutFirst)
    {
        brolk::bench::addHeldNoteOns (player.midi);
        player.block (false);
        player.playOut();
    }

    const auto blocksPerPass = (int) std::ceil (passSeconds * sampleRate / blockSize);
    double audioSeconds = 0.0, cpuSeconds = 0.0, slowestBlock = 0.0;

    for (auto _ : state)
    {
        if (scenario.notes)
            brolk::bench::addHeldNoteOns (player.midi);

        double passTime = 0.0;

        if (timeEachBlock)
        {
            for (int b = 0; b < blocksPerPass; ++b)
            {
                const auto blockTime = player.block (true);
                slowestBlock = std::max (slowestBlock, blockTime);
                passTime += blockTime;
            }
        }
        else
        {
            const auto start = brolk::bench::threadSeconds();

            for (int b = 0; b < blocksPerPass; ++b)
                player.block (false);

            passTime = brolk::bench::threadSeconds() - start;
        }

        benchmark::DoNotOptimize (player.buffer.getReadPointer (0));
        state.SetIterationTime (passTime);
        audioSeconds += blocksPerPass * blockSize / sampleRate;
        cpuSeconds += passTime;

        if (scenario.notes)
            player.playOut();
    }

    state.counters["x_realtime"] = cpuSeconds > 0.0 ? audioSeconds / cpuSeconds : 0.0;

    if (timeEachBlock)
        state.counters["slowest_block_of_budget"] = slowestBlock / (blockSize / sampleRate);
}
} // namespace

// clang-format off
static void fiveVoicesDefaultPreset (benchmark::State& state) { run (state, { defaultPreset, true, false }, false); }
static void wholeInstrument (benchmark::State& state)         { run (state, { everyStageOn, true, false }, state.range (0) <= 64); }
static void idle (benchmark::State& state)                    { run (state, { defaultPreset, false, false }, false); }
static void idleAfterNotes (benchmark::State& state)          { run (state, { defaultPreset, false, true }, false); }
// clang-format on

BENCHMARK (fiveVoicesDefaultPreset)->Arg (256)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (wholeInstrument)->Arg (256)->Arg (64)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (idle)->Arg (256)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (idleAfterNotes)->Arg (256)->UseManualTime()->Unit (benchmark::kMillisecond);
