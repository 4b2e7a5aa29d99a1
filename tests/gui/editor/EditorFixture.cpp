#include "EditorFixture.h"

#include "framework/gui/PluginSettings.h"

namespace brolk::test
{

FactoryDataRoot::FactoryDataRoot()
{
    const auto common = root.commonFolder();
    common.createDirectory();
    juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common);
}

juce::File FactoryDataRoot::the808() const
{
    return factorySamples().getChildFile ("808s - Long").getChildFile ("Vornalis - 808 Halves (C).wav");
}

juce::File FactoryDataRoot::elsewhere() const
{
    auto folder = root.commonFolder().getParentDirectory().getParentDirectory().getChildFile ("elsewhere");
    folder.createDirectory();
    return folder;
}

juce::File writeSineWav (const juce::File& file, int numSamples, float amplitude)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();

    juce::AudioBuffer<float> buffer (1, numSamples);

    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, amplitude * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) i / 44100.0f));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::FileOutputStream> stream (file.createOutputStream());
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

    return file;
}

EditorFixture::EditorFixture()
    : processor (std::make_unique<VornalisHalvorandAudioProcessor>())
{
}

EditorFixture::~EditorFixture()
{
    close();
    processor.reset();
}

VornalisHalvorandAudioProcessorEditor& EditorFixture::open()
{
    current.reset (dynamic_cast<VornalisHalvorandAudioProcessorEditor*> (processor->createEditorIfNeeded()));

    if (current == nullptr)
        throw std::runtime_error ("the processor made no product editor");

    return *current;
}

void EditorFixture::close()
{
    // The editor's destructor tells the processor, as it does in a host.
    current.reset();
}

juce::File EditorFixture::settingsFile() const
{
    return PluginSettings::getDefaultFile();
}

} // namespace brolk::test
