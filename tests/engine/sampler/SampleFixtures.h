#pragma once

#include "engine/sampler/SamplerSound.h"
#include "support/TestSignals.h"

#include <cstdlib>

// WAV fixtures for the sample tests, written into the test process's own sandbox.
namespace brolk::test
{

inline juce::File fixtureFolder()
{
    const auto* root = std::getenv ("VDQ_DATA_ROOT");
    auto folder = juce::File (root != nullptr ? root : "/tmp/brolk-test-data").getSiblingFile ("fixtures");
    folder.createDirectory();
    return folder;
}

/** A 32-bit float WAV (exact sample values) holding the buffer. */
inline juce::File writeFixture (const juce::String& name, const juce::AudioBuffer<float>& content, double sampleRate)
{
    const auto file = fixtureFolder().getChildFile (name);
    writeWav (file, content, sampleRate, 32);
    return file;
}

/** The content written with the format given (its deepest bit depth) into a new file of that
    name in the fixture folder. */
inline juce::File writeInFormat (juce::AudioFormat& format, const juce::String& name, const juce::AudioBuffer<float>& content,
                                 double sampleRate)
{
    const auto file = fixtureFolder().getChildFile (name);
    file.deleteFile();

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), sampleRate,
                                                                             (unsigned int) content.getNumChannels(),
                                                                             format.getPossibleBitDepths().getLast(), {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (content, 0, content.getNumSamples()))
        return {};

    return file;
}

/** Loads a fixture into a new sound with the region set first; the sound renders once. */
inline halvorand::SamplerSound::Ptr loadedSound (const juce::File& file, double engineRate, const halvorand::SampleRegion& region = {})
{
    halvorand::SamplerSound::Ptr sound (new halvorand::SamplerSound());
    sound->setStart (region.start);
    sound->setLength (region.length);
    sound->setFadeIn (region.fadeIn);
    sound->setFadeOut (region.fadeOut);
    sound->setLoop (region.loop);
    sound->loadFile (file, engineRate);
    return sound;
}

} // namespace brolk::test
