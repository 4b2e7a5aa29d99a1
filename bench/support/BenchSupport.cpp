#include "BenchSupport.h"

#include "framework/core/VDQDataFolders.h"

#include <cstdlib>
#include <ctime>

namespace
{
/**
    The benchmarks run in a data folder of their own, set up before main: the committed
    factory presets and samples are copied into a temporary folder and VDQ_DATA_ROOT points
    there. So every instance starts from the committed default preset and 808, whatever the
    machine has installed in /opt, and nothing there is touched.
*/
struct SandboxDataRoot
{
    SandboxDataRoot()
    {
        if (! root.createDirectory())
            return;

        const auto common = root.getChildFile ("common").getChildFile ("Vornalis").getChildFile ("Vornalis Brolk");
        common.createDirectory();
        juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common);
        setenv (VDQ::DataFolders::rootVariable, root.getFullPathName().toRawUTF8(), 1);
    }

    ~SandboxDataRoot()
    {
        root.deleteRecursively();
    }

    juce::File root = juce::File::createTempFile ("brolk-bench");
};

const SandboxDataRoot sandbox;
} // namespace

namespace brolk::bench
{

double threadSeconds() noexcept
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

void setPlain (juce::AudioProcessor& processor, const juce::String& parameterID, float plainValue)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == parameterID)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
}

void addHeldNoteOns (juce::MidiBuffer& midi)
{
    for (int v = 0; v < numHeldNotes; ++v)
        midi.addEvent (juce::MidiMessage::noteOn (v + 1, heldNoteNumbers[v], (juce::uint8) 100), 0);
}

void addHeldNoteOffs (juce::MidiBuffer& midi)
{
    for (int v = 0; v < numHeldNotes; ++v)
        midi.addEvent (juce::MidiMessage::noteOff (v + 1, heldNoteNumbers[v]), 0);
}

} // namespace brolk::bench
