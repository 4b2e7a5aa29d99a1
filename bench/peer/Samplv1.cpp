#include "Samplv1.h"

namespace brolk::peer
{

std::unique_ptr<juce::AudioPluginInstance> loadSamplv1 (const juce::File& sample, double sampleRate,
                                                        int blockSize, juce::String& error)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, samplv1Uri);

    if (found.isEmpty())
    {
        error = "samplv1 is not installed (Debian: apt-get install samplv1-lv2)";
        return {};
    }

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::LV2PluginFormat());
    auto instance = manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);

    if (instance == nullptr)
        return {};

    // samplv1 takes its sample file as an LV2 state property (an atom:Path), which JUCE's
    // host has no parameter for: the state that the host saved is given back with the
    // property added, as a host restoring a project would.
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    auto text = state.toString();
    text << "\n<" << samplv1Uri << "/savedState> <http://lv2plug.in/ns/ext/state#state> [ <" << samplv1Uri
         << "#P101_SAMPLE_FILE> <" << juce::URL (sample).toString (false) << "> ] .\n";
    instance->setStateInformation (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

} // namespace brolk::peer
