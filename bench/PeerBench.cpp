// The instrument side by side with the open-source sampler samplv1 on matched work: the same
// 808 sample, five held notes (one per MIDI channel, velocity 100), 48 kHz, 256-sample blocks,
// each instrument at its defaults. Both are hosted the same way, through JUCE's plug-in
// hosting: ours from its built VST3 bundle, samplv1 through LV2. One pass is one second from
// silence, the notes struck in its first block; the notes' release between passes is not
// timed. Times are this thread's CPU time.
//
//   fiveHeldNotesThroughVst3   the instrument alone: x_realtime
//   fiveHeldNotesSideBySide    one pass of each per iteration, interleaved so that both see
//                              the same machine: brolk_x_realtime, samplv1_x_realtime and
//                              ratio (ours over samplv1's; above 1 is faster)
//
// samplv1 comes from Debian (samplv1-lv2); without it the comparison is skipped with a
// message. scripts/compare-with-peer.sh installs it, builds and runs this program.

#include "peer/Samplv1.h"
#include "support/BenchSupport.h"
#include "tools/vst3host/Vst3Host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

namespace
{
constexpr int blockSize = 256;
constexpr double passSeconds = 1.0;
using brolk::bench::sampleRate;

/** A hosted instrument played in passes of five held notes. */
class HostedPlayer
{
public:
    explicit HostedPlayer (std::unique_ptr<juce::AudioPluginInstance> instanceToPlay)
        : instance (std::move (instanceToPlay))
    {
        const auto channels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
        buffer.setSize (channels, blockSize);
        midi.ensureSize (1024);
    }

    ~HostedPlayer()
    {
        instance->releaseResources();
    }

    /** One pass from silence; returns its CPU seconds and keeps the loudest sample. */
    double pass()
    {
        brolk::bench::addHeldNoteOns (midi);
        const auto start = brolk::bench::threadSeconds();

        for (int b = 0; b < blocksPerPass(); ++b)
            block();

        const auto seconds = brolk::bench::threadSeconds() - start;
        playOut();
        return seconds;
    }

    /** Plays passes until the notes sound (a plug-in may load its sample in the background);
        false when they never do. */
    bool sounds()
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            peak = 0.0f;
            pass();

            if (peak > 0.05f)
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    static int blocksPerPass() { return (int) std::ceil (passSeconds * sampleRate / blockSize); }

private:
    void block()
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        midi.clear();
        peak = juce::jmax (peak, buffer.getMagnitude (0, blockSize));
    }

    void playOut()
    {
        brolk::bench::addHeldNoteOffs (midi);

        for (int b = 0, silentBlocks = 0; b < (int) (5.0 * sampleRate) / blockSize && silentBlocks < 8; ++b)
        {
            block();
            silentBlocks = buffer.getMagnitude (0, blockSize) < 1.0e-6f ? silentBlocks + 1 : 0;
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    float peak = 0.0f;
};

/** Both instruments, loaded once for the whole run and let go before JUCE shuts down. */
struct Instruments
{
    Instruments()
    {
        // The module's binary lies in <bundle>/Contents/<architecture>/.
        const auto bundle = juce::File (BROLK_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();

        if (auto instance = brolk::host::loadBundle (bundle, sampleRate, blockSize, oursError))
        {
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
            ours.emplace (std::move (instance));

            if (! ours->sounds())
                oursError = "the instrument did not sound";
        }

        const auto sample = juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");

        if (auto instance = brolk::peer::loadSamplv1 (sample, sampleRate, blockSize, peerError))
        {
            peer.emplace (std::move (instance));

            if (! peer->sounds())
                peerError = "samplv1 did not play the sample";
        }
    }

    std::optional<HostedPlayer> ours, peer;
    juce::String oursError, peerError;
};

std::unique_ptr<Instruments> instruments;

Instruments& getInstruments()
{
    if (instruments == nullptr)
        instruments = std::make_unique<Instruments>();

    return *instruments;
}

double audioSecondsPerPass()
{
    return HostedPlayer::blocksPerPass() * blockSize / sampleRate;
}
} // namespace

static void fiveHeldNotesThroughVst3 (benchmark::State& state)
{
    auto& rig = getInstruments();

    if (! rig.oursError.isEmpty())
    {
        state.SkipWithError (rig.oursError.toRawUTF8());
        return;
    }

    double cpuSeconds = 0.0;

    for (auto _ : state)
    {
        const auto seconds = rig.ours->pass();
        state.SetIterationTime (seconds);
        cpuSeconds += seconds;
    }

    state.counters["x_realtime"] = (double) state.iterations() * audioSecondsPerPass() / cpuSeconds;
}

static void fiveHeldNotesSideBySide (benchmark::State& state)
{
    auto& rig = getInstruments();

    for (const auto& error : { rig.oursError, rig.peerError })
    {
        if (! error.isEmpty())
        {
            state.SkipWithError (("no comparison: " + error).toRawUTF8());
            return;
        }
    }

    double oursSeconds = 0.0, peerSeconds = 0.0;

    for (auto _ : state)
    {
        const auto oursPass = rig.ours->pass();
        const auto peerPass = rig.peer->pass();
        state.SetIterationTime (oursPass + peerPass);
        oursSeconds += oursPass;
        peerSeconds += peerPass;
    }

    const auto audioSeconds = (double) state.iterations() * audioSecondsPerPass();
    const auto oursFactor = audioSeconds / oursSeconds;
    const auto peerFactor = audioSeconds / peerSeconds;
    state.counters["brolk_x_realtime"] = oursFactor;
    state.counters["samplv1_x_realtime"] = peerFactor;
    state.counters["ratio"] = oursFactor / peerFactor;
}

BENCHMARK (fiveHeldNotesThroughVst3)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (fiveHeldNotesSideBySide)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // samplv1 is a Qt program: with no display it needs Qt's off-screen platform.
    setenv ("QT_QPA_PLATFORM", "offscreen", 0);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instruments.reset();
    return 0;
}
