// How much memory the instrument holds: one instance with the default preset and sample, ten
// instances, and where one instance's heap goes.
//
//   build/bench/brolk_memory_report
//
// An instance is measured as a host leaves it after use: built, prepared for 48 kHz and
// 256-sample blocks, and one second of five held notes played. "Heap" is what the allocator
// has handed out (glibc's mallinfo2, every arena); "resident" is the process's anonymous
// resident memory (RssAnon), which counts only the pages that have been touched. A buffer
// that is allocated but never used shows in the first and hardly in the second.
//
// The parts are built and prepared one at a time, each alone, the way the instance builds and
// prepares them; what is left over (parameters, preset model, JUCE's own) is the remainder.

#include "engine/sampler/SampleFolders.h"
#include "engine/HalvorandProcessor.h"
#include "engine/ScopeRing.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/effects/BrazovHeatProcessor.h"
#include "engine/effects/DigitalProcessor.h"
#include "engine/effects/NoiseProcessor.h"
#include "engine/effects/WidthProcessor_V2.h"
#include "engine/sampler/FilterProcessor.h"
#include "engine/sampler/SamplerSound.h"
#include "engine/sampler/SamplerVoice.h"
#include "engine/sampler/TestSampler.h"
#include "framework/dsp/GainProcessor.h"
#include "support/BenchSupport.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 256;
const juce::dsp::ProcessSpec spec { brolk::bench::sampleRate, (juce::uint32) blockSize, 2 };

double heapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

/** Anonymous resident memory of the process, after giving free pages back to the system. */
double residentBytes()
{
    malloc_trim (0);
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("RssAnon:", 0) == 0)
            return std::stod (line.substr (8)) * 1024.0;

    return 0.0;
}

juce::String megabytes (double bytes)
{
    return juce::String (bytes / (1024.0 * 1024.0), 2) + " MB";
}

juce::String kilobytes (double bytes)
{
    return juce::String (bytes / 1024.0, 1) + " kB";
}

