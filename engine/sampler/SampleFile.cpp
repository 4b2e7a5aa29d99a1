#include "SampleFile.h"

#include <cmath>
#include <limits>

namespace halvorand
{
namespace
{
constexpr double longestSampleSeconds = 60.0 * 60.0;

bool hasPlayableShape (const juce::AudioFormatReader& reader)
{
    const auto rate = reader.sampleRate;
    const auto frames = reader.lengthInSamples;

    return reader.numChannels > 0
           && std::isfinite (rate) && rate > 0.0
           && frames > 0
           && frames < (juce::int64) std::numeric_limits<int>::max()
           && (double) frames / rate <= longestSampleSeconds;
}

// JUCE's WAV and AIFF readers fill a truncated data chunk with silence; such a file is damaged.
bool holdsItsUncompressedData (const juce::AudioFormatReader& reader, const juce::File& file)
{
    const auto& format = reader.getFormatName();

    if (format != "WAV file" && format != "AIFF file")
        return true;

    const auto dataBytes = reader.lengthInSamples * (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    return dataBytes <= file.getSize();
}
} // namespace

juce::String getSampleFileExtensions()
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::StringArray extensions;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        for (const auto& extension : formats.getKnownFormat (i)->getFileExtensions())
            extensions.addIfNotAlreadyThere (extension.trimCharactersAtStart (".").toLowerCase());

    return extensions.joinIntoString (";");
}

std::optional<SampleFile> readSampleFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || ! hasPlayableShape (*reader) || ! holdsItsUncompressedData (*reader, file))
        return std::nullopt;

    SampleFile result;
    result.sampleRate = reader->sampleRate;
    result.buffer.setSize (juce::jmin (2, (int) reader->numChannels), (int) reader->lengthInSamples);

    if (! reader->read (&result.buffer, 0, result.buffer.getNumSamples(), 0, true, true))
        return std::nullopt;

    return result;
}

juce::AudioBuffer<float> resampleToRate (const SampleFile& file, double engineSampleRate)
{
    const auto& source = file.buffer;
    const auto channels = juce::jmin (2, source.getNumChannels());

    if (channels <= 0 || ! (file.sampleRate > 0.0) || ! (engineSampleRate > 0.0) || ! std::isfinite (engineSampleRate))
        return {};

    juce::AudioBuffer<float> full;

    if (file.sampleRate == engineSampleRate)
    {
        full.setSize (2, source.getNumSamples());

        for (int channel = 0; channel < channels; ++channel)
            full.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
    }
    else
    {
        const auto ratio = file.sampleRate / engineSampleRate;
        const auto exactLength = (double) source.getNumSamples() / ratio;

        if (! (exactLength < (double) std::numeric_limits<int>::max()))
            return {};

        const auto length = juce::roundToInt (exactLength);
        full.setSize (2, length);
        full.clear();

        // The sources only read the file's buffer; they need a writable view of it all the same.
        juce::AudioBuffer<float> view (const_cast<float* const*> (source.getArrayOfReadPointers()), channels, source.getNumSamples());
        juce::MemoryAudioSource memory (view, false);
        juce::ResamplingAudioSource resampler (&memory, false, channels);
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, engineSampleRate);
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&full, 0, length));
        resampler.releaseResources();
    }

    if (channels == 1)
        full.copyFrom (1, 0, full, 0, 0, full.getNumSamples());

    return full;
}

} // namespace halvorand
