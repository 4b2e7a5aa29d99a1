#include "Vst3Host.h"

#include <cmath>

namespace brolk::host
{

juce::OwnedArray<juce::PluginDescription> scanBundle (const juce::File& bundle, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;

    if (! bundle.exists())
    {
        error = "No plug-in at " + bundle.getFullPathName();
        return found;
    }

    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        error = "The module at " + bundle.getFullPathName() + " holds no VST3 class";

    return found;
}

std::unique_ptr<juce::AudioPluginInstance> loadBundle (const juce::File& bundle, double sampleRate,
                                                       int blockSize, juce::String& error)
{
    const auto found = scanBundle (bundle, error);

    if (found.isEmpty())
        return {};

    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());

    return manager.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
}

RenderResult playNote (juce::AudioPluginInstance& instance, int note, double sampleRate,
                       int blockSize, double seconds)
{
    instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance.prepareToPlay (sampleRate, blockSize);

    const auto channels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const auto totalSamples = (int) std::ceil (seconds * sampleRate);
    const auto noteOffAt = totalSamples / 2;

    RenderResult result;
    result.audio.setSize (instance.getTotalNumOutputChannels(), totalSamples);
    result.audio.clear();

    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        const auto length = juce::jmin (blockSize, totalSamples - position);
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();

        if (position == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        if (noteOffAt >= position && noteOffAt < position + length)
            midi.addEvent (juce::MidiMessage::noteOff (1, note), noteOffAt - position);

        instance.processBlock (block, midi);

        for (int c = 0; c < result.audio.getNumChannels(); ++c)
        {
            const auto* data = block.getReadPointer (c);

            for (int i = 0; i < length; ++i)
                if (! std::isfinite (data[i]))
                    result.finite = false;

            result.audio.copyFrom (c, position, block, c, 0, length);
            result.peak = juce::jmax (result.peak, block.getMagnitude (c, 0, length));
        }
    }

    instance.releaseResources();
    return result;
}

double estimatePitch (const float* samples, int numSamples, double sampleRate, double minimumHz, double maximumHz)
{
    const auto minLag = juce::jmax (1, (int) std::floor (sampleRate / maximumHz));
    const auto maxLag = juce::jmin (numSamples / 2, (int) std::ceil (sampleRate / minimumHz));

    if (maxLag <= minLag + 2)
        return 0.0;

    // Silence, or next to it, has no pitch.
    if (juce::FloatVectorOperations::findMaximum (samples, numSamples) - juce::FloatVectorOperations::findMinimum (samples, numSamples) < 1.0e-5f)
        return 0.0;

    auto correlation = [&] (int lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;

        for (int i = 0; i + lag < numSamples; ++i)
        {
            sum += (double) samples[i] * samples[i + lag];
            energyA += (double) samples[i] * samples[i];
            energyB += (double) samples[i + lag] * samples[i + lag];
        }

        const auto norm = std::sqrt (energyA * energyB);
        return norm > 0.0 ? sum / norm : 0.0;
    };

    std::vector<double> values ((size_t) (maxLag + 2), 0.0);

    for (int lag = minLag; lag <= maxLag + 1; ++lag)
        values[(size_t) lag] = correlation (lag);

    // The first peak that comes close to the best one is the period; later peaks are its multiples.
    const auto best = *std::max_element (values.begin() + minLag, values.end());

    for (int lag = minLag + 1; lag <= maxLag; ++lag)
    {
        const auto v = values[(size_t) lag];

        if (v >= 0.9 * best && v >= values[(size_t) lag - 1] && v >= values[(size_t) lag + 1])
        {
            // Parabolic interpolation around the peak for a fractional lag.
            const auto a = values[(size_t) lag - 1], b = v, c = values[(size_t) lag + 1];
            const auto denominator = a - 2.0 * b + c;
            const auto offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return sampleRate / ((double) lag + offset);
        }
    }

    return 0.0;
}

} // namespace brolk::host