/** An instance as a host leaves it: prepared, one second of five held notes played. */
std::unique_ptr<VornalisHalvorandAudioProcessor> playedInstance()
{
    auto processor = std::make_unique<VornalisHalvorandAudioProcessor>();
    processor->prepareToPlay (brolk::bench::sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    brolk::bench::addHeldNoteOns (midi);

    for (int b = 0; b < (int) brolk::bench::sampleRate / blockSize; ++b)
    {
        buffer.clear();
        processor->processBlock (buffer, midi);
    }

    processor->getEngine().getSamplerEngine().waitForPendingRender();
    return processor;
}

struct Part
{
    const char* name;
    int perInstance;
    std::function<std::shared_ptr<void>()> build; // built and prepared; kept alive while measured
};

template <typename Block>
std::shared_ptr<void> preparedBlock()
{
    auto block = std::make_shared<Block>();
    block->prepare (spec);
    return block;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Warm JUCE's and the allocator's one-time state up with an instance that is let go.
    playedInstance().reset();

    const auto heapBefore = heapBytes();
    const auto residentBefore = residentBytes();

    std::vector<std::unique_ptr<VornalisHalvorandAudioProcessor>> instances;
    instances.push_back (playedInstance());
    const auto heapOne = heapBytes() - heapBefore;
    const auto residentOne = residentBytes() - residentBefore;

    while (instances.size() < 10)
        instances.push_back (playedInstance());

    const auto heapTen = heapBytes() - heapBefore;
    const auto residentTen = residentBytes() - residentBefore;
    instances.clear();

    // The voices' settings come from an engine's; it is built before the parts are measured.
    SamplerEngine settingsSource;
    const auto sampleFile = juce::File (BROLK_FACTORY_CONTENT).getChildFile ("Samples/Factory").getChildFile (halvorand::SampleFolders::defaultSample);

    const std::vector<Part> parts {
        { "sampler voice (its filter prepared)", SamplerEngine::voiceCount, [&settingsSource] {
             auto voice = std::make_shared<halvorand::SamplerVoice> (settingsSource);
             voice->setCurrentPlaybackSampleRate (brolk::bench::sampleRate);
             return std::shared_ptr<void> (voice);
         } },
        { "test sampler voice (its filter prepared)", vdq::TestSampler::voiceCount, [] {
             auto voice = std::make_shared<vdq::TestSamplerVoice>();
             voice->setCurrentPlaybackSampleRate (brolk::bench::sampleRate);
             return std::shared_ptr<void> (voice);
         } },
        { "the 808: file, at 48 kHz, rendered", 1, [sampleFile] {
             halvorand::SamplerSound::Ptr sound (new halvorand::SamplerSound());
             sound->loadFile (sampleFile, brolk::bench::sampleRate);
             return std::shared_ptr<void> (sound.get(), [sound] (void*) {});
         } },
        { "Heat stage", 1, [] { return preparedBlock<halvorand::BrazovHeatProcessor>(); } },
        { "Push stage", 1, [] { return preparedBlock<halvorand::dsp::DigitalProcessor>(); } },
        { "Width stage", 1, [] { return preparedBlock<halvorand::WidthProcessor_V2>(); } },
        { "Noise stage", 1, [] { return preparedBlock<halvorand::NoiseProcessor>(); } },
        { "output gain", 1, [] { return preparedBlock<VDQ::GainProcessor>(); } },
        { "engine filter block (never run)", 1, [] { return preparedBlock<halvorand::FilterProcessor>(); } },
        { "scope ring", 1, [] {
             auto ring = std::make_shared<halvorand::ScopeRing>();
             ring->prepare (blockSize);
             return std::shared_ptr<void> (ring);
         } },
    };

    struct Measured
    {
        const char* name;
        int count;
        double each;
    };

    std::vector<Measured> measured;
    double accountedFor = 0.0;

    for (const auto& part : parts)
    {
        const auto before = heapBytes();
        auto built = part.build();
        const auto each = heapBytes() - before;
        built.reset();

        measured.push_back ({ part.name, part.perInstance, each });
        accountedFor += each * part.perInstance;
    }

    // One processing-block base alone: every stage and every voice filter carries one.
    double baseBytes = 0.0;
    {
        const auto before = heapBytes();
        auto base = std::make_unique<juce::VDQProcessorBase>();
        base->prepare (spec);
        baseBytes = heapBytes() - before;
    }

    std::sort (measured.begin(), measured.end(), [] (const Measured& a, const Measured& b) { return a.each * a.count > b.each * b.count; });

    std::printf ("Vornalis Brolk: memory of an instance prepared for 48 kHz and %d-sample blocks,\n"
                 "after one second of five held notes on the default preset\n\n",
                 blockSize);
    std::printf ("%-28s %14s %22s\n", "", "heap", "resident (anonymous)");
    std::printf ("%-28s %14s %22s\n", "one instance", megabytes (heapOne).toRawUTF8(), megabytes (residentOne).toRawUTF8());
    std::printf ("%-28s %14s %22s\n", "ten instances", megabytes (heapTen).toRawUTF8(), megabytes (residentTen).toRawUTF8());
    std::printf ("%-28s %14s %22s\n\n", "  per instance of the ten", megabytes (heapTen / 10.0).toRawUTF8(), megabytes (residentTen / 10.0).toRawUTF8());

    std::printf ("Where one instance's heap goes (each part built and prepared alone):\n\n");
    std::printf ("  %-42s %6s %12s %14s %7s\n", "part", "count", "each", "per instance", "share");

    for (const auto& m : measured)
        std::printf ("  %-42s %6d %12s %14s %6.1f%%\n", m.name, m.count, kilobytes (m.each).toRawUTF8(),
                     megabytes (m.each * m.count).toRawUTF8(), 100.0 * m.each * m.count / heapOne);

    std::printf ("  %-42s %6s %12s %14s %6.1f%%\n", "the rest (parameters, preset model, JUCE)", "", "",
                 megabytes (heapOne - accountedFor).toRawUTF8(), 100.0 * (heapOne - accountedFor) / heapOne);
    std::printf ("\n  of which each processing-block base (bypass delay and crossfade buffers): %s\n",
                 kilobytes (baseBytes).toRawUTF8());
    return 0;
}
