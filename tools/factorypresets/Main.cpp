// Writes the factory presets from the instrument's parameter defaults: "808 - Halves.vornalis"
// in the Factory folder, the preset the instrument starts with, and "Init.vornalis" directly in
// the presets folder, the default preset that "Reset All Parameters" loads and a deleted preset
// falls back to:
//
//     brolk-make-factory-presets <Presets folder>      (e.g. resources/factory/Presets)
//
// Run it again whenever a parameter, its default or the state layout changes, and commit the
// result. The processor is built over an empty, temporary data folder so that nothing already
// installed (a factory preset, a sample) colours the defaults.

#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFolders.h"

#include <cstdlib>
#include <iostream>

namespace
{
const juce::String presetName { "808 - Halves" };

/** The factory rule reads the root's first attribute, so "type" leads whatever the state carried. */
std::unique_ptr<juce::XmlElement> asFactoryPreset (juce::XmlElement& state)
{
    auto preset = std::make_unique<juce::XmlElement> (state.getTagName());
    preset->setAttribute ("type", "factory");

    for (int i = 0; i < state.getNumAttributes(); ++i)
        if (state.getAttributeName (i) != "type")
            preset->setAttribute (state.getAttributeName (i), state.getAttributeValue (i));

    while (auto* child = state.getFirstChildElement())
    {
        state.removeChildElement (child, false);
        preset->addChildElement (child);
    }

    return preset;
}

bool writePreset (VornalisHalvorandAudioProcessor& processor, const juce::File& file)
{
    const auto state = processor.createPresetXml();

    if (state == nullptr || ! state->hasTagName (processor.getPresetIdentifier()))
    {
        std::cerr << "The processor has no parameter state to write.\n";
        return false;
    }

    if (! file.getParentDirectory().createDirectory() || ! asFactoryPreset (*state)->writeTo (file))
    {
        std::cerr << "Could not write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << "Wrote " << file.getFullPathName() << " (" << processor.getParameters().size() << " parameters)\n";
    return true;
}

int writeFactoryPresets (const juce::File& presetsFolder)
{
    VornalisHalvorandAudioProcessor processor;
    processor.setSamplePath (halvorand::SampleFolders::defaultSample);

    const auto& manager = processor.getPresetManager();
    const auto extension = "." + manager.getFileExtension();

    // Both are the defaults with the default sample: the default preset is marked as factory
    // content as well, so that the delete command leaves it alone.
    const auto startPreset = presetsFolder.getChildFile ("Factory").getChildFile (presetName + extension);
    const auto defaultPreset = presetsFolder.getChildFile (manager.getDefaultPresetName() + extension);

    return writePreset (processor, startPreset) && writePreset (processor, defaultPreset) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: brolk-make-factory-presets <Presets folder>\n";
        return 2;
    }

    const auto presetsFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto dataRoot = juce::File::createTempFile ("brolk-factory");
    dataRoot.createDirectory();
    setenv ("VDQ_DATA_ROOT", dataRoot.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = writeFactoryPresets (presetsFolder);
    }

    dataRoot.deleteRecursively();
    return result;
}
