#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

namespace brolk::fuzz
{
// Never released: the process ends with the fuzzer, and the shared processor, which needs JUCE,
// lives until then. Kept where LeakSanitizer finds it.
juce::ScopedJuceInitialiser_GUI* juceInitialiser = nullptr;

namespace
{
juce::File sandbox;

struct SandboxRemover
{
    ~SandboxRemover()
    {
        if (sandbox != juce::File())
            sandbox.deleteRecursively();
    }
};
} // namespace

void setUpSandbox()
{
    static bool done = false;

    if (done)
        return;

    done = true;

    juceInitialiser = new juce::ScopedJuceInitialiser_GUI();

    sandbox = juce::File::createTempFile ("brolk-fuzz");
    sandbox.getChildFile ("home").createDirectory();
    setenv ("HOME", sandbox.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    setenv ("VDQ_DATA_ROOT", sandbox.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    commonFolder().createDirectory();
    juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (commonFolder());
    commonFolder().getChildFile ("Presets/User").createDirectory();
    commonFolder().getChildFile ("Samples/User").createDirectory();

    static SandboxRemover remover;
}

juce::File commonFolder()
{
    return sandbox.getChildFile ("data/common/Vornalis/Vornalis Brolk");
}

VornalisHalvorandAudioProcessor& sharedProcessor()
{
    static auto* processor = [] {
        auto* p = new VornalisHalvorandAudioProcessor();
        p->prepareToPlay (48000.0, 512);
        return p;
    }();

    return *processor;
}

void checkAudio (const juce::AudioBuffer<float>& buffer, float limit, const char* what)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* data = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            if (! std::isfinite (data[i]) || std::abs (data[i]) > limit)
            {
                std::fprintf (stderr, "%s: sample %d of channel %d is %g\n", what, i, channel, (double) data[i]);
                std::abort();
            }
        }
    }
}

void playAndCheck (VornalisHalvorandAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // A restored region renders on the worker; offline the block waits for it.
    processor.setNonRealtime (true);

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        midi.clear();

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);

        if (block == 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);

        processor.processBlock (buffer, midi);

        // Not finite fails; so does +60 dBFS, far above what the loudest legal settings give
        // (about +24 dBFS), which only a stage that runs away reaches.
        checkAudio (buffer, 1000.0f, "output");
    }
}

} // namespace brolk::fuzz
